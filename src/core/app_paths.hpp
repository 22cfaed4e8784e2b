#pragma once

#include <filesystem>
#include <optional>

namespace zuna::core {

// Where the user's data and the installed supplementary data live.
struct AppPaths {
  std::filesystem::path userdata;
  std::filesystem::path suppldata;

  std::filesystem::path database_file() const { return userdata / "zuna.db"; }
  std::filesystem::path decrypted_database_file() const { return userdata / "zuna_decrypted.db"; }
};

// The user-data folder: the override (from --user-dir or ZUNA_USER_DIR) when given, otherwise
// the per-platform default below the home folder. Throws zuna::Error when no home is known.
AppPaths resolve_app_paths(const std::optional<std::filesystem::path>& userdata_override);

}  // namespace zuna::core
