/*
 * Compares Sha256Hex with fixed digests, then feeds a million bytes to a Sha256 in equal pieces
 * and expects the same digest as for the whole input.
 */
#include "core/Sha256.h"

#include <gtest/gtest.h>

namespace tessarik {
namespace {

TEST(Sha256Test, KnownDigestsAndPiecesGiveTheSameAsAWhole) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks after padding.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  const std::string million(1000000, 'a');
  EXPECT_EQ(Sha256Hex(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // The sizes 63, 64 and 65 sit around the 64-byte block.
  for (size_t piece : {1u, 7u, 63u, 64u, 65u, 1000u}) {
    Sha256 hash;
    // substr shortens the last piece: with 7-byte pieces, 1000000 = 7 × 142857 + 1 leaves a single
    // byte.
    for (size_t at = 0; at < million.size(); at += piece) hash.Add(std::string_view(million).substr(at, piece));
    EXPECT_EQ(hash.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0") << piece;
  }
}

}  // namespace
}  // namespace tessarik
