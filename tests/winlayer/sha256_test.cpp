// The system's SHA-256 (win::Sha256, CNG): FIPS 180-2's known answers, the
// same digest as the portable one whatever the pieces, and one object used
// for message after message, as the deployment uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tarni/sha256.h"
#include "tarni/win/sha256.h"

namespace {

// Feeds the message in pieces, the last one shorter: 1000 bytes by 97 make ten pieces and one of
// 30. An empty message gets no Update at all. A piece of 0 would never end the loop.
std::string SystemDigest(tarni::win::Sha256& hash, const std::string& message, std::size_t piece) {
  for (std::size_t at = 0; at < message.size(); at += piece)
    hash.Update(message.data() + at, std::min(piece, message.size() - at));
  return hash.FinishHex();
}

TEST(SystemSha256, KnownAnswersWithOneObjectForAll) {
  const struct {
    std::string message;
    const char* digest;
  } rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  // One object takes all rows, and "abc" comes again after the million letters, so anything left
  // over from an earlier message would change its digest.
  tarni::win::Sha256 hash;
  for (const auto& row : rows) EXPECT_EQ(SystemDigest(hash, row.message, 65536), row.digest) << row.message.size();
}

TEST(SystemSha256, AgreesWithThePortableDigestAroundTheBlockBoundaries) {
  std::mt19937 random(23);
  tarni::win::Sha256 hash;
  // Padding adds at least 9 bytes to a message, in blocks of 64: 55 still fits one block, 56 needs
  // a second; 119 and 120 do the same one block later.
  for (std::size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 65537u}) {
    std::string message(length, '\0');
    for (char& c : message) c = static_cast<char>(random());
    const std::size_t piece = 1 + random() % 97;
    EXPECT_EQ(SystemDigest(hash, message, piece), tarni::Sha256Hex(message)) << length << " in " << piece;
  }
}

}  // namespace
