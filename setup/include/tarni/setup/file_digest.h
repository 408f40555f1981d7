// What a deployed file holds, as the deployment records it and the
// uninstaller recognises it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tarni::setup {

// A file's length and the SHA-256 of its content (lowercase hexadecimal).
struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;
};

// The digest of the file's content, read with others allowed to read only
// (nobody writes it meanwhile); false with the system error code when it
// cannot be opened or read.
bool DigestOfFile(const std::wstring& path, FileDigest& digest, DWORD& error);
// The same through a handle already open for reading, from the file's first
// byte (the handle's position is moved).
bool DigestOfOpenFile(HANDLE file, FileDigest& digest, DWORD& error);

}  // namespace tarni::setup
