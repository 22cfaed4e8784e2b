#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace zuna::test {

// Notices whoever opens a named pipe for reading while it lives, and lets that reader go at
// once (it sees an empty file) instead of waiting for a writer that never comes.
class PipeWatcher {
 public:
  explicit PipeWatcher(std::filesystem::path pipe)
      : pipe_(std::move(pipe)), thread_([this] {
          while (!done_) {
            // Opening for writing without blocking succeeds only while someone reads.
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
              opened_ = true;
              ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  PipeWatcher(const PipeWatcher&) = delete;
  PipeWatcher& operator=(const PipeWatcher&) = delete;
  ~PipeWatcher() {
    done_ = true;
    thread_.join();
  }

  bool opened_for_reading() const { return opened_; }

 private:
  std::filesystem::path pipe_;
  std::atomic<bool> done_ = false;
  std::atomic<bool> opened_ = false;
  std::thread thread_;
};

}  // namespace zuna::test
