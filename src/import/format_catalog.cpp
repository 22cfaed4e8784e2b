/*
 * Turns a recognizer set around, from layouts that yield result types to account types with their
 * layouts. The recognizers are gathered first, because the bank refinements then hand the layouts
 * of a shared type on to the types told apart from it. The full-name table finally decides which
 * types are listed and in what order.
 */
#include "import/format_catalog.hpp"

#include <algorithm>
#include <map>

namespace zuna::importer {
namespace {

// The first mapping contained in the result type wins, so their order matters; without a match the
// result type itself is the account type.
std::string account_type_of(const RecognizerSet& set, const std::string& result_type) {
  for (const auto& mapping : set.result_mappings()) {
    if (result_type.find(mapping.contains) != std::string::npos) return mapping.account_type;
  }
  return result_type;
}

void add_layout(std::vector<LayoutName>& layouts, const LayoutName& layout) {
  if (std::find(layouts.begin(), layouts.end(), layout) == layouts.end()) layouts.push_back(layout);
}

}  // namespace

std::vector<SupportedAccountType> supported_account_types(const RecognizerSet& set) {
  std::map<std::string, std::vector<LayoutName>> layouts_of;
  for (const auto& recognizer : set.recognizers()) {
    for (const auto& variant : recognizer.variants) {
      for (const auto* result : {&variant.result_type, &variant.result_type_two_digit_year}) {
        add_layout(layouts_of[account_type_of(set, *result)], {recognizer.name, variant.name});
      }
    }
  }
  // Refinements run in list order, so one can pass on layouts that an earlier one added to its
  // base type.
  for (const auto& refinement : set.bank_refinements()) {
    const auto base = layouts_of.find(refinement.account_type);
    if (base == layouts_of.end()) continue;
    const auto shared = base->second;
    for (const auto& word : refinement.words) {
      for (const auto& layout : shared) add_layout(layouts_of[word.account_type], layout);
    }
    for (const auto& layout : shared) add_layout(layouts_of[refinement.otherwise], layout);
  }
  std::vector<SupportedAccountType> supported;
  for (const auto& [type, name] : set.full_names()) {
    const auto layouts = layouts_of.find(type);
    if (type == set.unknown_account() || layouts == layouts_of.end()) continue;
    supported.push_back({type, name, layouts->second});
  }
  return supported;
}

}  // namespace zuna::importer
