/*
 * Inflates one zip entry into the caller's buffer while counting the bytes, and turns a libzip
 * error or an exceeded limit into an XlsxError.
 */
#include "import/zip_part_stream.hpp"

#include <algorithm>
#include <utility>

#include "import/xlsx_error.hpp"

namespace zuna::importer {

ZipPartStream::ZipPartStream(ZipFilePtr file, std::string file_name, std::string part_name, std::uint64_t max_size)
    : file_(std::move(file)), file_name_(std::move(file_name)), part_name_(std::move(part_name)), max_size_(max_size) {}

std::size_t ZipPartStream::read(char* buffer, std::size_t size) {
  // Asking for one byte beyond the limit is enough to tell that the part is too large.
  const std::uint64_t allowed = max_size_ - inflated_ + 1;
  // With a limit of 100 and 100 bytes read, one byte is asked for: 0 back means the part ends
  // exactly at the limit, 1 makes the total 101 and throws.
  const zip_int64_t got = zip_fread(file_.get(), buffer, std::min<std::uint64_t>(size, allowed));
  if (got < 0)
    throw XlsxError(file_name_ + ": part " + part_name_ +
                    " cannot be inflated: " + zip_error_strerror(zip_file_get_error(file_.get())));
  inflated_ += static_cast<std::uint64_t>(got);
  if (inflated_ > max_size_)
    throw XlsxError(file_name_ + ": part " + part_name_ + " inflates to more than " + std::to_string(max_size_) +
                    " bytes");
  return static_cast<std::size_t>(got);
}

}  // namespace zuna::importer
