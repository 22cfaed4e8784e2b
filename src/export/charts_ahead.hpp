#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <optional>

#include "export/stage_result.hpp"

namespace zuna::exporter {

// An export's charts, drawn on a thread of their own into a hidden folder while the workbooks
// are written, so that the chart stages find them done. The chart files reach the result folder
// only when move_files is called; destroyed before, it waits for the drawing and removes what it
// drew, so a failed workbook leaves no charts and keeps those of an earlier export.
class ChartsAhead {
 public:
  struct Outcome {
    StageResult prepared;
    StageResult drawn;
  };
  // Draws into the folder it is given; runs on the drawing thread.
  using Drawing = std::function<Outcome(const std::filesystem::path& folder)>;

  // Throws std::system_error when no thread can be started.
  ChartsAhead(std::filesystem::path folder, Drawing drawing);
  ~ChartsAhead();
  ChartsAhead(const ChartsAhead&) = delete;
  ChartsAhead& operator=(const ChartsAhead&) = delete;

  // Waits for the drawing.
  const Outcome& outcome();
  // Waits for the drawing and moves the files it drew into `subfolder` into `target`, which is
  // created if need be; throws std::filesystem errors.
  void move_files(const std::filesystem::path& subfolder, const std::filesystem::path& target);

 private:
  std::filesystem::path folder_;
  std::future<Outcome> drawing_;
  std::optional<Outcome> outcome_;
};

}  // namespace zuna::exporter
