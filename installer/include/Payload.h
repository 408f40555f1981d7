// The medium's payload list that Installer.exe carries (a resource that the
// sealing step fills, tarni/installer/payload.h), and a file compared with
// it through the handle the caller then uses.
#pragma once
#include <windows.h>

#include <optional>

#include "tarni/installer/payload.h"
#include "tarni/setup/file_digest.h"

namespace tarni::installer {

// The list in this program's own resource, read once; nothing in a plain
// build (or in a program without the resource, such as a test).
const std::optional<PayloadList>& OwnPayloadList();

// Reads the open file through its handle and compares it with `listed`:
// nothing when it is as listed, else the text that says which file and why
// (or why it could not be read).
std::optional<std::string> PayloadRefusal(HANDLE file, const std::wstring& path, const PayloadFile& listed);

}  // namespace tarni::installer
