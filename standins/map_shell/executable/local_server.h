// The stand-in shell executable as the shell class's local server: started
// by COM ("-Embedding") when the viewer connects, it serves the stand-in map
// shell's objects out of process, listing the city bases that the stand-in
// city packages installed.
#pragma once

#include <string>

namespace standin {

// Whether COM started this process to serve the class.
bool StartedByCom(const std::wstring& commandLine);

// Registers the class object, serves until no object has been alive for a
// while, and returns the process's exit code. A WM_QUIT posted to the
// process's thread ends it at once. `roundTrips` receives the number of calls
// that reached it from other processes.
int ServeShellClass(unsigned long& roundTrips);

}  // namespace standin
