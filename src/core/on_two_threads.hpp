#pragma once

#include <future>
#include <system_error>

namespace zuna::core {

// Runs job(0) on a second thread and job(1) on this one: training and matching have to be quick
// on a two-core machine. The work is split the same way whatever the machine, so results do not
// vary; without a thread to be had, both halves run here.
template <typename Job>
void on_two_threads(Job&& job) {
  std::future<void> other;
  try {
    other = std::async(std::launch::async, [&job] { job(0); });
  } catch (const std::system_error&) {
    job(0);
  }
  job(1);  // should this throw, the future's destructor still waits for the other half
  if (other.valid()) other.get();
}

}  // namespace zuna::core
