#pragma once

#include <optional>
#include <string>

#include "core/cross_process_event.hpp"
#include "core/message_channel.hpp"

namespace zuna::runtime {

// The interface's side of the data channel, without a window: it reads only while the worker
// has set maindataread, takes one reply, clears the event, and acknowledges
// "machinemodel_updated" at once. "export_start" is acknowledged by the caller once the user
// has seen it.
class DataChannelDriver {
 public:
  DataChannelDriver(core::CrossProcessEvent& maindataread, core::MessageChannel& channel);

  void send(const std::string& key, nlohmann::json payload);

  // One idle call: the reply that waits, if any. Throws core::ChannelClosed when the worker has
  // gone, so that nobody waits for it forever.
  std::optional<core::Message> poll();

  void acknowledge();

  // Polls until a reply whose key contains `part` arrives; "export_start" is acknowledged on
  // the way, as a user without a window cannot confirm it. Throws DataWorkerError when the
  // worker reports that it cannot start, core::ChannelClosed when it has gone.
  core::Message wait_for(std::string_view part);

 private:
  core::CrossProcessEvent& maindataread_;
  core::MessageChannel& channel_;
};

}  // namespace zuna::runtime
