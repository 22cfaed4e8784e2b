#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zuna::core {

// Where the user's data and the installed supplementary data live.
struct AppPaths {
  std::filesystem::path home;       // the user's home folder
  std::filesystem::path zunadir;    // ~/.zuna, ~/Library/Zuna or %LOCALAPPDATA%/Zuna
  std::filesystem::path userdata;   // zunadir/userdata unless overridden
  std::filesystem::path suppldata;  // the installed files
  std::string recognizer_download_name;  // the recognizer file's name on the update server

  std::filesystem::path database_file() const { return userdata / "zuna.db"; }
  std::filesystem::path decrypted_database_file() const { return userdata / "zuna_decrypted.db"; }
  std::filesystem::path prefs_file() const { return userdata / "prefs.json"; }
  std::filesystem::path key_folder() const { return userdata / "suppl" / "protect"; }
};

// The folders of this system. The user-data folder is the override (from --user-dir or
// ZUNA_USER_DIR) when given; the supplementary-data folder is ZUNA_SUPPLDATA_DIR when set,
// otherwise the one of the build or installation. Throws zuna::Error when no home is known.
AppPaths resolve_app_paths(const std::optional<std::filesystem::path>& userdata_override);

}  // namespace zuna::core
