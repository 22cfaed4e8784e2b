/*
 * Brings the local recognizer file and list of account types up to the server's state. The list is
 * downloaded first and compared with the local one; equal sets end the run there. Otherwise the
 * recognizer file and its signature follow, and the content must pass the signature check and then
 * parse as a recognizer set before anything is written. Errors from downloading, checking and
 * installing are turned into AccountTypeUpdateError, so a caller has one type to catch for them.
 */
#include "runtime/account_type_update.hpp"

#include <sys/utsname.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "import/recognizer_set.hpp"
#include "runtime/account_type_update_error.hpp"
#include "runtime/account_update_settings.hpp"
#include "runtime/https_client.hpp"
#include "runtime/staged_file.hpp"
#include "runtime/update_keys.hpp"

namespace zuna::runtime {
namespace {

constexpr const char* UNCHANGED = "; nothing was changed";

std::string system_name() {
  struct utsname name {};
  return ::uname(&name) == 0 ? name.sysname : "unknown";
}

// Text made up only of the given characters becomes empty; otherwise "a,b\r\n" without "\r\n" has
// its last kept character at index 2 and is cut from index 3.
std::string without_trailing(std::string text, std::string_view characters) {
  const auto end = text.find_last_not_of(characters);
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::set<std::string> as_set(const std::vector<std::string>& types) { return {types.begin(), types.end()}; }

// Keeps the order of `types` and drops repeats: {"b", "a", "b", "c"} against the known {"a"} gives
// {"b", "c"}.
std::vector<std::string> types_not_in(const std::vector<std::string>& types, const std::vector<std::string>& known) {
  const auto known_set = as_set(known);
  std::vector<std::string> result;
  for (const auto& type : types) {
    if (!known_set.count(type) && std::find(result.begin(), result.end(), type) == result.end()) result.push_back(type);
  }
  return result;
}

// The values are matched by position, so their order must follow HttpsOptions.
HttpsOptions https_options(const AccountUpdateSettings& settings, std::string user_agent) {
  return {std::move(user_agent), settings.ca_file, settings.connect_timeout_seconds, settings.timeout_seconds,
          settings.max_answer_bytes};
}

std::string download(const HttpsClient& client, const std::string& url, const std::string& what) {
  try {
    return client.get(url);
  } catch (const DownloadError& e) {
    throw AccountTypeUpdateError(what + " (nothing was changed): " + e.what());
  }
}

// Having no key installed is reported apart from a signature that fails, since the first is a
// matter of the installation and the second of the download. Either one stops the update.
void check_signature(const std::filesystem::path& key_folder, const std::string& content, const std::string& signature) {
  const auto keys = UpdateKeys::load(key_folder);
  if (keys.empty())
    throw AccountTypeUpdateError("no Ed25519 public key for checking downloads is installed in " + key_folder.string() +
                                 ", so the recognizer file cannot be verified" + UNCHANGED);
  if (!keys.verifies(content, signature))
    throw AccountTypeUpdateError("the downloaded recognizer file's signature does not verify with the installed keys" +
                                 std::string(UNCHANGED));
}

// The parsed set is thrown away; only whether parsing throws matters here.
void check_recognizer_set(const std::string& content) {
  try {
    importer::RecognizerSet::from_json(content);
  } catch (const importer::RecognizerFileError& e) {
    throw AccountTypeUpdateError(std::string("the downloaded recognizer file is not valid (") + e.what() + ")" + UNCHANGED);
  }
}

// Both files are written in full before either replaces its old one, so a full disk changes nothing.
void install(const std::filesystem::path& userdata, const std::string& recognizer, const std::string& list) {
  try {
    StagedFile recognizer_file(userdata / AccountTypeUpdate::RECOGNIZER_FILE, recognizer);
    StagedFile list_file(userdata / AccountTypeUpdate::LIST_FILE, list);
    // The list goes last because it is what the next run compares: while the old one stands, the
    // difference is still seen and the download is repeated.
    recognizer_file.commit();
    list_file.commit();
  } catch (const Error& e) {
    throw AccountTypeUpdateError(e.what());
  }
}

}  // namespace

// Empty parts are kept: "a,,b" gives {"a", "", "b"} and "a," gives {"a", ""}. After the last comma
// the length passed to substr is far too large, and substr cuts it to the rest of the line.
std::vector<std::string> split_account_types(std::string_view line) {
  std::vector<std::string> types;
  if (line.empty()) return types;
  for (std::size_t start = 0;;) {
    const auto comma = line.find(',', start);
    types.emplace_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return types;
    start = comma + 1;
  }
}

AccountTypeUpdate::AccountTypeUpdate(core::AppPaths paths, std::string app_version)
    : paths_(std::move(paths)), app_version_(std::move(app_version)) {}

// A missing file leaves the line empty and gives no types, so any type on the server then counts
// as a difference.
std::vector<std::string> AccountTypeUpdate::local_types() const {
  std::ifstream in(paths_.userdata / LIST_FILE, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return split_account_types(without_trailing(line, " \t\r\n\f\v"));
}

std::string AccountTypeUpdate::user_agent() const {
  return "ZUNA Account Updater (v" + app_version_ + " on " + system_name() + ") ";
}

AccountTypeUpdate::Result AccountTypeUpdate::run() const {
  const auto settings = AccountUpdateSettings::read(paths_.suppldata);
  if (settings.server.empty())
    throw AccountTypeUpdateError("no update server is configured; set \"server\" (an https:// address) in " +
                                 (paths_.suppldata / AccountUpdateSettings::FILE_NAME).string());
  const HttpsClient client(https_options(settings, user_agent()));
  // The settings strip trailing slashes from the server, and the folder begins and ends with one,
  // so the file names can be appended directly.
  const std::string folder_url = settings.server + std::string(REMOTE_FOLDER);

  const auto local = local_types();
  const auto list = download(client, folder_url + LIST_FILE, "the list of account types could not be downloaded");
  Result result;
  // A list saved with Windows line ends would otherwise end in a carriage return.
  result.server_types = split_account_types(without_trailing(list, "\r\n"));
  // Compared as sets, so order and repeats do not trigger an update: "a,b" equals "b,a,a". The
  // result still carries the server's types, with `updated` false.
  if (as_set(result.server_types) == as_set(local)) return result;

  const auto recognizer_url = folder_url + paths_.recognizer_download_name;
  const auto recognizer = download(client, recognizer_url, "the recognizer file could not be downloaded");
  const auto signature =
      download(client, recognizer_url + ".sig", "the recognizer file's signature could not be downloaded");
  check_signature(paths_.suppldata / UpdateKeys::FOLDER_NAME, recognizer, signature);
  check_recognizer_set(recognizer);
  // The list is stored as downloaded, not in the trimmed form used for the comparison.
  install(paths_.userdata, recognizer, list);

  result.updated = true;
  // Uses the local types read before the install; reading them again now would compare the new
  // list with itself.
  result.new_types = types_not_in(result.server_types, local);
  return result;
}

}  // namespace zuna::runtime
