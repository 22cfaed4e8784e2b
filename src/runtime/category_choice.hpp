#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/connection.hpp"

namespace zuna::runtime {

// The main categories of the user's rules in order of first appearance, each with its distinct
// categories in order of first appearance; what the category drop-downs offer.
class CategoryChoice {
 public:
  using Group = std::pair<std::string, std::vector<std::string>>;

  static CategoryChoice load(storage::Connection& conn, std::string_view language);

  const std::vector<Group>& groups() const { return groups_; }
  // Every category of every main category, in group order.
  std::vector<std::string> all_categories() const;
  std::vector<std::string> categories_of(std::string_view main_category) const;
  // The first main category whose list holds the category.
  std::optional<std::string> main_category_of(std::string_view category) const;

  void add(const std::string& main_category, const std::string& category);

 private:
  std::vector<Group> groups_;
};

}  // namespace zuna::runtime
