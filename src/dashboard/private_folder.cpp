#include "dashboard/private_folder.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zuna::dashboard {

namespace {

std::filesystem::path temporary_folder() {
  std::error_code ec;
  auto folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}

}  // namespace

PrivateFolder::PrivateFolder() {
  // mkdtemp makes the folder with mode 0700.
  std::string pattern = (temporary_folder() / "zuna-dashboard-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("dashboard: cannot create a folder in " + temporary_folder().string() + ": " +
                             std::strerror(errno) + "; set TMPDIR to a writable folder");
  path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zuna::dashboard
