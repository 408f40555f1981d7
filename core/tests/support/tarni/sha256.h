// SHA-256 (FIPS 180-4), portable: the tests take the digests of their
// fakes and expected records from it. The programs take the system's
// (win/sha256.h).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarni {

class Sha256 {
 public:
  Sha256();
  // Adds `size` bytes to the message.
  void Update(const void* data, std::size_t size);
  // The digest of everything added; the object is then spent.
  std::array<std::uint8_t, 32> Finish();
  // Finish() as 64 lowercase hexadecimal digits.
  std::string FinishHex();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t length_ = 0;  // bytes so far
};

// The digest of a whole text, as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view data);

}  // namespace tarni
