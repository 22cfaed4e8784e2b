#include "core/app_paths.hpp"

#include <cstdlib>

#include "core/error.hpp"

namespace zuna::core {
namespace {

std::filesystem::path env_path(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path default_userdata() {
#if defined(_WIN32)
  auto base = env_path("LOCALAPPDATA");
  if (base.empty()) throw Error("LOCALAPPDATA is not set");
  return std::filesystem::absolute(base) / "Zuna" / "userdata";
#else
  auto home = env_path("HOME");
  if (home.empty()) throw Error("HOME is not set");
#if defined(__APPLE__)
  return home / "Library" / "Zuna" / "userdata";
#else
  return home / ".zuna" / "userdata";
#endif
#endif
}

std::filesystem::path default_suppldata() {
  auto from_env = env_path("ZUNA_SUPPLDATA_DIR");
  if (!from_env.empty()) return from_env;
  return ZUNA_DEV_SUPPLDATA_DIR;
}

}  // namespace

AppPaths resolve_app_paths(const std::optional<std::filesystem::path>& userdata_override) {
  AppPaths paths;
  if (userdata_override && !userdata_override->empty()) {
    paths.userdata = std::filesystem::absolute(*userdata_override);
  } else if (auto from_env = env_path("ZUNA_USER_DIR"); !from_env.empty()) {
    paths.userdata = std::filesystem::absolute(from_env);
  } else {
    paths.userdata = default_userdata();
  }
  paths.suppldata = default_suppldata();
  return paths;
}

}  // namespace zuna::core
