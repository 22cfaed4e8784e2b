#pragma once

#include <string>

namespace zuna::exporter {

// What a stage reports: nothing when it succeeded, else the GUI_Windows_vars key of the reply
// ("prgrsswin_dataxprt_err7", "prgrsswin_datavis_err8", "prgrsswin_datavis_err9") and why.
struct StageResult {
  std::string failure_key;
  std::string reason;

  bool succeeded() const { return failure_key.empty(); }
};

}  // namespace zuna::exporter
