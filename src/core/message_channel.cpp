/*
 * Carries JSON messages over a Unix stream socket pair, each as a four-byte length followed by
 * that many bytes of text. send builds the whole frame and loops until the kernel has taken it;
 * receive waits for the first byte, then fetches length and body through read_exactly, which
 * blocks regardless of the timeout. The descriptor is the only state, -1 marking an end that is
 * closed or moved from.
 */
#include "core/message_channel.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zuna::core {
namespace {

constexpr std::size_t LENGTH_BYTES = 4;
// Messages carry keys, file lists and dictionary sections, never bookings.
constexpr std::uint32_t MAX_MESSAGE_BYTES = 64u << 20;

// Reads errno, so call it directly after the failed call, before anything else can change the
// value.
std::string system_error(const char* doing) { return std::string(doing) + ": " + std::strerror(errno); }

}  // namespace

std::pair<MessageChannel, MessageChannel> MessageChannel::create_pair() {
  std::array<int, 2> fds{};
  // SOCK_CLOEXEC closes both descriptors on exec, so a program started that way holds an end only
  // if it is handed over on purpose. A stray copy would keep the peer from ever seeing the end of
  // the stream.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds.data()) != 0)
    throw Error(system_error("creating a message channel"));
  return {MessageChannel(fds[0]), MessageChannel(fds[1])};
}

MessageChannel::MessageChannel(MessageChannel&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

MessageChannel& MessageChannel::operator=(MessageChannel&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

MessageChannel::~MessageChannel() { close(); }

void MessageChannel::close() {
  if (fd_ >= 0) ::close(fd_);
  // The reset makes a second close harmless: the destructor would otherwise close a number the
  // system may have given out again.
  fd_ = -1;
}

void MessageChannel::send(const Message& message) {
  // Text that is not valid UTF-8 makes dump throw the JSON library's own exception, before any
  // byte is sent.
  const std::string body = nlohmann::json{{"key", message.key}, {"payload", message.payload}}.dump();
  if (body.size() > MAX_MESSAGE_BYTES) throw Error("a message of " + std::to_string(body.size()) + " bytes is too long");
  const auto length = static_cast<std::uint32_t>(body.size());
  std::string frame(LENGTH_BYTES, '\0');
  // Lowest byte first, whatever the machine's byte order: 300 is 0x012c and goes out as 2c 01 00
  // 00.
  for (std::size_t i = 0; i < LENGTH_BYTES; ++i) frame[i] = static_cast<char>((length >> (8 * i)) & 0xff);
  frame += body;
  for (std::size_t sent = 0; sent < frame.size();) {
    // Without MSG_NOSIGNAL, writing to a vanished peer would raise SIGPIPE, which ends the process
    // by default, instead of returning EPIPE.
    const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) throw ChannelClosed("the other process has gone");
    if (n < 0) throw Error(system_error("sending a message"));
    sent += static_cast<std::size_t>(n);
  }
}

bool MessageChannel::wait_readable(std::chrono::milliseconds timeout) const {
  pollfd ready{fd_, POLLIN, 0};
  const int polled = ::poll(&ready, 1, static_cast<int>(timeout.count()));
  // A signal counts as a timeout, so receive may return nothing before the time is up.
  if (polled < 0 && errno == EINTR) return false;
  if (polled < 0) throw Error(system_error("waiting for a message"));
  return polled > 0;
}

std::optional<Message> MessageChannel::receive(std::chrono::milliseconds timeout) {
  if (!wait_readable(timeout)) return std::nullopt;
  std::array<char, LENGTH_BYTES> prefix{};
  read_exactly(prefix.data(), prefix.size());
  std::uint32_t length = 0;
  // The step through unsigned char matters where char is signed: a byte such as 0xc8 would
  // otherwise extend its sign and set all higher bits.
  for (std::size_t i = 0; i < LENGTH_BYTES; ++i) length |= static_cast<std::uint32_t>(static_cast<unsigned char>(prefix[i])) << (8 * i);
  if (length > MAX_MESSAGE_BYTES) throw Error("a message announced " + std::to_string(length) + " bytes");
  std::string body(length, '\0');
  read_exactly(body.data(), body.size());
  // The body is off the socket by now, so a parse error or an absent key, thrown as the JSON
  // library's exception, leaves the stream at the start of the next message.
  auto document = nlohmann::json::parse(body);
  return Message{document.at("key").get<std::string>(), std::move(document.at("payload"))};
}

bool MessageChannel::peer_closed() const {
  char byte = 0;
  // MSG_PEEK leaves the byte for receive. Waiting data gives 1 and an idle open channel gives -1
  // with EAGAIN, so both count as not closed.
  const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno == ECONNRESET);
}

// A message is written whole, so once its first byte is there the rest follows.
void MessageChannel::read_exactly(char* data, std::size_t size) {
  for (std::size_t got = 0; got < size;) {
    const ssize_t n = ::recv(fd_, data + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && errno == ECONNRESET)) throw ChannelClosed("the other process has gone");
    if (n < 0) throw Error(system_error("receiving a message"));
    got += static_cast<std::size_t>(n);
  }
}

}  // namespace zuna::core
