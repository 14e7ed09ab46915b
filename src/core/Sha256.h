// SHA-256 (FIPS 180-4) of bytes given piece by piece, for telling the user the fingerprint of a
// downloaded file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarik {

class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  // The digest as 64 lower-case hexadecimal digits. Ends the hashing: Add afterwards is not allowed.
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes added
};

// The digest of `bytes` at once.
std::string Sha256Hex(std::string_view bytes);

}  // namespace tessarik
