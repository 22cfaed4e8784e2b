#pragma once

#include <filesystem>

#include "core/app_paths.hpp"
#include "core/language_dictionary.hpp"
#include "core/message_channel.hpp"
#include "dashboard/dash_app.hpp"
#include "dashboard/dash_server.hpp"
#include "runtime/user_database.hpp"

namespace zuna::runtime {

// The dashboard of the user's database, for the process locale (set it first), served over
// HTTP on the loopback interface. The channel carries the update hand-shake with the interface.
class DashboardHost {
 public:
  DashboardHost(core::MessageChannel& channel, const core::AppPaths& paths, const std::filesystem::path& suppldata,
                core::DictSection texts);

  // Throws std::runtime_error when the port cannot be bound; 0 takes any free port.
  void bind(int port) { server_.bind(port); }
  int port() const { return server_.port(); }
  // Serves until stop().
  void serve() { server_.listen(); }
  void stop() { server_.stop(); }

 private:
  UserDatabase database_;
  dashboard::DashApp app_;
  dashboard::DashServer server_;
};

}  // namespace zuna::runtime
