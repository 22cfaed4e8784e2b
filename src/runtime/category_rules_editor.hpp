#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/language_dictionary.hpp"
#include "storage/connection.hpp"

namespace zuna::runtime {

// The category rules of one language as the category settings edit them: every edit stays in
// memory until save(), which stores the rules and carries the recorded renames, removals and
// moves over to the stored bookings and cash-book entries in one transaction. Refused edits throw
// SettingsRefusal and change nothing; a failed save throws StorageError, changes nothing in the
// database and keeps every edit, so that saving can be tried again.
class CategoryRulesEditor {
 public:
  // One stored rule; empty texts stand for missing ones.
  struct Rule {
    std::string search_string;
    std::string cat;
    std::string main_cat;
    bool income_cattype = false;
  };
  struct Category {
    std::string name;
    std::vector<std::string> search_strings;  // in rule order
  };
  struct MainCategory {
    std::string name;
    bool income = false;
    std::vector<Category> categories;  // ascending
  };

  // Reads the rules of `language` ("deu" or "eng"); the dictionary of the interface language
  // gives the protected names, the fallback categories and the refusal texts.
  CategoryRulesEditor(storage::Connection& conn, std::string language, const core::DictLanguage& dictionary);

  const std::string& language() const { return language_; }
  const std::vector<Rule>& rules() const { return rules_; }
  // Main categories ascending, each under its first rule's income flag, with its categories.
  std::vector<MainCategory> tree() const;
  std::vector<std::string> main_cats() const;            // ascending
  std::vector<std::string> existing_categories() const;  // main categories, then categories
  std::vector<std::string> search_strings() const;       // every non-empty one, in rule order
  std::vector<std::string> search_strings_of(const std::string& category) const;
  bool is_main_category(const std::string& name) const;
  bool is_category(const std::string& name) const;  // a category that is not also a main category
  // The fixed names (fallback categories, cash payment, holidays, pension, housing, the income
  // and costs headings): never renamed, moved or removed; their search strings may change.
  bool is_protected(const std::string& name) const;
  bool has_unsaved_edits() const { return edited_; }

  // The add and rename operations take the name as typed (backslash and n: a line break), refuse
  // it with the name dialog's texts when it is blank or taken, and return it as stored.
  std::string add_main_category(std::string_view typed, bool income);
  std::string add_category(std::string_view typed, const std::string& main_category);
  std::string add_search_string(const std::string& category, std::string_view typed);
  // A main category or a category; its bookings follow at saving.
  std::string rename(const std::string& old_name, std::string_view typed);
  std::string rename_search_string(const std::string& old_text, std::string_view typed);
  // The main category moves between income and costs; bookings carry no income flag.
  void set_income(const std::string& main_category, bool income);
  // The category takes the main category and its income flag; its bookings follow at saving
  // (cash-book balancing rows keep their main category). The main category it leaves stays.
  void move_category(const std::string& category, const std::string& main_category);
  // A main category: its bookings get the fallback main category and keep their categories. A
  // category: its bookings get the fallback category under the fallback main category; its main
  // category stays, also when it loses its last category.
  void remove(const std::string& name);
  // Its category stays, also when it loses its last search string.
  void remove_search_string(const std::string& text);

  void save(storage::Connection& conn);

 private:
  struct Change {
    std::string update_type;  // as alter_category_names takes it
    std::vector<std::string> tuple;
  };

  void check_editable(const std::string& name) const;
  void check_main_category(const std::string& name) const;
  [[noreturn]] void refuse_unknown(const std::string& what, const std::string& name) const;
  std::string checked(std::string_view typed, const std::vector<std::string>& refused) const;
  bool income_of(const std::string& main_category) const;
  const Rule* first_rule_of_category(const std::string& category) const;
  // What stays declared when its last rule goes.
  enum class Keep { Nothing, MainCategory, Category };
  template <typename Removed>
  void remove_rules(Removed removed, Keep keep);
  void record(std::string update_type, std::vector<std::string> tuple);

  std::string language_;
  core::DictSection window_texts_;
  std::vector<std::string> protected_names_;
  std::string fallback_main_;
  std::string fallback_cat_;
  std::string cash_payment_main_;
  std::vector<Rule> rules_;
  std::vector<Change> changes_;
  bool edited_ = false;
};

}  // namespace zuna::runtime
