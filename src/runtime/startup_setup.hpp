#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app_paths.hpp"
#include "runtime/preferences.hpp"

namespace zuna::runtime {

// What the start-up set-up leaves for the rest of the run.
struct StartupState {
  core::AppPaths paths;
  Preferences prefs;
  std::string locale_set;   // the process locale name
  std::string lang_choice;  // "deu" or "eng"
  std::filesystem::path dir_lastuse;
  std::filesystem::path dir_result;  // empty until chosen
  bool first_start = false;
  std::vector<std::string> notices;  // to tell the user once
};

// First start (user-data folder, preferences, encrypted database from the installed one),
// recognizer files, preferences, locale and language. A broken prefs.json is kept as
// prefs.json.broken and replaced by the installed one. locale_override is a short locale
// ("de_DE", "en_US", "en_GB") that replaces the saved one for this run.
StartupState run_startup_setup(const core::AppPaths& paths, const std::optional<std::string>& locale_override = {});

}  // namespace zuna::runtime
