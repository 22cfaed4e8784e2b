#pragma once

#include <filesystem>

namespace zuna::dashboard {

// A fresh folder below the system's temporary folder that only this user may enter, removed
// with its contents when the object goes; one left by a process that was killed is removed by
// the next. Throws std::runtime_error when it cannot be made.
class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zuna::dashboard
