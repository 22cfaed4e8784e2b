#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/unique_fd.hpp"

namespace zuna::dashboard {

// One client connection of the request gate: reads one request, head and body, within a
// deadline, checks its head (RequestHead), passes it to the server behind the gate and
// copies the answer back. A refused request gets its status and a short text; a client too
// slow, or a stop of the gate, ends the connection without an answer.
class GatedConnection {
 public:
  // A client that takes no byte of the answer for this long is given up.
  static constexpr std::chrono::seconds SEND_STALL{30};

  // `stop_event` turns readable when the gate stops.
  GatedConnection(core::UniqueFd client, const std::filesystem::path& server_socket, int stop_event,
                  std::chrono::milliseconds request_deadline);

  void run();

 private:
  using Clock = std::chrono::steady_clock;
  enum class Wait { Ready, TimedOut, Stopped };

  // The request as it goes on to the server; nothing when refused or abandoned.
  std::optional<std::string> read_request();
  core::UniqueFd connect_to_server() const;
  void refuse(int status, const std::string& reason);
  bool send_all(int fd, std::string_view data);
  void relay_answer(int server);
  // Lets the client read all of the answer before the socket goes: closing with unread bytes
  // would reset the connection and could lose the answer's end.
  void close_gently();
  Wait wait_for(int fd, short events, std::optional<Clock::time_point> deadline) const;

  core::UniqueFd client_;
  const std::filesystem::path& server_socket_;
  int stop_event_;
  std::chrono::milliseconds request_deadline_;
};

}  // namespace zuna::dashboard
