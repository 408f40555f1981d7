// SHA-256 against the known answers of FIPS 180-2's examples, and the
// digest independent of how the message is cut into updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tarni/sha256.h"

namespace {

TEST(Sha256, KnownAnswers) {
  const struct {
    std::string message;
    const char* digest;
  } rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: padding takes a block of its own
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& row : rows) EXPECT_EQ(tarni::Sha256Hex(row.message), row.digest) << row.message.size();
}

TEST(Sha256, SameDigestWhateverTheUpdatesSizes) {
  std::string message;
  for (int i = 0; i < 1000; ++i) message += static_cast<char>(i * 37 + 11);
  const std::string whole = tarni::Sha256Hex(message);
  for (std::size_t piece : {1u, 3u, 55u, 63u, 64u, 65u, 127u, 999u}) {
    tarni::Sha256 hash;
    for (std::size_t at = 0; at < message.size(); at += piece)
      hash.Update(message.data() + at, std::min(piece, message.size() - at));
    EXPECT_EQ(hash.FinishHex(), whole) << piece;
  }
}

}  // namespace
