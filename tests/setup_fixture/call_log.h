// A log of the kernel calls that the installer's routines make inside the
// test's own process, for what Wine cannot show by its effect (it keeps no
// file permissions): while a CallLog lives, the test program's import
// entries of a few file, security, process and COM functions lead through
// recorders that write one line per call and then call the real function.
// A recorder can also make its call fail, as a file system that refuses to
// change permissions would.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace tarni::test {

class CallLog {
 public:
  // Patches the import entries; the log starts empty. One at a time.
  CallLog();
  // Puts the real functions back.
  ~CallLog();
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;

  // Whether every function could be patched (false: the test cannot see the
  // calls and must not go on).
  bool patched() const;

  // The lines so far, in call order:
  //   CreateFileW <path> access=<hex> share=<hex> disposition=<n> -> <handle name or "failed"> flags=<hex>
  //   SetSecurityInfo <handle name> info=<hex> <ACE>...   (an ACE: "<sid>:<mask hex>[:inherited]")
  //   SetNamedSecurityInfoW <path> info=<hex>
  //   CloseHandle <handle name>
  //   MoveFileExW <from> -> <to>
  //   CreateDirectoryW <path> <dacl> where <dacl> is "protected" or "inherits"
  //                     followed by its ACEs, or "no-security"
  //   CreateProcessW <application> | <command line> | <current directory>[ | inherits][ | extended]
  //                     ("inherits": handles may be inherited; "extended": a
  //                     STARTUPINFOEXW with an attribute list)
  //   UpdateProcThreadAttribute handle-list <count of handles>
  //   SetFileInformationByHandle <handle name> delete=<0|1> | attributes=<hex>
  //   CoInitializeEx <model hex>
  //   CoInitializeSecurity authentication=<n> impersonation=<n> capabilities=<hex> <default-access|descriptor>
  //   CoCreateInstance <class id>
  //   NtCreateFile [<folder handle name> ]<name> access=<hex> share=<hex> disposition=<n>
  //                     -> <handle name or "failed"> options=<hex>
  //   NtSetInformationFile <handle name> rename <folder handle name or "(no root)"> <name> replace=<0|1>
  //                     | class=<n>
  // A handle is named by the path it was opened with ("#<path>"); one made
  // relative to a folder's handle by the folder's name and its own.
  std::vector<std::string> Lines() const;

  // From now on SetSecurityInfo returns this error without calling the
  // real function (0: calls go through again).
  void FailSetSecurityInfo(DWORD error);

 private:
  bool owner_ = false;  // false for a second log made while one lives
  bool patched_ = false;
};

}  // namespace tarni::test
