/*
 * Works out the program's folders from environment variables, the place of the executable and a
 * path fixed at build time. resolve_app_paths fills one AppPaths, with the home folder first
 * because the default places on Linux and macOS hang off it. It only computes paths and creates no
 * folder.
 */
#include "core/app_paths.hpp"


#include <cstdlib>

#include "core/error.hpp"

namespace zuna::core {
namespace {

// An unset and an empty variable both give an empty path, so callers need one test.
std::filesystem::path env_path(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path home_folder() {
#if defined(_WIN32)
  auto home = env_path("USERPROFILE");
#else
  auto home = env_path("HOME");
#endif
  if (home.empty()) throw Error("the home folder is not known");
  return std::filesystem::absolute(home);
}

std::filesystem::path zuna_folder(const std::filesystem::path& home) {
#if defined(_WIN32)
  auto base = env_path("LOCALAPPDATA");
  if (base.empty()) throw Error("LOCALAPPDATA is not set");
  return std::filesystem::absolute(base) / "Zuna";
#elif defined(__APPLE__)
  return home / "Library" / "Zuna";
#else
  return home / ".zuna";
#endif
}

// Where /proc/self/exe cannot be read, the error code turns the failure into an empty path instead
// of an exception.
std::filesystem::path executable_folder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

// An installed build keeps its files in <prefix>/share/zuna/suppldata next to <prefix>/bin;
// a build tree has them staged at a fixed place.
std::filesystem::path suppldata_folder() {
  if (auto from_env = env_path("ZUNA_SUPPLDATA_DIR"); !from_env.empty()) return from_env;
  const auto installed = executable_folder().parent_path() / "share" / "zuna" / "suppldata";
  // prefs.json serves as the marker of an installation: /opt/z/bin/zuna leads to
  // /opt/z/share/zuna/suppldata, which counts when it holds that file.
  if (std::filesystem::exists(installed / "prefs.json")) return installed;
  return ZUNA_DEV_SUPPLDATA_DIR;
}

}  // namespace

AppPaths resolve_app_paths(const std::optional<std::filesystem::path>& userdata_override) {
  AppPaths paths;
  paths.home = home_folder();
  paths.zunadir = zuna_folder(paths.home);
  // The override goes before ZUNA_USER_DIR, and an empty override counts as none. Both are made
  // absolute, so a later change of working directory does not move them.
  if (userdata_override && !userdata_override->empty()) {
    paths.userdata = std::filesystem::absolute(*userdata_override);
  } else if (auto from_env = env_path("ZUNA_USER_DIR"); !from_env.empty()) {
    paths.userdata = std::filesystem::absolute(from_env);
  } else {
    paths.userdata = paths.zunadir / "userdata";
  }
  paths.suppldata = suppldata_folder();
#if defined(__APPLE__)
  paths.recognizer_download_name = "accountident_darwin.zuna";
#else
  paths.recognizer_download_name = "accountident.zuna";
#endif
  return paths;
}

}  // namespace zuna::core
