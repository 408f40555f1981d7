// SHA-256 by Windows' own hashing (CNG), which uses the processor's SHA
// instructions where it has them: the digest the deployment records for each
// file it copies, and the uninstaller compares before it removes one.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tarni::win {

// One message's digest at a time. The system's SHA-256 provider is opened
// once for the program; the hash object is made once and used again for the
// next message (on systems before Windows 8, which cannot reuse it, it is
// made again after each digest). Throws std::runtime_error where the system
// refuses, which it does only when it has no memory left.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Adds `size` bytes to the message.
  void Update(const void* data, std::size_t size);
  // The digest of everything added since the last one, as 64 lowercase
  // hexadecimal digits; the object then starts the next message.
  std::string FinishHex();

 private:
  void Create();

  std::vector<UCHAR> object_;  // the hash object's memory, ours
  BCRYPT_HASH_HANDLE hash_ = nullptr;
  bool reusable_ = true;
};

}  // namespace tarni::win
