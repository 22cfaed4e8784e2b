/*
 * Runs the drawing through std::async on a copy of the folder path; the destructor waits before it
 * removes the folder, since the drawing may still be writing there.
 */
#include "export/charts_ahead.hpp"

#include <system_error>
#include <utility>

namespace zuna::exporter {

ChartsAhead::ChartsAhead(std::filesystem::path folder, Drawing drawing)
    : folder_(std::move(folder)),
      drawing_(std::async(std::launch::async, std::move(drawing), folder_)) {}

ChartsAhead::~ChartsAhead() {
  if (drawing_.valid()) drawing_.wait();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

const ChartsAhead::Outcome& ChartsAhead::outcome() {
  // A future gives its result once, so it is kept for later calls.
  if (!outcome_) outcome_ = drawing_.get();
  return *outcome_;
}

void ChartsAhead::move_files(const std::filesystem::path& subfolder, const std::filesystem::path& target) {
  outcome();
  const std::filesystem::path drawn = folder_ / subfolder;
  if (!std::filesystem::exists(drawn)) return;
  std::filesystem::create_directories(target);
  // rename replaces a file of the same name; both folders must lie on one file system.
  for (const auto& file : std::filesystem::directory_iterator(drawn))
    std::filesystem::rename(file.path(), target / file.path().filename());
}

}  // namespace zuna::exporter
