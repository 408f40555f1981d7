// The digest of a file's content through Windows' own SHA-256.
#include "tarni/setup/file_digest.h"

#include <vector>

#include "tarni/win/handles.h"
#include "tarni/win/sha256.h"

namespace tarni::setup {

bool DigestOfFile(const std::wstring& path, FileDigest& digest, DWORD& error) {
  win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  // A program that already has the file open for writing makes this open fail with a sharing
  // violation.
  if (!file) {
    error = GetLastError();
    return false;
  }
  return DigestOfOpenFile(file.get(), digest, error);
}

bool DigestOfOpenFile(HANDLE file, FileDigest& digest, DWORD& error) {
  LARGE_INTEGER start{};
  // Without the rewind, a handle that was read before would give the digest of the remainder only.
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
    error = GetLastError();
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  win::Sha256 hash;
  std::uint64_t size = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      error = GetLastError();
      return false;
    }
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) break;
    hash.Update(buffer.data(), got);
    size += got;
  }
  // Assigned only after the last read, so a failure leaves the caller's digest as it was.
  digest = {size, hash.FinishHex()};
  return true;
}

}  // namespace tarni::setup
