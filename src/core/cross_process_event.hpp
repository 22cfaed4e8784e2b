#pragma once

#include <atomic>

namespace zuna::core {

// A flag that processes started after its creation share: a page of shared memory. Made
// before the workers are started, it is the same flag in every process.
class CrossProcessEvent {
 public:
  CrossProcessEvent();
  ~CrossProcessEvent();
  CrossProcessEvent(const CrossProcessEvent&) = delete;
  CrossProcessEvent& operator=(const CrossProcessEvent&) = delete;

  void set();
  void clear();
  bool is_set() const;

 private:
  std::atomic<int>* flag_;
};

}  // namespace zuna::core
