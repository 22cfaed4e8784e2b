/*
 * Opens a workbook's zip file and hands out its parts as size-limited streams. The constructor
 * throws unless the file opens, so contains() and open() have an archive to search; open() finds
 * the entry, checks its declared size and passes the limit on to the stream.
 */
#include "import/zip_archive.hpp"

#include <system_error>
#include <utility>

#include "import/readable_file.hpp"
#include "import/xlsx_error.hpp"

namespace zuna::importer {
namespace {

std::string utf8_path(const std::filesystem::path& file) {
  const auto text = file.u8string();
  return std::string(text.begin(), text.end());
}

std::string open_failure(int code) {
  if (code == ZIP_ER_NOZIP) return "not a zip archive, so not a workbook";
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to the error object, so it is copied before zip_error_fini releases it.
  std::string message = zip_error_strerror(&error);
  zip_error_fini(&error);
  return "cannot be opened: " + message;
}

// libzip opens an empty file as an empty archive.
bool is_empty_file(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::file_size(file, error) == 0 && !error;
}

}  // namespace

ZipArchive::ZipArchive(const std::filesystem::path& file, std::uint64_t max_part_size)
    : file_name_(utf8_path(file)), max_part_size_(max_part_size) {
  if (const auto why = why_unreadable(file)) throw XlsxError(file_name_ + ": cannot be opened: " + *why);
  if (is_empty_file(file)) throw XlsxError(file_name_ + ": empty file, not a workbook");
  int code = ZIP_ER_OK;
  archive_.reset(zip_open(file_name_.c_str(), ZIP_RDONLY, &code));
  if (!archive_) throw XlsxError(file_name_ + ": " + open_failure(code));
}

bool ZipArchive::contains(const std::string& part) const {
  return zip_name_locate(archive_.get(), part.c_str(), ZIP_FL_NOCASE) >= 0;
}

ZipPartStream ZipArchive::open(const std::string& part) const {
  const zip_int64_t index = zip_name_locate(archive_.get(), part.c_str(), ZIP_FL_NOCASE);
  if (index < 0) throw XlsxError(file_name_ + ": no part " + part);
  const auto entry = static_cast<zip_uint64_t>(index);
  zip_stat_t stat;
  // The declared size only allows an early refusal: with a limit of 100, an entry declaring 101
  // stops here, while one that declares no size or too small a one is stopped by ZipPartStream as
  // it inflates.
  if (zip_stat_index(archive_.get(), entry, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
      stat.size > max_part_size_)
    throw XlsxError(file_name_ + ": part " + part + " inflates to more than " + std::to_string(max_part_size_) +
                    " bytes");
  ZipFilePtr opened(zip_fopen_index(archive_.get(), entry, 0));
  if (!opened) throw XlsxError(file_name_ + ": part " + part + " cannot be opened: " + zip_strerror(archive_.get()));
  // The stream owns the entry's handle but not the archive, which must stay open while the stream
  // is read.
  return ZipPartStream(std::move(opened), file_name_, part, max_part_size_);
}

}  // namespace zuna::importer
