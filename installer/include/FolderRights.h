// The deployment's folders on Windows: the Program Files folder, a folder
// made with the deployment's permissions or found, and who may change a
// folder and those above it, read through handles that follow no link.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tarni/deployment/folder_rights.h"

namespace tarni::installer {

// The Program Files folder of this program's width (FOLDERID_ProgramFiles:
// on 64-bit Windows the 64-bit one for an x86_64 program, "Program Files
// (x86)" for an i686 one, the folder that goes with its registry view),
// without a closing backslash; empty when the system does not name one.
std::wstring ProgramFilesFolder();

// Whose the SID is, for the folder rule.
deployment::SidKind KindOfSid(PSID sid);

// The folder's owner and allowing entries, read through a handle opened
// with READ_CONTROL and without following a link (FILE_FLAG_OPEN_REPARSE_POINT,
// FILE_FLAG_BACKUP_SEMANTICS); `read` is false when it cannot be opened or
// read or is no folder, `link` true when it is a reparse point.
deployment::FolderRights ReadFolderRights(const std::wstring& folder);

// The folder (with or without its closing backslash), then each folder
// above it up to its root ("C:\", "\\server\share\"), each as
// ReadFolderRights reads it.
std::vector<deployment::FolderRights> ReadFolderChain(const std::wstring& folder);

}  // namespace tarni::installer
