#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zuna::importer {

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// One part of a zip archive, inflated chunk by chunk. It stops at max_size bytes whatever the
// archive declares, so a part whose header understates its size cannot exhaust memory.
class ZipPartStream {
 public:
  ZipPartStream(ZipFilePtr file, std::string file_name, std::string part_name, std::uint64_t max_size);

  // Fills up to size bytes and says how many; 0 at the end of the part. Throws XlsxError when
  // the data is corrupt or the part inflates beyond max_size.
  std::size_t read(char* buffer, std::size_t size);

  const std::string& file_name() const { return file_name_; }
  const std::string& part_name() const { return part_name_; }

 private:
  ZipFilePtr file_;
  std::string file_name_;
  std::string part_name_;
  std::uint64_t max_size_;
  std::uint64_t inflated_ = 0;
};

}  // namespace zuna::importer
