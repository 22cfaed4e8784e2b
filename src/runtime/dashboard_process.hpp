#pragma once

#include <optional>
#include <string>

#include "core/app_paths.hpp"
#include "core/cross_process_event.hpp"
#include "core/message_channel.hpp"

namespace zuna::runtime {

// The dashboard worker: waits for "dashboard_start", acts on the first one only, and from then
// on serves the dashboard, which uses the channel for its update hand-shake, until shutdown.
class DashBoardProcess {
 public:
  DashBoardProcess(core::CrossProcessEvent& shutdown, core::MessageChannel channel, core::AppPaths paths,
                   int port = 4242);

  void run() { queue_waiting(); }
  void queue_waiting();
  // The folder, locale and texts of the start request, once it has come.
  const std::optional<core::Message>& start_request() const { return start_request_; }

 private:
  void start_server(const core::Message& request);

  core::CrossProcessEvent& shutdown_;
  core::MessageChannel channel_;
  core::AppPaths paths_;
  int port_;
  std::optional<core::Message> start_request_;
};

}  // namespace zuna::runtime
