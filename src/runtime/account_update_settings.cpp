/*
 * Reads the update server and its download limits from a JSON file in the supplementary data
 * folder. A missing file or key leaves the built-in defaults, while a present but unusable value
 * throws with the file and key named, so a typing error is not silently replaced by a default.
 */
#include "runtime/account_update_settings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/account_type_update_error.hpp"

namespace zuna::runtime {
namespace {

using Json = nlohmann::json;

// Only an absent key gives the fallback. A null, a text or 30.0 is present but no JSON integer and
// is refused, as are 0 and negative numbers.
template <typename Number>
Number positive_number(const Json& root, const char* key, Number fallback, const std::string& file) {
  if (!root.contains(key)) return fallback;
  const auto& value = root.at(key);
  if (!value.is_number_integer() || value.get<long long>() <= 0)
    throw AccountTypeUpdateError(file + ": \"" + key + "\" must be a whole number above 0");
  return static_cast<Number>(value.get<long long>());
}

std::string text_member(const Json& root, const char* key, const std::string& file) {
  if (!root.contains(key)) return "";
  if (!root.at(key).is_string()) throw AccountTypeUpdateError(file + ": \"" + key + "\" must be a text");
  return root.at(key).get<std::string>();
}

}  // namespace

AccountUpdateSettings AccountUpdateSettings::read(const std::filesystem::path& suppldata) {
  AccountUpdateSettings settings;
  const auto file = suppldata / FILE_NAME;
  std::ifstream in(file, std::ios::binary);
  if (!in) return settings;
  std::ostringstream content;
  content << in.rdbuf();
  const auto name = file.string();
  // With exceptions turned off, broken JSON yields a discarded value, which is no object; the
  // check below thus covers syntax errors, an empty file and a top-level array alike.
  const auto root = Json::parse(content.str(), nullptr, false);
  if (!root.is_object()) throw AccountTypeUpdateError(name + " is not a JSON object; fix the installation's setting");

  settings.server = text_member(root, "server", name);
  while (settings.server.ends_with('/')) settings.server.pop_back();
  if (!settings.server.empty() && !settings.server.starts_with("https://"))
    throw AccountTypeUpdateError(name + ": \"server\" must start with https://");
  if (const auto ca = text_member(root, "ca_file", name); !ca.empty()) {
    const std::filesystem::path ca_path(ca);
    // A relative path counts from the supplementary data folder, not from the working directory.
    settings.ca_file = ca_path.is_absolute() ? ca_path : suppldata / ca_path;
  }
  settings.connect_timeout_seconds =
      positive_number(root, "connect_timeout_seconds", settings.connect_timeout_seconds, name);
  settings.timeout_seconds = positive_number(root, "timeout_seconds", settings.timeout_seconds, name);
  settings.max_answer_bytes = positive_number(root, "max_answer_bytes", settings.max_answer_bytes, name);
  return settings;
}

}  // namespace zuna::runtime
