#include "import/readable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "core/unique_fd.hpp"

namespace zuna::importer {
namespace {

// Fixed English texts: the system's own are in the language of the process locale.
std::string reason_of(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return "no such file";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "is a directory";
    case ELOOP: return "too many symbolic links";
    case ENAMETOOLONG: return "the file name is too long";
    default: return "the system refused it (error " + std::to_string(error) + ")";
  }
}

// One decimal, "." whatever the locale: "200.0".
std::string mebibytes(std::uintmax_t bytes) {
  std::array<char, 32> digits{};
  const double value = static_cast<double>(bytes) / (1 << 20);
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 1).ptr;
  return std::string(digits.data(), end);
}

}  // namespace

std::optional<std::string> why_unreadable(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return reason_of(errno);
  if (S_ISDIR(info.st_mode)) return "is a directory";
  if (!S_ISREG(info.st_mode)) return "is not a regular file";
  // Permissions are only known by trying; non-blocking in case the file was swapped for a pipe.
  const core::UniqueFd probe(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!probe.is_open()) return reason_of(errno);
  return std::nullopt;
}

std::optional<std::string> why_too_large(const std::filesystem::path& file, std::uintmax_t limit) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size <= limit) return std::nullopt;
  return "is " + mebibytes(size) + " MiB, more than the " + std::to_string(limit >> 20) +
         " MiB a statement file may have; check that it is the bank's export, or export a shorter period";
}

}  // namespace zuna::importer
