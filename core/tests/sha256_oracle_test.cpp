// SHA-256 against OpenSSL's on random messages of every length around the
// block and padding boundaries, fed in random pieces.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>

#include "tarni/sha256.h"

namespace {

// Writes the high half of each byte first, in lowercase, to match FinishHex character for
// character.
std::string OpenSslHex(const std::string& message) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

TEST(Sha256Oracle, AgreesWithOpenSsl) {
  std::mt19937 random(20240518);
  std::uniform_int_distribution<int> byte(0, 255);
  // Crosses the block ends at 64, 128, 192 and 256, and the lengths from 56 past each block, where
  // the padding needs another block. Length 0 makes no Update at all.
  for (std::size_t length = 0; length <= 300; ++length) {
    std::string message(length, '\0');
    for (char& c : message) c = static_cast<char>(byte(random));
    tarni::Sha256 hash;
    for (std::size_t at = 0; at < length;) {
      // Pieces of 1 to 70 bytes can end inside a block, fill it or run over it; the minimum stops
      // the last one at the message's end.
      const std::size_t piece = std::min<std::size_t>(length - at, 1 + random() % 70);
      hash.Update(message.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(hash.FinishHex(), OpenSslHex(message)) << "length " << length;
  }
}

}  // namespace
