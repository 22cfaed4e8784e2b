#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace zuna::runtime {

// The preferences file prefs.json: read once at start, written back at exit with every member
// as read, in read order, and new members appended. Reading throws PreferencesError when the
// file is unreadable, not JSON, or lacks a required member.
class Preferences {
 public:
  static Preferences read(const std::filesystem::path& file);
  // One line: ", " between members, ": " after keys, everything outside ASCII as \uXXXX.
  void save(const std::filesystem::path& file) const;
  std::string serialise() const;

  int startcount = 0;
  bool devel_mode = false;
  std::vector<std::string> accnames;
  nlohmann::ordered_json classdir;
  std::string plot_selection = "all_plots";
  bool donpopup = true;
  std::string locale;
  // An installation from before the database: its preferences carried "currency_set".
  bool predatabase = false;

  // The member of resdir / lastusedir that serves this system ("win", "lin" or "mac").
  std::string folder(const std::string& member) const;
  void set_folder(const std::string& member, const std::string& value);

 private:
  // Puts the typed values back into the object as read.
  nlohmann::ordered_json merged() const;
  nlohmann::ordered_json object_;
};

class PreferencesError : public Error {
 public:
  using Error::Error;
};

// "win" on Windows, "lin" on Linux, "mac" on every other system.
std::string system_folder_member();

}  // namespace zuna::runtime
