/*
 * Edits the category rules in memory and writes them to the database in one go on save. Each rule
 * ties a search string to a category and a main category; rules without a search string keep a
 * category or main category alive that has none. The tree and the name lists are derived from the
 * rules on each call, so there is no second structure to keep in step. Edits that also affect
 * stored bookings are recorded in order as changes, which save replays after writing the rules.
 * The edited flag is set by each edit and cleared once a save has committed.
 */
#include "runtime/category_rules_editor.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "runtime/name_check.hpp"
#include "runtime/settings_refusal.hpp"
#include "storage/database.hpp"
#include "storage/transaction.hpp"

namespace zuna::runtime {
namespace {

// Dictionary keys whose first two texts are names the user may not alter; four keys give eight
// protected names.
constexpr const char* PROTECTED_ENTRIES[] = {"adaptcats_lockedcats1", "adaptcats_lockedcats2",
                                             "adaptcats_fallbackcats", "adaptcats_labels_costincome"};

std::vector<std::string> sorted_unique(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Reverses the value_or("") of loading: an empty text in a rule stands for a missing value and is
// stored as one.
storage::OptionalText stored_text(const std::string& text) {
  return text.empty() ? storage::OptionalText() : storage::OptionalText(text);
}

// Two rules are equal when all three texts agree; the income flag is not compared. The first one
// stays in its place, so the matching order is kept.
std::vector<CategoryRulesEditor::Rule> without_duplicates(const std::vector<CategoryRulesEditor::Rule>& rules) {
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  std::vector<CategoryRulesEditor::Rule> kept;
  for (const auto& rule : rules) {
    if (seen.insert({rule.search_string, rule.cat, rule.main_cat}).second) kept.push_back(rule);
  }
  return kept;
}

}  // namespace

// The fallback names are read from window_texts_, so that member must be declared before them:
// members are initialised in declaration order, not in the order written here.
CategoryRulesEditor::CategoryRulesEditor(storage::Connection& conn, std::string language,
                                         const core::DictLanguage& dictionary)
    : language_(std::move(language)),
      window_texts_(core::section(dictionary, "GUI_Windows_vars")),
      fallback_main_(core::text(window_texts_, "adaptcats_fallbackcats", 0)),
      fallback_cat_(core::text(window_texts_, "adaptcats_fallbackcats", 1)),
      cash_payment_main_(core::text(core::section(dictionary, "DataPreparation_vars"), "cashbookvars_name", 1)) {
  for (const auto* key : PROTECTED_ENTRIES) {
    protected_names_.push_back(core::text(window_texts_, key, 0));
    protected_names_.push_back(core::text(window_texts_, key, 1));
  }
  // Kept in stored order: the categoriser's first matching rule depends on it.
  for (const auto& row : storage::get_categories(conn, language_)) {
    rules_.push_back({row.search_string.value_or(""), row.category.value_or(""), row.main_category.value_or(""),
                      row.income_cattype});
  }
}

// Main categories and categories come out sorted and distinct, while the search strings keep the
// order of the rules.
std::vector<CategoryRulesEditor::MainCategory> CategoryRulesEditor::tree() const {
  std::vector<MainCategory> mains;
  for (const auto& main : main_cats()) {
    MainCategory entry{main, income_of(main), {}};
    std::vector<std::string> names;
    for (const auto& rule : rules_) {
      if (rule.main_cat == main && !rule.cat.empty()) names.push_back(rule.cat);
    }
    for (auto& name : sorted_unique(std::move(names))) {
      // Must be fetched before the next line, which moves the name away.
      auto strings = search_strings_of(name);
      entry.categories.push_back({std::move(name), std::move(strings)});
    }
    mains.push_back(std::move(entry));
  }
  return mains;
}

std::vector<std::string> CategoryRulesEditor::main_cats() const {
  std::vector<std::string> names;
  for (const auto& rule : rules_) {
    if (!rule.main_cat.empty()) names.push_back(rule.main_cat);
  }
  return sorted_unique(std::move(names));
}

// Main categories and categories share one pool of names, so a new name may clash with neither. A
// category whose rule has no main category is left out.
std::vector<std::string> CategoryRulesEditor::existing_categories() const {
  auto names = main_cats();
  std::vector<std::string> categories;
  for (const auto& rule : rules_) {
    if (!rule.cat.empty() && !rule.main_cat.empty()) categories.push_back(rule.cat);
  }
  for (auto& name : sorted_unique(std::move(categories))) names.push_back(std::move(name));
  return names;
}

std::vector<std::string> CategoryRulesEditor::search_strings() const {
  std::vector<std::string> strings;
  for (const auto& rule : rules_) {
    if (!rule.search_string.empty()) strings.push_back(rule.search_string);
  }
  return strings;
}

std::vector<std::string> CategoryRulesEditor::search_strings_of(const std::string& category) const {
  std::vector<std::string> strings;
  for (const auto& rule : rules_) {
    if (rule.cat == category && !rule.search_string.empty()) strings.push_back(rule.search_string);
  }
  return strings;
}

bool CategoryRulesEditor::is_main_category(const std::string& name) const { return contains(main_cats(), name); }

bool CategoryRulesEditor::is_category(const std::string& name) const {
  // A name used on both levels counts as a main category, so rename and remove treat it as one.
  return !is_main_category(name) && contains(existing_categories(), name);
}

bool CategoryRulesEditor::is_protected(const std::string& name) const { return contains(protected_names_, name); }

std::string CategoryRulesEditor::add_main_category(std::string_view typed, bool income) {
  auto name = checked(typed, existing_categories());
  // A rule with only a main category keeps the new name in the tree until categories are added.
  rules_.push_back({"", "", name, income});
  edited_ = true;
  return name;
}

std::string CategoryRulesEditor::add_category(std::string_view typed, const std::string& main_category) {
  check_main_category(main_category);
  auto name = checked(typed, existing_categories());
  // Copies the main category's income flag, since all rules of a main category should agree on it.
  rules_.push_back({"", name, main_category, income_of(main_category)});
  edited_ = true;
  return name;
}

std::string CategoryRulesEditor::add_search_string(const std::string& category, std::string_view typed) {
  // The category's first rule supplies the main category. The empty name finds no rule and is
  // refused, although rules with an empty category exist.
  const auto* first = first_rule_of_category(category);
  if (!first) refuse_unknown("category", category);
  // Compared with the search strings of all categories, because the same string under a second
  // category would make the match depend on rule order.
  auto text = checked(typed, search_strings());
  rules_.push_back({text, category, first->main_cat, income_of(first->main_cat)});
  edited_ = true;
  return text;
}

std::string CategoryRulesEditor::rename(const std::string& old_name, std::string_view typed) {
  check_editable(old_name);
  auto name = checked(typed, existing_categories());
  // Decided before the loop, as the old name disappears from the rules while it runs.
  const bool main = is_main_category(old_name);
  for (auto& rule : rules_) {
    auto& field = main ? rule.main_cat : rule.cat;
    if (field == old_name) field = name;
  }
  // The new name comes first in the tuple and the old one second; save relies on this order for
  // the cash book.
  record(main ? "change_maincat" : "change_cat", {name, old_name});
  return name;
}

std::string CategoryRulesEditor::rename_search_string(const std::string& old_text, std::string_view typed) {
  const auto existing = search_strings();
  // The list holds no empty strings, so an empty old text is refused here. Otherwise the loop
  // would fill in each rule that has none.
  if (!contains(existing, old_text)) refuse_unknown("search string", old_text);
  auto text = checked(typed, existing);
  for (auto& rule : rules_) {
    if (rule.search_string == old_text) rule.search_string = text;
  }
  edited_ = true;
  return text;
}

void CategoryRulesEditor::set_income(const std::string& main_category, bool income) {
  // The first check refuses protected names but also accepts plain categories, so the second is
  // needed to insist on a main category.
  check_editable(main_category);
  check_main_category(main_category);
  for (auto& rule : rules_) {
    if (rule.main_cat == main_category) rule.income_cattype = income;
  }
  edited_ = true;
}

// Moves all rules of the category, then restores main categories that were emptied. If Fuel is the
// only category of Car and goes to Travel, Car stays as a rule with neither category nor search
// string.
void CategoryRulesEditor::move_category(const std::string& category, const std::string& main_category) {
  check_editable(category);
  if (!is_category(category)) refuse_unknown("category", category);
  check_main_category(main_category);
  // The income flag goes with the main category: the export counts the category by it.
  const bool income = income_of(main_category);
  std::vector<Rule> left_mains;
  for (auto& rule : rules_) {
    if (rule.cat != category) continue;
    left_mains.push_back({"", "", rule.main_cat, rule.income_cattype});
    rule.main_cat = main_category;
    rule.income_cattype = income;
  }
  // A main category that loses its last category this way stays, as with a removal.
  for (auto& left : left_mains) {
    // Tested anew for each entry: once the first has put the main category back, further entries
    // for it are dropped.
    if (!is_main_category(left.main_cat)) rules_.push_back(std::move(left));
  }
  record("relink_maincat", {main_category, category, cash_payment_main_});
}

void CategoryRulesEditor::remove(const std::string& name) {
  check_editable(name);
  if (is_main_category(name)) {
    // Takes the main category's categories and search strings with it and leaves no rule behind;
    // the recorded change names the fallback main category as its replacement.
    remove_rules([&](const Rule& rule) { return rule.main_cat == name; }, Keep::Nothing);
    record("change_maincat", {fallback_main_, name});
    return;
  }
  remove_rules([&](const Rule& rule) { return rule.cat == name; }, Keep::MainCategory);
  record("change_cat", {fallback_cat_, name});
  // Follows the change of the category name, because it addresses the bookings by the fallback
  // category they have only then.
  record("relink_maincat", {fallback_main_, fallback_cat_, cash_payment_main_});
}

void CategoryRulesEditor::remove_search_string(const std::string& text) {
  // Rules without a search string keep names alive, so an empty text must not select them for
  // removal.
  if (text.empty() || !contains(search_strings(), text)) refuse_unknown("search string", text);
  remove_rules([&](const Rule& rule) { return rule.search_string == text; }, Keep::Category);
  edited_ = true;
}

void CategoryRulesEditor::save(storage::Connection& conn) {
  auto rules = without_duplicates(rules_);
  std::vector<storage::Categories> rows;
  rows.reserve(rules.size());
  for (const auto& rule : rules) {
    rows.push_back({0, stored_text(rule.search_string), stored_text(rule.cat), stored_text(rule.main_cat),
                    rule.income_cattype, language_});
  }
  // The rules, the names in the stored bookings and the cash book go into one commit, so that they
  // cannot end up disagreeing.
  storage::Transaction tx(conn);
  storage::save_category_adaptions(conn, language_, rows);
  // In the order of the edits, so that a category moved and then renamed, or moved under a main
  // category that is renamed later, ends where the rules put it.
  for (const auto& change : changes_) {
    storage::alter_category_names(conn, change.update_type, {change.tuple});
    // The cash book names the category of the cash withdrawals it pays from.
    if (change.update_type == "change_cat")
      storage::change_cashbook_cash_categories(conn, change.tuple[0], change.tuple[1]);
  }
  tx.commit();
  // The state in memory changes only after the commit. If a write throws, the rules, recorded
  // changes and edited flag are still there for another save.
  rules_ = std::move(rules);
  changes_.clear();
  edited_ = false;
}

void CategoryRulesEditor::check_editable(const std::string& name) const {
  if (is_protected(name)) {
    throw SettingsRefusal(SettingsRefusal::Reason::Protected, core::text(window_texts_, "alteraccscats_errname", 0),
                          "\"" + name + "\" is a fixed category: it cannot be renamed, moved or removed");
  }
  // Accepts main categories as well as categories; callers that need one kind check that
  // separately.
  if (!contains(existing_categories(), name)) refuse_unknown("category", name);
}

void CategoryRulesEditor::check_main_category(const std::string& name) const {
  if (!is_main_category(name)) refuse_unknown("main category", name);
}

void CategoryRulesEditor::refuse_unknown(const std::string& what, const std::string& name) const {
  throw SettingsRefusal(SettingsRefusal::Reason::Unknown, core::text(window_texts_, "alteraccscats_errname", 0),
                        "there is no " + what + " named \"" + name + "\"");
}

// Callers store the returned name and not the typed one, so whatever checked_name returns is what
// enters the rules.
std::string CategoryRulesEditor::checked(std::string_view typed, const std::vector<std::string>& refused) const {
  return checked_name(typed, refused, window_texts_);
}

// The first rule speaks for the whole main category, and an unknown one counts as not income. This
// works because set_income and move_category write the flag to each rule concerned.
bool CategoryRulesEditor::income_of(const std::string& main_category) const {
  const auto first = std::find_if(rules_.begin(), rules_.end(),
                                  [&](const Rule& rule) { return rule.main_cat == main_category; });
  return first != rules_.end() && first->income_cattype;
}

// The pointer leads into rules_ and is valid only until that vector changes, so its values must be
// copied before or while a rule is added.
const CategoryRulesEditor::Rule* CategoryRulesEditor::first_rule_of_category(const std::string& category) const {
  if (category.empty()) return nullptr;
  const auto first = std::find_if(rules_.begin(), rules_.end(), [&](const Rule& rule) { return rule.cat == category; });
  return first == rules_.end() ? nullptr : &*first;
}

// Drops the removed rules; what `keep` names and loses its last rule this way keeps a rule without
// search string in the place of its first removed one.
template <typename Removed>
void CategoryRulesEditor::remove_rules(Removed removed, Keep keep) {
  std::set<std::pair<std::string, std::string>> remaining_categories;
  std::set<std::string> remaining_mains;
  for (const auto& rule : rules_) {
    if (removed(rule)) continue;
    remaining_categories.insert({rule.cat, rule.main_cat});
    remaining_mains.insert(rule.main_cat);
  }
  std::vector<Rule> kept;
  for (const auto& rule : rules_) {
    if (!removed(rule)) {
      kept.push_back(rule);
      continue;
    }
    // The insert both tests and marks. If both rules of Fuel are removed, the first insert
    // succeeds and leaves one rule without search string, and the second fails and leaves none.
    const bool keep_category = keep == Keep::Category && !rule.cat.empty() && !rule.main_cat.empty() &&
                               remaining_categories.insert({rule.cat, rule.main_cat}).second;
    // Evaluated even when the category is kept, so that the main category is marked as present and
    // a later removed rule does not add a bare one for it.
    const bool keep_main = keep != Keep::Nothing && !rule.main_cat.empty() && remaining_mains.insert(rule.main_cat).second;
    if (keep_category) kept.push_back({"", rule.cat, rule.main_cat, rule.income_cattype});
    else if (keep_main) kept.push_back({"", "", rule.main_cat, rule.income_cattype});
  }
  rules_ = std::move(kept);
}

// For edits that must also reach stored bookings; edits of the rules alone set the flag themselves
// and record nothing.
void CategoryRulesEditor::record(std::string update_type, std::vector<std::string> tuple) {
  changes_.push_back({std::move(update_type), std::move(tuple)});
  edited_ = true;
}

}  // namespace zuna::runtime
