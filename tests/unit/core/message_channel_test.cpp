/*
 * Exercises two connected channel ends that carry a key with a JSON payload, and a flag shared
 * between processes. A receive that times out gives an empty optional, while a closed other end
 * raises ChannelClosed once the waiting messages are read.
 */
#include "core/message_channel.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/cross_process_event.hpp"

namespace zuna::core {
namespace {

using namespace std::chrono_literals;

TEST(MessageChannel, EachEndReadsOnlyWhatTheOtherSent) {
  auto [interface, worker] = MessageChannel::create_pair();
  interface.send({"rawimport_start", {nlohmann::json::array({{"Umsätze", "/tmp/u.csv", "csv_rawdata"}}), "raw_data"}});
  interface.send({"job_completed", ""});
  // The sender finds nothing of its own.
  EXPECT_FALSE(interface.receive(0ms));

  const auto first = worker.receive(100ms);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->key, "rawimport_start");
  // The indexes select the file list, its first file and that file's name.
  EXPECT_EQ(first->payload[0][0][0], "Umsätze");
  EXPECT_EQ(worker.receive(100ms)->key, "job_completed");
  EXPECT_FALSE(worker.receive(10ms));

  worker.send({"rawimport_end", {nlohmann::json::object(), "raw_data"}});
  EXPECT_EQ(interface.receive(100ms)->key, "rawimport_end");
}

TEST(MessageChannel, AGoneEndIsReportedNotWaitedFor) {
  auto [interface, worker] = MessageChannel::create_pair();
  worker.send({"machinemodel_started", ""});
  EXPECT_FALSE(interface.peer_closed());
  worker.close();
  // What was sent before is still read; then the end is reported.
  EXPECT_FALSE(interface.peer_closed());
  EXPECT_EQ(interface.receive(100ms)->key, "machinemodel_started");
  EXPECT_TRUE(interface.peer_closed());
  EXPECT_THROW(interface.receive(100ms), ChannelClosed);
  EXPECT_THROW(interface.send({"job_completed", ""}), ChannelClosed);
}

TEST(CrossProcessEvent, AChildProcessSeesAndSetsTheSameFlag) {
  // Created before the fork, so that parent and child work on the same flag.
  CrossProcessEvent event;
  auto [parent, child] = MessageChannel::create_pair();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Wait until the parent has set the flag, then clear it and tell the parent.
    while (!event.is_set()) usleep(1000);
    event.clear();
    child.send({"cleared", ""});
    // Skips the exit handlers and test reporting the child inherited from the parent.
    _exit(0);
  }
  event.set();
  // Waiting for the message orders the two processes: the child clears the flag before it sends.
  EXPECT_EQ(parent.receive(5000ms)->key, "cleared");
  EXPECT_FALSE(event.is_set());
  waitpid(pid, nullptr, 0);
}

}  // namespace
}  // namespace zuna::core
