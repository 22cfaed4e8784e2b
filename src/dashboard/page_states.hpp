#pragma once

#include <array>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include "core/transaction_table.hpp"

namespace zuna::dashboard {

// The bookings of the last chart area of a position: a date range of a dataset, which stays
// alive as long as a subset refers to it, also across a reload.
struct Subset {
  std::shared_ptr<const core::TransactionTable> dataset;
  std::span<const core::Booking> bookings;
};

// What one page (browser tab) keeps on the server: the subsets behind its click handlers, one
// per chart position, and its own update hand-shake.
struct PageState {
  std::array<Subset, 3> data_subsets;
  bool update_started = false;
  long clicknum_update_start = 0;
};

// The state of every page, by page id. A page that never said goodbye (a crashed tab) is
// forgotten once `capacity` pages are newer, so memory stays bounded. Thread-safe.
class PageStates {
 public:
  explicit PageStates(std::size_t capacity) : capacity_(capacity) {}

  // Runs `use` on the page's state under the lock and returns its result; an unknown page
  // starts from a fresh state.
  template <class Use>
  auto with(const std::string& page_id, Use&& use) {
    const std::lock_guard lock(mutex_);
    return std::forward<Use>(use)(state_of(page_id));
  }

  void drop(const std::string& page_id);

 private:
  using Entries = std::list<std::pair<std::string, PageState>>;

  PageState& state_of(const std::string& page_id);

  std::size_t capacity_;
  std::mutex mutex_;
  Entries entries_;  // most recently used first
  std::map<std::string, Entries::iterator, std::less<>> index_;
};

}  // namespace zuna::dashboard
