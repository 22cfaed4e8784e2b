/*
 * Settles on one database pass phrase by trying sources in a fixed order: the installation's
 * configuration, the user's own file, then a random phrase stored in that file. A new phrase is
 * used only after being read back from disk, so processes that start together agree on whichever
 * file was linked first. An existing user file is never overwritten.
 */
#include "storage/pass_phrase.hpp"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

#include "core/error.hpp"

namespace zuna::storage {
namespace {

constexpr std::size_t GENERATED_LENGTH = 16;
constexpr std::string_view SETTING_NAME = "db_passphrase";
constexpr std::string_view ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string_view trim(std::string_view s) {
  // Carriage returns count as blanks, so files with Windows line endings parse alike.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Reads "name = value" lines; '#' starts a comment line.
std::optional<std::string> read_setting(const std::filesystem::path& file, std::string_view name) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view view = trim(line);
    if (view.empty() || view.front() == '#') continue;
    // Only the first '=' splits the line, so "db_passphrase = a=b" yields "a=b". An empty value is
    // passed over, and a later line may still supply one.
    const auto eq = view.find('=');
    if (eq == std::string_view::npos || trim(view.substr(0, eq)) != name) continue;
    auto value = trim(view.substr(eq + 1));
    if (!value.empty()) return std::string(value);
  }
  return std::nullopt;
}

std::string random_pass_phrase() {
  std::array<unsigned char, GENERATED_LENGTH> bytes{};
  std::string text;
  while (text.size() < GENERATED_LENGTH) {
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
      throw Error("no random source for the database pass phrase");
    // 248 is 4 times 62, so 0, 62, 124 and 186 all give 'A'. Bytes 248 to 255 would give A to H a
    // fifth chance; they are dropped, and the outer loop draws again while the text is short.
    for (unsigned char b : bytes) {
      // Rejection sampling keeps every character equally likely.
      if (b < 248 && text.size() < GENERATED_LENGTH) text.push_back(ALPHABET[b % ALPHABET.size()]);
    }
  }
  return text;
}

// Written whole under a name of its own, then linked to its final name, which fails when
// another process got there first: no process ever reads a file still being written.
void write_owner_only(const std::filesystem::path& file, const std::string& text) {
  std::string temporary = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw Error("cannot create " + file.string() + ": " + std::strerror(errno));
  const std::string content = text + "\n";
  // Synced before linking, so the final name does not appear ahead of its content; a short write
  // counts as a failure.
  const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                       ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
                       ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  const bool linked = written && closed && (::link(temporary.c_str(), file.c_str()) == 0 || errno == EEXIST);
  // Saved here because unlink may change errno.
  const int link_error = errno;
  ::unlink(temporary.c_str());
  if (!written || !closed) throw Error("cannot write " + file.string());
  if (!linked) throw Error("cannot create " + file.string() + ": " + std::strerror(link_error));
}

}  // namespace

PassPhrase load_pass_phrase(const std::filesystem::path& suppldata, const std::filesystem::path& userdata) {
  if (auto installed = read_setting(suppldata / "zuna.conf", SETTING_NAME)) return PassPhrase(*installed);

  const auto own_file = userdata / "passphrase";
  if (auto kept = read_setting(own_file, SETTING_NAME)) return PassPhrase(*kept);
  // Another process starting at the same time may have made it since; then that one counts.
  if (!std::filesystem::exists(own_file)) {
    std::filesystem::create_directories(userdata);
    write_owner_only(own_file, std::string(SETTING_NAME) + " = " + random_pass_phrase());
  }
  if (auto made = read_setting(own_file, SETTING_NAME)) return PassPhrase(*made);
  // Reached when the file exists but holds no usable value. It is left alone, since a new phrase
  // could not open a database encrypted with the old one.
  throw Error("no pass phrase in " + own_file.string());
}

}  // namespace zuna::storage
