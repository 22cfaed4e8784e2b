/*
 * Serves the dashboard page on a local port for as long as the host runs. The command starts a
 * session, binds the port, prints the address and then blocks in serve(), while a second thread
 * answers the page's update requests over a message channel. The order matters: the address can be
 * printed once the port is bound, and the answering thread must run before serving begins.
 */
#include <charconv>
#include <ostream>
#include <thread>

#include "core/language_dictionary.hpp"
#include "core/message_channel.hpp"
#include "runtime/cli_command.hpp"
#include "runtime/cli_session.hpp"
#include "runtime/cli_usage_error.hpp"
#include "runtime/dashboard_host.hpp"

namespace zuna::runtime {
namespace {

// The default stays unless --port is given. The whole value must be a number: "80x" stops before
// its end and is refused, as are an empty value, "-1" and "70000".
int parse_port(const std::vector<std::string>& args) {
  int port = 4242;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--port") throw UsageError("unexpected argument " + args[i]);
    const std::string value = take_value(args, i);
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (error != std::errc{} || end != value.data() + value.size() || port < 0 || port > 65535)
      throw UsageError("--port takes a number from 0 to 65535");
  }
  return port;
}

// Without a window nobody else changes the data while the page is open, so every update
// request of the page is granted at once.
void grant_update_requests(core::MessageChannel& interface_end, const std::stop_token& stop) {
  using namespace std::chrono_literals;
  // The timeout lets the loop look at the stop token again when no message arrives, so the thread
  // can end.
  while (!stop.stop_requested()) {
    const auto message = interface_end.receive(150ms);
    if (message && message->key.find("updaterequest") != std::string::npos)
      interface_end.send({"dashboard_getupdate", ""});
  }
}

int command_dashboard(const CliInvocation& inv, std::ostream& out) {
  const int port = parse_port(inv.command_args);
  const auto session = CliSession::start(inv);
  const core::LanguageDictionary dictionary;
  const auto& texts = core::section(dictionary.language(session.state.lang_choice), "Zunadash_vars");
  auto [interface_end, dashboard_end] = core::MessageChannel::create_pair();
  DashboardHost host(dashboard_end, session.state.paths, session.state.paths.suppldata, texts);
  host.bind(port);
  // port() is asked after binding, because with --port 0 the system picks the number then.
  // std::endl flushes, so a program reading the output through a pipe gets the address before
  // serve() blocks.
  out << "dashboard\thttp://127.0.0.1:" << host.port() << std::endl;
  // Declared last and so destroyed first: the jthread requests the stop and joins while the
  // channel it uses still exists.
  const std::jthread updates([&](std::stop_token stop) { grant_update_requests(interface_end, stop); });
  host.serve();
  return 0;
}

}  // namespace

std::vector<CliCommand> dashboard_commands() {
  return {{"dashboard",
           {{"dashboard [--port N]",
             "serve the dashboard on http://127.0.0.1:N (default 4242; 0 takes a\nfree port) until interrupted; "
             "prints its address"}},
           "Prints \"dashboard\", a tab and the address once it listens. Only the loopback interface is\n"
           "bound; requests naming another host are refused. The page's update button reloads the data.",
           command_dashboard}};
}

}  // namespace zuna::runtime
