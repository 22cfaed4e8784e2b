#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "import/zip_part_stream.hpp"

namespace zuna::importer {

// Read only: there is nothing to write back, so the archive is discarded, never closed.
struct ZipDiscarder {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscarder>;

// A zip file opened for reading its parts, each inflated to at most max_part_size bytes.
// Throws XlsxError, naming the file, when it is empty, cannot be opened or is no zip archive.
// One thread at a time: libzip keeps a single file position per archive.
class ZipArchive {
 public:
  ZipArchive(const std::filesystem::path& file, std::uint64_t max_part_size);

  // Part names compare without regard to case, as in the package format of workbooks.
  bool contains(const std::string& part) const;

  // Throws XlsxError when the part is absent, cannot be opened or declares a size beyond the limit.
  ZipPartStream open(const std::string& part) const;

  // The file as given, for messages.
  const std::string& file_name() const { return file_name_; }

 private:
  std::string file_name_;
  std::uint64_t max_part_size_;
  ZipPtr archive_;
};

}  // namespace zuna::importer
