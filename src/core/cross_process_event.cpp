/*
 * Keeps an atomic flag in an anonymous shared mapping, which forked children inherit, so that a
 * set() or clear() in one process shows in the others.
 */
#include "core/cross_process_event.hpp"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "core/error.hpp"

namespace zuna::core {

static_assert(std::atomic<int>::is_always_lock_free, "a shared flag must not need a lock");

CrossProcessEvent::CrossProcessEvent() {
  void* page = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) throw Error(std::string("creating an event: ") + std::strerror(errno));
  flag_ = new (page) std::atomic<int>(0);
}

// Unmaps the page in the calling process; other processes keep their own mapping.
CrossProcessEvent::~CrossProcessEvent() { ::munmap(flag_, sizeof(std::atomic<int>)); }

void CrossProcessEvent::set() { flag_->store(1); }
void CrossProcessEvent::clear() { flag_->store(0); }
bool CrossProcessEvent::is_set() const { return flag_->load() != 0; }

}  // namespace zuna::core
