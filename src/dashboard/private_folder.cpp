/*
 * Gives the process a temporary folder of its own for as long as a PrivateFolder lives. The
 * constructor first removes folders of ended processes, then makes one whose name carries its own
 * pid, by which a later process can tell whether the maker still runs. Failing to clean up is
 * ignored; failing to create throws.
 */
#include "dashboard/private_folder.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zuna::dashboard {

namespace {

constexpr std::string_view PREFIX = "zuna-dashboard-";

std::filesystem::path temporary_folder() {
  std::error_code ec;
  auto folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}

// The process that made a folder "zuna-dashboard-<pid>-XXXXXX"; 0 for other names.
pid_t maker_of(const std::string& name) {
  if (!name.starts_with(PREFIX)) return 0;
  pid_t pid = 0;
  const auto* first = name.data() + PREFIX.size();
  const auto [end, error] = std::from_chars(first, name.data() + name.size(), pid);
  // "zuna-dashboard-412-Ab12Cd" gives 412. Without a dash after the digits the result is 0; `end`
  // may then be the string's terminating null, which can be read.
  return error == std::errc() && end != first && *end == '-' ? pid : 0;
}

// A process killed by a signal leaves its folder behind; the next one removes it.
void remove_folders_of_ended_processes(const std::filesystem::path& parent) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const auto pid = maker_of(it->path().filename().string());
    struct stat info {};
    // lstat() does not follow links, so a link with a fitting name is skipped. A pid of 0 or less
    // must not reach kill(), which would take it for a process group.
    if (pid <= 0 || ::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
      continue;
    // Signal 0 only tests for existence: ESRCH means no such process, while EPERM means it runs
    // under another user, so the folder stays.
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove_all(it->path(), ignored);
    }
  }
}

}  // namespace

PrivateFolder::PrivateFolder() {
  const auto parent = temporary_folder();
  remove_folders_of_ended_processes(parent);
  // mkdtemp makes the folder with mode 0700.
  std::string pattern = (parent / (std::string(PREFIX) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("dashboard: cannot create a folder in " + parent.string() + ": " + std::strerror(errno) +
                             "; set TMPDIR to a writable folder");
  // mkdtemp has replaced the X characters in place, so the pattern is now the real path.
  path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zuna::dashboard
