// Removing a test's scratch folder with everything in it, read-only,
// hidden and system items included.
#pragma once

#include <windows.h>

#include <string>

#include "tarni/win/handles.h"

namespace tarni::uidriver {

// Removes `path` (a folder, with or without a trailing backslash) and its
// whole content. Does nothing for a drive root or a shorter path.
inline void RemoveTree(const std::wstring& path) {
  std::wstring folder = path;
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  if (folder.size() < 4) return;
  WIN32_FIND_DATAW data;
  if (const tarni::win::UniqueFind find{FindFirstFileW((folder + L"\\*").c_str(), &data)}) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring item = folder + L"\\" + name;
      SetFileAttributesW(item.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(item);
      else
        DeleteFileW(item.c_str());
    } while (FindNextFileW(find.get(), &data));
  }
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(folder.c_str());
}

}  // namespace tarni::uidriver
