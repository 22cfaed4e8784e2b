/*
 * Turns URL-safe Base64 text into key halves and decrypts authenticated tokens with OpenSSL. Key
 * and token both pass through the same strict decoder; the key is then split into a signing half
 * and an encryption half. For a token, the version byte and length are checked first, then the
 * MAC, and only then is the ciphertext decrypted, so each step can rely on the one before it.
 * Every failure leaves as a FernetError.
 */
#include "storage/fernet.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zuna::storage {
namespace {

constexpr unsigned char VERSION = 0x80;
constexpr std::size_t VERSION_SIZE = 1;
constexpr std::size_t TIMESTAMP_SIZE = 8;
constexpr std::size_t IV_SIZE = 16;
constexpr std::size_t MAC_SIZE = 32;
constexpr std::size_t BLOCK_SIZE = 16;
// 1 + 8 + 16 = 25, the offset at which the ciphertext starts.
constexpr std::size_t HEADER_SIZE = VERSION_SIZE + TIMESTAMP_SIZE + IV_SIZE;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContextPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Holds decoded secrets; wiped so that no copy outlives its use.
class SecretBytes {
 public:
  // Moving the vector hands over its buffer, so the wipe in the destructor reaches the bytes where
  // they were first written.
  explicit SecretBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  ~SecretBytes() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  // Callers must not grow the vector: a reallocation would release the old buffer without wiping
  // it.
  std::vector<unsigned char>& bytes() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

int url_safe_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Strict: padded to a multiple of four, "=" only at the end, unused bits zero, so that every
// byte string has exactly one accepted text.
std::optional<std::vector<unsigned char>> decode_url_safe_base64(std::string_view text) {
  // Empty text passes and decodes to no bytes, so callers have to check the length themselves.
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // At most two "=" are cut off; a third stays among the digits and is refused by url_safe_value.
  const std::string_view digits = text.substr(0, text.size() - padding);
  std::vector<unsigned char> bytes;
  bytes.reserve(digits.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : digits) {
    const int value = url_safe_value(c);
    if (value < 0) return std::nullopt;
    // Bits already emitted move up and finally drop off the unsigned buffer; only the lowest
    // `bits` bits, at most 12, still matter.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFF));
    }
  }
  // "QQ==" gives 16 and 16, buffer 1040: byte 65 and four zero bits left, accepted. "QR==" gives
  // 1041, whose leftover bits are 1, so it is refused.
  if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return bytes;
}

std::array<unsigned char, MAC_SIZE> hmac_sha256(const std::array<unsigned char, 16>& key, const unsigned char* data,
                                                std::size_t size) {
  std::array<unsigned char, MAC_SIZE> mac{};
  std::size_t written = 0;
  if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(), data, size, mac.data(),
                mac.size(), &written) == nullptr ||
      written != mac.size()) {
    throw FernetError("Fernet token: HMAC-SHA256 cannot be computed");
  }
  return mac;
}

std::string aes_128_cbc_decrypt(const std::array<unsigned char, 16>& key, const unsigned char* iv,
                                const unsigned char* ciphertext, std::size_t size) {
  // OpenSSL takes the length as an int, so a larger size would not survive the cast below.
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw FernetError("Fernet token is too large");
  CipherContextPtr context(EVP_CIPHER_CTX_new());
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv) != 1) {
    throw FernetError("Fernet token: AES-128-CBC cannot be set up");
  }
  SecretBytes plain(std::vector<unsigned char>(size + BLOCK_SIZE));
  int written = 0;
  int final_written = 0;
  // Update holds back the last block until Final has checked and removed its padding: 32 bytes of
  // ciphertext give 16 from Update and 0 to 15 from Final. The && also ensures that `written` is
  // set before it is used as Final's offset.
  const bool decrypted =
      EVP_DecryptUpdate(context.get(), plain.bytes().data(), &written, ciphertext, static_cast<int>(size)) == 1 &&
      EVP_DecryptFinal_ex(context.get(), plain.bytes().data() + written, &final_written) == 1;
  if (!decrypted) throw FernetError("Fernet token has bad padding");
  const auto* begin = reinterpret_cast<const char*>(plain.bytes().data());
  return std::string(begin, begin + written + final_written);
}

}  // namespace

FernetKey::FernetKey(std::string_view encoded) {
  auto decoded = decode_url_safe_base64(encoded);
  if (!decoded) throw FernetError("Fernet key is not URL-safe Base64");
  SecretBytes bytes(std::move(*decoded));
  // Checked before anything is copied, since copy_n below reads 32 bytes unconditionally. On a
  // throw, `bytes` still wipes what was decoded.
  if (bytes.bytes().size() != signing_key_.size() + encryption_key_.size()) {
    throw FernetError("Fernet key is not 32 bytes long");
  }
  std::copy_n(bytes.bytes().begin(), signing_key_.size(), signing_key_.begin());
  std::copy_n(bytes.bytes().begin() + signing_key_.size(), encryption_key_.size(), encryption_key_.begin());
}

FernetKey::~FernetKey() {
  OPENSSL_cleanse(signing_key_.data(), signing_key_.size());
  OPENSSL_cleanse(encryption_key_.data(), encryption_key_.size());
}

std::string fernet_decrypt(std::string_view token, const FernetKey& key) {
  const auto decoded = decode_url_safe_base64(token);
  if (!decoded) throw FernetError("Fernet token is not URL-safe Base64");
  const std::vector<unsigned char>& data = *decoded;
  if (data.empty() || data[0] != VERSION) throw FernetError("Fernet token has an unknown version");
  // The minimum is 25 + 16 + 32 = 73 bytes. Testing it first keeps the unsigned subtraction from
  // wrapping round; the remainder must be whole cipher blocks.
  if (data.size() < HEADER_SIZE + BLOCK_SIZE + MAC_SIZE || (data.size() - HEADER_SIZE - MAC_SIZE) % BLOCK_SIZE != 0) {
    throw FernetError("Fernet token is truncated or of broken length");
  }
  // The MAC covers everything before it: version, timestamp, IV and ciphertext.
  const std::size_t signed_size = data.size() - MAC_SIZE;
  const auto expected = hmac_sha256(key.signing_key(), data.data(), signed_size);
  // Constant time, so that timing reveals nothing about how much of a forged MAC was right.
  if (CRYPTO_memcmp(expected.data(), data.data() + signed_size, MAC_SIZE) != 0) {
    throw FernetError("Fernet token does not verify under the key");
  }
  // The IV starts at offset 9, after version and timestamp. For a 73-byte token, signed_size is
  // 41, which leaves 16 bytes of ciphertext.
  return aes_128_cbc_decrypt(key.encryption_key(), data.data() + VERSION_SIZE + TIMESTAMP_SIZE,
                             data.data() + HEADER_SIZE, signed_size - HEADER_SIZE);
}

}  // namespace zuna::storage
