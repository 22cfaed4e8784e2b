/*
 * Finds, in one pass over a text, the earliest-ranked of many keys that occur anywhere in it. The
 * constructor fixes the ranks as positions in entries_, then builds the automaton whose states
 * store them. find_first only walks that automaton, at most one step per byte however many keys
 * there are.
 */
#include "classify/search_table.hpp"

#include <algorithm>
#include <queue>
#include <unordered_map>

namespace zuna::classify {

SearchTable::SearchTable(const std::vector<Entry>& keys_in_rule_order) {
  std::unordered_map<std::string, std::size_t> position_of_key;
  for (const auto& [key, category] : keys_in_rule_order) {
    // A repeated key keeps its first position but takes its last category: a=X, b=Y, a=Z becomes
    // a=Z, b=Y.
    const auto [found, inserted] = position_of_key.try_emplace(key, entries_.size());
    if (inserted) entries_.push_back({key, category});
    else entries_[found->second].category = category;
  }
  build_automaton();
}

// Aho-Corasick with full transitions: each state knows the earliest entry among all keys that
// end there, its own and those of its suffixes.
void SearchTable::build_automaton() {
  next_.assign(1, {});
  next_[0].fill(-1);
  earliest_match_.assign(1, NONE);
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    std::int32_t state = 0;
    for (unsigned char byte : entries_[index].key) {
      if (next_[state][byte] < 0) {
        next_[state][byte] = static_cast<std::int32_t>(next_.size());
        next_.emplace_back().fill(-1);
        earliest_match_.push_back(NONE);
      }
      state = next_[state][byte];
    }
    earliest_match_[state] = std::min(earliest_match_[state], static_cast<std::int32_t>(index));
  }

  std::vector<std::int32_t> fail(next_.size(), 0);
  std::queue<std::int32_t> pending;
  for (auto& target : next_[0]) {
    if (target < 0) target = 0;
    else pending.push(target);
  }
  while (!pending.empty()) {
    const std::int32_t state = pending.front();
    pending.pop();
    // Breadth-first order makes the shorter suffix state final before it is read here. With keys
    // bc (0) and abcd (1), the state for abc inherits 0 from bc.
    earliest_match_[state] = std::min(earliest_match_[state], earliest_match_[fail[state]]);
    for (int byte = 0; byte < 256; ++byte) {
      std::int32_t& target = next_[state][byte];
      if (target < 0) {
        target = next_[fail[state]][byte];
      } else {
        fail[target] = next_[fail[state]][byte];
        pending.push(target);
      }
    }
  }
}

const SearchTable::Entry* SearchTable::find_first(std::string_view text) const {
  if (entries_.empty()) return nullptr;
  std::int32_t best = earliest_match_[0];  // the empty key, if there is one
  std::int32_t state = 0;
  for (unsigned char byte : text) {
    // No position ranks before 0, so the rest of the text cannot change the result.
    if (best == 0) break;
    state = next_[state][byte];
    best = std::min(best, earliest_match_[state]);
  }
  return best == NONE ? nullptr : &entries_[static_cast<std::size_t>(best)];
}

}  // namespace zuna::classify
