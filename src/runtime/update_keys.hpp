#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/openssl_handles.hpp"

namespace zuna::runtime {

// The Ed25519 public keys that may sign a published recognizer file: every *.pem file in the
// folder (PEM "PUBLIC KEY"). A signature is the raw 64 bytes over the whole file; one key
// that verifies it is enough. Files that hold no Ed25519 public key are not used.
class UpdateKeys {
 public:
  static constexpr const char* FOLDER_NAME = "update_keys";

  static UpdateKeys load(const std::filesystem::path& folder);

  bool empty() const { return keys_.empty(); }
  bool verifies(std::string_view content, std::string_view signature) const;

 private:
  std::vector<EvpPkeyPtr> keys_;
};

// The raw 64-byte Ed25519 signature of `content` made with the PEM private key in `key_file`.
// Throws zuna::Error when the file holds no Ed25519 private key or signing fails.
std::string sign_ed25519(const std::filesystem::path& key_file, std::string_view content);

}  // namespace zuna::runtime
