#pragma once

#include <filesystem>
#include <string>

namespace zuna::storage {

// The database pass phrase. Deliberately not printable: the text is reached only through
// reveal(), at the one place that hands it to SQLCipher.
class PassPhrase {
 public:
  explicit PassPhrase(std::string text) : text_(std::move(text)) {}
  const std::string& reveal() const { return text_; }

 private:
  std::string text_;
};

// The installation's pass phrase (setting "db_passphrase" in <suppldata>/zuna.conf) or, when the
// installation sets none, the one kept in <userdata>/passphrase, made at the first call with
// 16 random characters and owner-only permissions. Throws zuna::Error when neither can be had.
PassPhrase load_pass_phrase(const std::filesystem::path& suppldata, const std::filesystem::path& userdata);

}  // namespace zuna::storage
