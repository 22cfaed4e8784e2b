#include "runtime/worker_process.hpp"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <iostream>

#include "core/error.hpp"

namespace zuna::runtime {
namespace {

// A worker whose parent is gone (killed, crashed) has nobody left to answer, so it is ended as
// the parent ends it at close; SQLite undoes a transaction it had not committed. The signal
// comes when the thread that started the worker ends, which is the main thread everywhere.
void end_with_parent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(0);  // gone before the request was made
}

}  // namespace

WorkerProcess::WorkerProcess(const std::function<void()>& body) {
  // Output still buffered would be written twice, once by each process.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw Error(std::string("starting a worker process: ") + std::strerror(errno));
  if (pid_ > 0) return;
  end_with_parent(parent);
  int status = 0;
  try {
    body();
  } catch (const std::exception& e) {
    std::cerr << "worker: " << e.what() << std::endl;
    status = 1;
  }
  std::cout.flush();
  std::cerr.flush();
  ::_exit(status);
}

WorkerProcess::~WorkerProcess() { terminate_and_join(); }

void WorkerProcess::terminate_and_join() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  join();
}

void WorkerProcess::join() {
  if (pid_ <= 0) return;
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace zuna::runtime
