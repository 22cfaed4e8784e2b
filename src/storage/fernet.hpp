#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace zuna::storage {

// A Fernet key or token that cannot be used: malformed, not verifying, or badly padded. The
// message never holds key material.
class FernetError : public Error {
 public:
  using Error::Error;
};

// The two halves of a Fernet key, read from its 44-character URL-safe Base64 form. Throws
// FernetError unless the text decodes to exactly 32 bytes. The bytes are wiped on destruction.
class FernetKey {
 public:
  explicit FernetKey(std::string_view encoded);
  ~FernetKey();
  FernetKey(const FernetKey&) = default;
  FernetKey& operator=(const FernetKey&) = default;

  const std::array<unsigned char, 16>& signing_key() const { return signing_key_; }
  const std::array<unsigned char, 16>& encryption_key() const { return encryption_key_; }

 private:
  std::array<unsigned char, 16> signing_key_{};
  std::array<unsigned char, 16> encryption_key_{};
};

// The plain bytes of a URL-safe Base64 Fernet token. The token's age is not checked. Throws
// FernetError for bad Base64, another version, a token too short or of broken length, a MAC
// that does not verify under the key, or bad padding; never returns partial plain text.
std::string fernet_decrypt(std::string_view token, const FernetKey& key);

}  // namespace zuna::storage
