/*
 * Starts a real dashboard worker and checks that the parent notices its end, whether it was asked
 * to leave or was killed. The driver watches the parent's end of the channel, and a closed channel
 * reaches it as ChannelClosed.
 */
#include "runtime/worker_process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "core/cross_process_event.hpp"
#include "core/message_channel.hpp"
#include "runtime/dashboard_process.hpp"
#include "runtime/data_channel_driver.hpp"

namespace zuna::runtime {
namespace {

using namespace std::chrono_literals;

// A dashboard worker in its own process, as the program starts it.
struct DashboardWorker {
  core::CrossProcessEvent shutdown;
  std::pair<core::MessageChannel, core::MessageChannel> ends = core::MessageChannel::create_pair();
  // Declared last and so destroyed first, while the event and the channel ends still exist.
  std::unique_ptr<WorkerProcess> process;

  DashboardWorker() {
    // Each side closes the end it does not use. If the parent kept the second one open, the
    // worker's death would not close the channel.
    process = std::make_unique<WorkerProcess>([this] {
      ends.first.close();
      DashBoardProcess(shutdown, std::move(ends.second), core::AppPaths{}).run();
    });
    ends.second.close();
  }
};

TEST(WorkerProcess, AWaitingWorkerLeavesSoonAfterShutdownAndItsEndIsSeen) {
  DashboardWorker worker;
  core::CrossProcessEvent maindataread;
  DataChannelDriver driver(maindataread, worker.ends.first);
  EXPECT_FALSE(driver.poll());

  const auto asked = std::chrono::steady_clock::now();
  worker.shutdown.set();
  worker.process->join();
  // An upper bound with room for a loaded machine, not a measurement.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
  EXPECT_THROW(driver.poll(), core::ChannelClosed);
}

TEST(WorkerProcess, AKilledWorkerIsNoticedInsteadOfWaitedFor) {
  DashboardWorker worker;
  core::CrossProcessEvent maindataread;
  DataChannelDriver driver(maindataread, worker.ends.first);
  // No shutdown is set here, so wait_for would block for good if it missed the closed channel.
  worker.process->terminate_and_join();
  EXPECT_THROW(driver.wait_for("rawimport_end"), core::ChannelClosed);
}

}  // namespace
}  // namespace zuna::runtime
