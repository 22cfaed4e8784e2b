#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/error.hpp"

namespace zuna::core {

// One message between the interface and a worker: a key and a payload of plain values.
struct Message {
  std::string key;
  nlohmann::json payload;
};

// The other end of the channel has gone: its process ended or closed it.
class ChannelClosed : public Error {
 public:
  using Error::Error;
};

// One end of a two-way channel between two processes: a socket pair carrying one
// length-prefixed JSON document per message. Each end reads only what the other end sent, so
// no side ever takes its own message. Made before the worker process is started; each process
// keeps its own end and closes the other.
class MessageChannel {
 public:
  static std::pair<MessageChannel, MessageChannel> create_pair();

  MessageChannel(MessageChannel&& other) noexcept;
  MessageChannel& operator=(MessageChannel&& other) noexcept;
  MessageChannel(const MessageChannel&) = delete;
  MessageChannel& operator=(const MessageChannel&) = delete;
  ~MessageChannel();

  // Throws ChannelClosed when the other end is gone.
  void send(const Message& message);
  // The next message, or nothing when none arrived within the timeout (zero: do not wait).
  // Throws ChannelClosed when the other end is gone and nothing is left to read.
  std::optional<Message> receive(std::chrono::milliseconds timeout);

  // True as soon as something can be read (a message, or the other end's going), false when the
  // timeout passed first.
  bool wait_readable(std::chrono::milliseconds timeout) const;

  // True once the other end is gone and nothing is left to read; never waits.
  bool peer_closed() const;

  void close();

 private:
  explicit MessageChannel(int fd) : fd_(fd) {}
  void read_exactly(char* data, std::size_t size);

  int fd_ = -1;
};

}  // namespace zuna::core
