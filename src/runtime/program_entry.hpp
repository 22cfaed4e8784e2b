#pragma once

#include <functional>

#include "core/app_paths.hpp"
#include "core/cross_process_event.hpp"
#include "core/message_channel.hpp"

namespace zuna::runtime {

// What the interface gets from the entry: the interface's ends of both channels and the two
// events it shares with the workers.
struct InterfaceEnds {
  core::CrossProcessEvent& shutdown_event;
  core::CrossProcessEvent& maindataread_event;
  core::MessageChannel& data_process_queue;
  core::MessageChannel& dash_queue;
};

// The program's three processes. Both workers are started before the interface runs, so they
// never load the interface toolkit; when the interface returns, the data worker and then the
// dashboard worker are terminated and joined.
class ProgramEntry {
 public:
  explicit ProgramEntry(core::AppPaths paths, int dashboard_port = 4242);

  // Runs `interface` in this process between the start and the end of the workers and returns
  // its exit status.
  int run(const std::function<int(InterfaceEnds)>& interface);

 private:
  core::AppPaths paths_;
  int dashboard_port_;
};

}  // namespace zuna::runtime
