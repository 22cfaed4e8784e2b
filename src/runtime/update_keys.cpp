/*
 * Loads Ed25519 public keys from a folder, checks signatures against them and signs content with a
 * private key. Loading passes over files it cannot use, while signing throws when the key or an
 * OpenSSL step fails. Both sides use the raw 64-byte form, so the result of sign_ed25519 can go to
 * verifies unchanged.
 */
#include "runtime/update_keys.hpp"

#include <openssl/pem.h>

#include <algorithm>

#include "core/error.hpp"

namespace zuna::runtime {
namespace {

constexpr std::size_t SIGNATURE_SIZE = 64;

// OpenSSL reads the file itself, so no copy of a private key is left in our memory.
BioPtr file_bio(const std::filesystem::path& file) { return BioPtr(BIO_new_file(file.c_str(), "rb")); }

bool is_ed25519(const EvpPkeyPtr& key) { return key && EVP_PKEY_get_id(key.get()) == EVP_PKEY_ED25519; }

bool verifies_with(EVP_PKEY* key, std::string_view content, std::string_view signature) {
  EvpMdCtxPtr context(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so the digest argument has to be null and the content is passed
  // whole in one call.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) != 1) return false;
  // OpenSSL returns 1 only for a match; 0 and negative error values both count as not verified.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(content.data()), content.size()) == 1;
}

}  // namespace

UpdateKeys UpdateKeys::load(const std::filesystem::path& folder) {
  UpdateKeys keys;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // With the error code, a folder that is missing or cannot be opened gives an empty range instead
  // of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".pem") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the keys load and be tried in path order.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const auto bio = file_bio(file);
    if (!bio) continue;
    EvpPkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (is_ed25519(key)) keys.keys_.push_back(std::move(key));
  }
  return keys;
}

bool UpdateKeys::verifies(std::string_view content, std::string_view signature) const {
  if (signature.size() != SIGNATURE_SIZE) return false;
  // With no keys loaded, any_of is false and no signature is accepted.
  return std::any_of(keys_.begin(), keys_.end(),
                     [&](const EvpPkeyPtr& key) { return verifies_with(key.get(), content, signature); });
}

std::string sign_ed25519(const std::filesystem::path& key_file, std::string_view content) {
  const auto bio = file_bio(key_file);
  // A file that cannot be opened gives a null key and so ends in the same error as one with
  // another key type.
  EvpPkeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!is_ed25519(key)) throw Error(key_file.string() + " holds no Ed25519 private key in PEM form");
  EvpMdCtxPtr context(EVP_MD_CTX_new());
  std::string signature(SIGNATURE_SIZE, '\0');
  // Passed in as the room in the buffer and set by OpenSSL to the bytes written, hence the check
  // afterwards.
  std::size_t length = signature.size();
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(content.data()), content.size()) != 1 ||
      length != SIGNATURE_SIZE) {
    throw Error("signing with " + key_file.string() + " failed");
  }
  return signature;
}

}  // namespace zuna::runtime
