/*
 * Keeps the sorted account names in memory in step with the datasets and cash book in the
 * database. A rename or removal first checks its input, then opens a transaction, scans the
 * datasets for those carrying the old name, writes the change and commits. The list follows only
 * after the commit, so an exception on the way leaves it as it was. Adding a name touches the list
 * alone.
 */
#include "runtime/account_names_editor.hpp"

#include <algorithm>

#include "runtime/name_check.hpp"
#include "runtime/settings_refusal.hpp"
#include "storage/database.hpp"
#include "storage/transaction.hpp"

namespace zuna::runtime {
namespace {

// As long as the name dialog lets an account name be typed.
constexpr std::size_t MAX_ACCOUNT_NAME_CHARACTERS = 20;

// Counts every byte that is not a UTF-8 continuation byte (binary 10xxxxxx), so each character
// counts once however many bytes it takes: "ä" is C3 A4 and counts as 1.
std::size_t character_count(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Matches "longterm" anywhere in the process type, so it accepts more than the exact comparison in
// longterm_accounts; a dataset without a process type does not count.
bool holds_longterm_data(const storage::Datafile& datafile) {
  return datafile.process_type && datafile.process_type->find("longterm") != std::string::npos;
}

std::vector<std::string> longterm_accounts(storage::Connection& conn) {
  std::vector<std::string> names;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    if (datafile.process_type == "longterm" && datafile.account_name) names.push_back(*datafile.account_name);
  }
  return names;
}

}  // namespace

// The dictionary texts are read through window_texts_, which must therefore stay declared before
// the members initialised from it.
AccountNamesEditor::AccountNamesEditor(storage::Connection& conn, std::vector<std::string> account_names,
                                       const core::DictLanguage& dictionary)
    : window_texts_(core::section(dictionary, "GUI_Windows_vars")),
      holiday_name_(core::text(window_texts_, "accsettingswin_holidayname", 0)),
      not_assigned_(core::text(window_texts_, "accsettingswin_fallback", 0)),
      longterm_prefix_(core::text(core::section(dictionary, "DataPreparation_vars"), "longterm_name", 0)),
      names_(std::move(account_names)) {
  if (names_.empty()) names_ = longterm_accounts(conn);
  std::erase(names_, holiday_name_);
  sort_names();
}

// The constructor takes the holiday name out of names_, so it has to be added back here to keep it
// from being given to an account.
std::vector<std::string> AccountNamesEditor::refused_names() const {
  auto refused = names_;
  refused.push_back(holiday_name_);
  return refused;
}

bool AccountNamesEditor::contains(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::string AccountNamesEditor::add(std::string_view typed) {
  auto name = checked_new_name(typed);
  names_.push_back(name);
  sort_names();
  return name;
}

// Both names are checked before the transaction opens, so refused input never reaches the
// database. The old name is still listed at that point and so is among the refused new names.
AccountNamesEditor::CarryOver AccountNamesEditor::rename(storage::Connection& conn, const std::string& old_name,
                                                         std::string_view typed) {
  check_listed(old_name);
  const auto new_name = checked_new_name(typed);
  storage::Transaction tx(conn);
  CarryOver carried;
  std::optional<std::int64_t> longterm_id;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    // A dataset without an account never matches, since an empty optional is unequal to any
    // string.
    if (datafile.account_name != old_name) continue;
    carried.datasets.push_back(datafile.filename.value_or(""));
    if (!holds_longterm_data(datafile)) continue;
    carried.longterm_datasets.push_back(datafile.filename.value_or(""));
    // Only the dataset named exactly prefix plus old name is renamed. With the prefix "P_",
    // renaming "Giro" to "Main" turns "P_Giro" into "P_Main"; other long-term datasets of the
    // account keep their names and change only their account.
    if (datafile.filename == longterm_prefix_ + old_name) longterm_id = datafile.id;
  }
  // The analysis finds an account's long-term data by its name; under the old one it would start anew.
  if (longterm_id) {
    const auto longterm_name = longterm_prefix_ + new_name;
    if (storage::get_datafile(conn, longterm_name)) {
      throw SettingsRefusal(SettingsRefusal::Reason::LongtermTaken, core::text(window_texts_, "alteraccscats_errname", 0),
                            "a dataset named \"" + longterm_name + "\" exists already, so the long-term data of \"" +
                                old_name + "\" cannot take that name; choose another name");
    }
    storage::rename_datafile(conn, *longterm_id, longterm_name);
    carried.longterm_renamed_to = longterm_name;
  }
  storage::change_account_names(conn, "all_files", new_name, old_name);
  // Has to count before the next call, after which the entries no longer carry the old name.
  for (const auto& entry : storage::get_cashbook_data(conn)) carried.cashbook_entries += entry.account_to_credit == old_name;
  storage::change_cashbook_accounts(conn, new_name, old_name);
  tx.commit();
  std::replace(names_.begin(), names_.end(), old_name, new_name);
  sort_names();
  return carried;
}

// Only the dataset lists of the result are filled: cashbook_entries stays 0 and
// longterm_renamed_to empty. The scan must come before the update, because it finds the datasets
// by the name being removed.
AccountNamesEditor::CarryOver AccountNamesEditor::remove(storage::Connection& conn, const std::string& name) {
  check_listed(name);
  storage::Transaction tx(conn);
  CarryOver carried;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    if (datafile.account_name != name) continue;
    carried.datasets.push_back(datafile.filename.value_or(""));
    if (holds_longterm_data(datafile)) carried.longterm_datasets.push_back(datafile.filename.value_or(""));
  }
  storage::change_account_names(conn, "all_files", not_assigned_, name);
  tx.commit();
  std::erase(names_, name);
  return carried;
}

void AccountNamesEditor::check_listed(const std::string& name) const {
  if (!contains(name)) {
    throw SettingsRefusal(SettingsRefusal::Reason::Unknown, core::text(window_texts_, "alteraccscats_errname", 0),
                          "there is no account named \"" + name + "\"");
  }
}

// The length is measured on the name as it will be stored, not as typed: a typed backslash and n
// have become one line break by then, so 21 typed characters including that pair make 20 and pass.
std::string AccountNamesEditor::checked_new_name(std::string_view typed) const {
  auto name = checked_name(typed, refused_names(), window_texts_);
  if (character_count(name) > MAX_ACCOUNT_NAME_CHARACTERS) {
    throw SettingsRefusal(SettingsRefusal::Reason::TooLong, core::text(window_texts_, "alteraccscats_errname", 0),
                          "an account name has at most " + std::to_string(MAX_ACCOUNT_NAME_CHARACTERS) + " characters");
  }
  return name;
}

// Compares bytes, not a locale's alphabet, so capitals come before small letters: "Zoo" sorts
// ahead of "abc".
void AccountNamesEditor::sort_names() { std::sort(names_.begin(), names_.end()); }

}  // namespace zuna::runtime
