#include "runtime/dashboard_process.hpp"

#include <iostream>
#include <thread>

namespace zuna::runtime {

using namespace std::chrono_literals;

DashBoardProcess::DashBoardProcess(core::CrossProcessEvent& shutdown, core::MessageChannel channel)
    : shutdown_(shutdown), channel_(std::move(channel)) {}

void DashBoardProcess::queue_waiting() {
  while (!shutdown_.is_set()) {
    if (start_request_) {
      // Serving: the dashboard reads the channel itself.
      std::this_thread::sleep_for(150ms);
      continue;
    }
    try {
      const auto message = channel_.receive(150ms);
      if (message && message->key == "dashboard_start") start_server(*message);
    } catch (const core::ChannelClosed&) {
      break;
    } catch (const std::exception& e) {
      std::cerr << "dashboard worker: " << e.what() << std::endl;
    }
  }
}

void DashBoardProcess::start_server(const core::Message& request) {
  start_request_ = request;
  std::cerr << "dashboard worker: the dashboard is not available yet" << std::endl;
}

}  // namespace zuna::runtime
