// The stand-in map shell's objects, shared by the in-process server
// (TarniMapShell.dll, settings from the registry) and the local server (the
// stand-in shell executable of the installer's tests, bases from what the
// stand-in city packages installed).
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <algorithm>
#include <memory>
#include <string>

#include "mapshell_control.h"

namespace standin {

// What one connection serves, with the question every object asks of it.
struct Config : tarni::mapshell::Settings {
  bool Withholds(const wchar_t* role) const {
    return std::find(withhold.begin(), withhold.end(), role) != withhold.end();
  }
};

// Called each time an application object is created.
using ConfigLoader = std::shared_ptr<const Config> (*)();

// A class object for the shell class that makes application objects served
// as the loader says (reference count 1; null when out of memory).
IClassFactory* NewClassFactory(ConfigLoader loader);

// Stand-in objects alive in this process.
long LiveObjects();

// Appends one line (UTF-8, CRLF) to a log file; the file is opened per line
// so that a test can read it at any time and nothing is lost if the process
// is killed.
void AppendLine(const std::wstring& path, const std::wstring& line);

}  // namespace standin
