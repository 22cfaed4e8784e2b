#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zuna::runtime {

// The released versions, newest first, with their build labels and what each changed. The
// newest entry names the running program.
struct VersionEntry {
  std::string version;
  std::string build;
  std::vector<std::string> changes;
};

const std::vector<VersionEntry>& version_history();

// The newest version and its build label: "5.02.0 - Build 1".
std::string app_version();

// One pair per version, newest first: the title "\nVersion X:" and the changes as a bullet list.
using ChangelogEntry = std::pair<std::string, std::string>;
const std::vector<ChangelogEntry>& changelog_list();

}  // namespace zuna::runtime
