/*
 * Takes the worker's replies one at a time, with the event telling when one is due. wait_for is
 * built on poll, so it shares its acknowledgements and its check for a worker that has gone.
 */
#include "runtime/data_channel_driver.hpp"

#include <thread>

#include "runtime/data_worker_error.hpp"

namespace zuna::runtime {

using namespace std::chrono_literals;

DataChannelDriver::DataChannelDriver(core::CrossProcessEvent& maindataread, core::MessageChannel& channel)
    : maindataread_(maindataread), channel_(channel) {}

void DataChannelDriver::send(const std::string& key, nlohmann::json payload) { channel_.send({key, std::move(payload)}); }

std::optional<core::Message> DataChannelDriver::poll() {
  if (!maindataread_.is_set()) {
    if (channel_.peer_closed()) throw core::ChannelClosed("the data worker has ended unexpectedly");
    return std::nullopt;
  }
  auto message = channel_.receive(0ms);
  if (!message) return std::nullopt;  // set, but not yet arrived: the next call takes it
  // The worker reads no request while the event is set, so clearing it lets the worker go on to
  // the acknowledgement. "machinemodel_updated" is acknowledged here, "machinemodel_started" is
  // not.
  maindataread_.clear();
  if (message->key.find("machinemodel") != std::string::npos && message->key.find("started") == std::string::npos)
    acknowledge();
  return message;
}

void DataChannelDriver::acknowledge() { send("job_completed", ""); }

core::Message DataChannelDriver::wait_for(std::string_view part) {
  for (;;) {
    if (auto message = poll()) {
      if (message->key == "dataworker_error") throw DataWorkerError(message->payload.at(0).get<std::string>());
      // Tested before the acknowledgement below, so a caller that waits for "export_start" gets it
      // unacknowledged. Any part of the key matches: "export_succ" is also found in
      // "evalnoexport_succ". Replies that do not match are dropped.
      if (message->key.find(part) != std::string::npos) return *message;
      if (message->key == "export_start") acknowledge();
      continue;
    }
    // Wakes as soon as the worker's message arrives; its flag is raised right after it.
    if (channel_.wait_readable(5ms)) std::this_thread::yield();
  }
}

}  // namespace zuna::runtime
