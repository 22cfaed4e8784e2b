/*
 * Waits for the start request, then turns the same thread into the dashboard's server until
 * shutdown. The loop and start_server share start_request_: once it is set, the loop reads the
 * channel no more and leaves it to the dashboard.
 */
#include "runtime/dashboard_process.hpp"

#include <iostream>
#include <thread>

#include "core/dictionary_json.hpp"
#include "core/locale_settings.hpp"
#include "runtime/dashboard_host.hpp"

namespace zuna::runtime {

using namespace std::chrono_literals;

DashBoardProcess::DashBoardProcess(core::CrossProcessEvent& shutdown, core::MessageChannel channel,
                                   core::AppPaths paths, int port)
    : shutdown_(shutdown), channel_(std::move(channel)), paths_(std::move(paths)), port_(port) {}

void DashBoardProcess::queue_waiting() {
  while (!shutdown_.is_set()) {
    if (start_request_) {
      // The dashboard could not start: nothing more to do until the program ends.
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
  // Stored before anything can throw, so a failed start is reported once and not tried again.
  start_request_ = request;
  const std::filesystem::path suppldata = request.payload.at(0).get<std::string>();
  // Must precede the host, whose constructor takes its formats from the process locale.
  core::set_process_locale(request.payload.at(1).get<std::string>());
  DashboardHost host(channel_, paths_, suppldata, core::section_from_json(request.payload.at(2)));
  host.bind(port_);
  // serve() blocks this thread, so a second one watches for shutdown. Declared after the host, it
  // is stopped and joined before the host is destroyed, also when serve() throws.
  std::jthread watch_shutdown([&](std::stop_token stop) {
    while (!stop.stop_requested() && !shutdown_.is_set()) std::this_thread::sleep_for(150ms);
    host.stop();
  });
  host.serve();
}

}  // namespace zuna::runtime
