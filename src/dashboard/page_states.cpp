/*
 * Orders page states by last use in a list, with a map from id to list iterator that stays valid
 * when entries move; state_of() relies on with() holding the lock.
 */
#include "dashboard/page_states.hpp"

namespace zuna::dashboard {

PageState& PageStates::state_of(const std::string& page_id) {
  if (const auto found = index_.find(page_id); found != index_.end()) {
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->second;
  }
  entries_.emplace_front(page_id, PageState{});
  index_.emplace(page_id, entries_.begin());
  // A capacity of 0 means no limit; otherwise the new entry, being at the front, survives.
  while (entries_.size() > capacity_ && capacity_ > 0) {
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
  return entries_.front().second;
}

void PageStates::drop(const std::string& page_id) {
  const std::lock_guard lock(mutex_);
  const auto found = index_.find(page_id);
  if (found == index_.end()) return;
  entries_.erase(found->second);
  index_.erase(found);
}

}  // namespace zuna::dashboard
