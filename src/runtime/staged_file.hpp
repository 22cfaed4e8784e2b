#pragma once

#include <filesystem>
#include <string_view>

namespace zuna::runtime {

// New content for a file, written and synced to a temporary file beside it, that replaces the
// file in one rename on commit(); until then the file is untouched, and a staged file that is
// never committed is removed. Throws zuna::Error ("cannot write ...") when writing fails.
class StagedFile {
 public:
  StagedFile(std::filesystem::path target, std::string_view content);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

}  // namespace zuna::runtime
