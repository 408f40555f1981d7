// SHA-256 through CNG: one provider handle for the program, one reusable
// hash object per Sha256.
#include "tarni/win/sha256.h"

#include <algorithm>
#include <stdexcept>

#include "tarni/win/text.h"

namespace tarni::win {
namespace {

// Hashes data piece by piece and gives the digest as 64 lowercase hex digits. Each object owns a
// CNG hash living in its own buffer, whose size the shared provider reports, so the buffer must
// stay in place while the hash exists. After FinishHex the object is ready for the next message,
// either because CNG resets a reusable hash or because a new one is made. Any refused call becomes
// an exception.
constexpr NTSTATUS kSuccess = 0;

[[noreturn]] void Refused(const char* what, NTSTATUS status) {
  // The unsigned cast prints a failure status as a positive number: 0xC000000D appears as
  // 3221225485.
  throw std::runtime_error(std::string("SHA-256: ") + what + " (NTSTATUS " +
                           std::to_string(static_cast<unsigned long>(status)) + ")");
}

// The SHA-256 provider, opened on first use and closed when the program
// ends; opening it is the expensive part of CNG, so it is done once.
class Provider {
 public:
  Provider() {
    const NTSTATUS status = BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    if (status != kSuccess) Refused("no provider", status);
    ULONG got = 0;
    const NTSTATUS sized = BCryptGetProperty(handle_, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectSize_),
                                             sizeof objectSize_, &got, 0);
    if (sized != kSuccess) Refused("no object length", sized);
  }
  ~Provider() { BCryptCloseAlgorithmProvider(handle_, 0); }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;

  BCRYPT_ALG_HANDLE handle() const { return handle_; }
  DWORD objectSize() const { return objectSize_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
  DWORD objectSize_ = 0;
};

const Provider& Sha256Provider() {
  // Built by the first caller, with other threads waiting; if the constructor throws, the next
  // call tries again.
  static const Provider provider;
  return provider;
}

}  // namespace

Sha256::Sha256() : object_(Sha256Provider().objectSize()) { Create(); }

Sha256::~Sha256() {
  if (hash_) BCryptDestroyHash(hash_);
}

void Sha256::Create() {
  const Provider& provider = Sha256Provider();
  NTSTATUS status = STATUS_INVALID_PARAMETER;
  // Once refused, the flag stays off for this object, so later calls go straight to the plain hash
  // and FinishHex knows it must replace it.
  if (reusable_) {
    status = BCryptCreateHash(provider.handle(), &hash_, object_.data(), static_cast<ULONG>(object_.size()), nullptr, 0,
                              BCRYPT_HASH_REUSABLE_FLAG);
    // Windows 7 knows no reusable hash object.
    if (status == STATUS_INVALID_PARAMETER) reusable_ = false;
  }
  if (!reusable_)
    status =
        BCryptCreateHash(provider.handle(), &hash_, object_.data(), static_cast<ULONG>(object_.size()), nullptr, 0, 0);
  if (status != kSuccess) {
    hash_ = nullptr;
    Refused("no hash object", status);
  }
}

void Sha256::Update(const void* data, std::size_t size) {
  auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  while (size > 0) {
    // CNG takes a 32-bit length, so larger data goes in pieces of 1 GiB: 2.5 GiB makes three
    // calls.
    const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, 1UL << 30));
    const NTSTATUS status = BCryptHashData(hash_, bytes, piece, 0);
    if (status != kSuccess) Refused("not hashed", status);
    bytes += piece;
    size -= piece;
  }
}

std::string Sha256::FinishHex() {
  UCHAR digest[32];
  const NTSTATUS status = BCryptFinishHash(hash_, digest, sizeof digest, 0);
  if (status != kSuccess) Refused("not finished", status);
  // A plain hash cannot be used again once finished, so it is destroyed before a new one is made
  // in the same buffer.
  if (!reusable_) {
    BCryptDestroyHash(hash_);
    hash_ = nullptr;
    Create();
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * sizeof digest);
  for (UCHAR byte : digest) {
    // High half first: 0xA7 becomes "a7".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

}  // namespace tarni::win
