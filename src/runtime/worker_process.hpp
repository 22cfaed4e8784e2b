#pragma once

#include <sys/types.h>

#include <functional>

namespace zuna::runtime {

// A worker started as a child process of the caller. The child runs only `body` and exits
// with it: it never comes back into the caller's code, so it never loads the interface.
class WorkerProcess {
 public:
  explicit WorkerProcess(const std::function<void()>& body);
  ~WorkerProcess();
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;

  // Asks the worker to end at once and waits until it has.
  void terminate_and_join();
  // Waits until the worker has left by itself.
  void join();

 private:
  pid_t pid_ = -1;
};

}  // namespace zuna::runtime
