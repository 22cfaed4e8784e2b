#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classify/machine_classifier.hpp"
#include "classify/search_table.hpp"
#include "core/language_dictionary.hpp"
#include "core/transaction_table.hpp"
#include "storage/connection.hpp"
#include "storage/records.hpp"

namespace zuna::classify {

// Marks a booking that no search string matched, until the machine classifier replaces it.
inline constexpr std::string_view SENTINEL_CATEGORY = "signformachineclassifier";
// The deposit to a joint account, in both languages.
inline constexpr std::string_view JOINT_ACCOUNT_DEPOSIT = "Einzahlung Gemein-\nschaftkonto";
inline constexpr std::string_view SOURCE_MACHINE = "machine";

// Gives bookings their category and main category: the user's search strings first, then the
// machine classifier. A booking to be matched without a text makes the call throw zuna::Error.
class ClassificationProcess {
 public:
  // Loads the rules of the language at once; the classifier stays untrained until
  // machine_classifier().train_machinemodel().
  ClassificationProcess(std::string language, const core::DictLanguage& dictionary,
                        const std::filesystem::path& suppldata, storage::Connection& conn);

  // Reloads the category list of the language and, where it changed, rebuilds the search table.
  void update_searchdict(storage::Connection& conn);

  // The category of the first rule whose key occurs in the text, else the sentinel.
  std::string fixedvalue_categorizer(std::string_view text) const;

  // purpose "cashbook" matches only rows without a category; "csvdata"/"xmldata" every row.
  core::TransactionTable categorize_rawdata(core::TransactionTable table, std::string_view purpose) const;

  // Each row's main category: the first rule's main category of its category.
  core::TransactionTable assign_maincats(core::TransactionTable table) const;

  struct Decision {
    std::string cat;
    std::string main_cat;
    std::string source;  // the matching search key, or "machine"
  };
  // One text as a user would ask about it: search strings first (unless machine_only), then
  // the classifier with the text as it is.
  Decision classify_text(std::string_view text, bool machine_only) const;

  MachineClassifier& machine_classifier() { return machine_; }
  const std::vector<storage::Categories>& category_list() const { return category_list_; }
  const std::string& language() const { return language_; }

 private:
  const SearchTable::Entry* first_match(std::string_view text) const;
  // The same with storage reused from text to text, for a whole statement.
  const SearchTable::Entry* first_match(std::string_view text, WordBuffer& words, std::string& key) const;
  std::string fixedvalue_category(std::string_view text, WordBuffer& words, std::string& key) const;
  void use_rules(std::vector<storage::Categories> rules);
  std::optional<std::string> main_category_of(const std::string& category) const;
  std::string machine_category(std::string_view text) const;
  void categorize_by_machine(core::TransactionTable& table) const;

  std::string language_;
  std::string machine_maincat_;
  std::string noncategory_;
  std::string transfer_category_;
  std::string incoming_transfer_category_;
  MachineClassifier machine_;
  std::vector<storage::Categories> category_list_;
  SearchTable search_table_;
};

}  // namespace zuna::classify
