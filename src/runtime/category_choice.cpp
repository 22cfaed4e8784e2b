/*
 * Groups the stored category rules for the drop-downs and answers look-ups in both directions.
 * Linear searches over a vector keep the order of first appearance, which a sorted map would lose.
 */
#include "runtime/category_choice.hpp"

#include <algorithm>

#include "storage/database.hpp"

namespace zuna::runtime {

CategoryChoice CategoryChoice::load(storage::Connection& conn, std::string_view language) {
  CategoryChoice choice;
  for (const auto& rule : storage::get_categories(conn, language)) {
    // A rule lacking either name adds nothing, so a main category without categories does not
    // appear.
    if (!rule.main_category || !rule.category) continue;
    choice.add(*rule.main_category, *rule.category);
  }
  return choice;
}

void CategoryChoice::add(const std::string& main_category, const std::string& category) {
  auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.first == main_category; });
  // Insertion may move the groups, so the iterator is replaced by the one insert returns. Adding
  // (Living, Rent), (Car, Fuel), (Living, Rent) leaves two groups with one category each.
  if (group == groups_.end()) group = groups_.insert(groups_.end(), {main_category, {}});
  auto& categories = group->second;
  if (std::find(categories.begin(), categories.end(), category) == categories.end()) categories.push_back(category);
}

std::vector<std::string> CategoryChoice::all_categories() const {
  std::vector<std::string> all;
  // A category listed under two main categories appears twice here.
  for (const auto& [main_category, categories] : groups_) all.insert(all.end(), categories.begin(), categories.end());
  return all;
}

std::vector<std::string> CategoryChoice::categories_of(std::string_view main_category) const {
  for (const auto& [name, categories] : groups_)
    if (name == main_category) return categories;
  return {};
}

std::optional<std::string> CategoryChoice::main_category_of(std::string_view category) const {
  for (const auto& [name, categories] : groups_)
    if (std::find(categories.begin(), categories.end(), category) != categories.end()) return name;
  return std::nullopt;
}

}  // namespace zuna::runtime
