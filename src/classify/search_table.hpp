#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuna::classify {

// Search keys in rule order, each with its category. A key given again keeps the place of its
// first occurrence and takes the later category. find_first() answers "which key, earliest in
// order, occurs anywhere in this text" in one pass over the text, however many keys there are.
class SearchTable {
 public:
  struct Entry {
    std::string key;
    std::string category;
  };

  SearchTable() = default;
  explicit SearchTable(const std::vector<Entry>& keys_in_rule_order);

  // The earliest entry whose key occurs in the text (an empty key occurs in every text).
  const Entry* find_first(std::string_view text) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  static constexpr std::int32_t NONE = INT32_MAX;
  void build_automaton();

  std::vector<Entry> entries_;
  // A byte automaton over all keys.
  std::vector<std::array<std::int32_t, 256>> next_;
  std::vector<std::int32_t> earliest_match_;  // smallest entry index ending in each state
};

}  // namespace zuna::classify
