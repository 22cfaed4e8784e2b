#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace zuna::runtime {

// Where the installation looks for new account types and how long it waits: a setting of the
// installation in <suppldata>/account_update.json, not a preference of the user. A missing file
// means no server; a file that is not valid JSON of this shape throws AccountTypeUpdateError.
struct AccountUpdateSettings {
  static constexpr const char* FILE_NAME = "account_update.json";

  std::string server;                          // "server": "https://host[:port]"; "" when none is set
  std::optional<std::filesystem::path> ca_file;  // "ca_file": trusted instead of the system's authorities
  long connect_timeout_seconds = 15;           // "connect_timeout_seconds"
  long timeout_seconds = 120;                  // "timeout_seconds": for each whole download
  std::size_t max_answer_bytes = 16 * 1024 * 1024;  // "max_answer_bytes": for each answer

  // A relative ca_file is taken from the supplementary-data folder.
  static AccountUpdateSettings read(const std::filesystem::path& suppldata);
};

}  // namespace zuna::runtime
