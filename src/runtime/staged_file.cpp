/*
 * Replaces a file in two steps: the constructor writes and syncs the content to a temporary file,
 * and commit renames that file over the target. The temporary file lies in the target's own folder
 * because a rename cannot cross file systems. The destructor removes it unless the rename has
 * succeeded.
 */
#include "runtime/staged_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/error.hpp"

namespace zuna::runtime {
namespace {

[[noreturn]] void cannot_write(const std::filesystem::path& file, int error) {
  throw Error("cannot write " + file.string() + ": " + std::strerror(error) +
              "; check the free space and permissions of its folder");
}

bool write_all(int fd, std::string_view content) {
  // One write may take only part of the content: if 3 of 10 bytes are written, the next pass sends
  // the other 7.
  while (!content.empty()) {
    const auto written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The rename itself is kept only once the folder's entry is on the disk.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

StagedFile::StagedFile(std::filesystem::path target, std::string_view content) : target_(std::move(target)) {
  std::string name = (target_.parent_path() / ("." + target_.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) cannot_write(target_, errno);
  temporary_ = name;
  // The new file keeps the permissions of the one it replaces (mkstemp's are owner-only).
  struct stat old_file {};
  // With no old file, stat fails and mkstemp's permissions stay.
  const bool ok = (::stat(target_.c_str(), &old_file) != 0 || ::fchmod(fd, old_file.st_mode & 07777) == 0) &&
                  write_all(fd, content) && ::fsync(fd) == 0;
  // Saved before close and remove can overwrite errno, so that the message names the first
  // failure.
  const int error = errno;
  if (::close(fd) != 0 || !ok) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    cannot_write(target_, ok ? errno : error);
  }
}

StagedFile::~StagedFile() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void StagedFile::commit() {
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) cannot_write(target_, errno);
  committed_ = true;
  sync_folder(target_.parent_path());
}

}  // namespace zuna::runtime
