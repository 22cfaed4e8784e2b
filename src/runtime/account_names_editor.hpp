#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/language_dictionary.hpp"
#include "storage/connection.hpp"

namespace zuna::runtime {

// The user's account names as the account settings edit them. Additions stay in the list (no
// dataset carries a new name yet); renames and removals reach the database at once, each in one
// transaction, and change the list only when that transaction succeeded: a failure throws
// StorageError and changes nothing. Refused input throws SettingsRefusal and changes nothing.
class AccountNamesEditor {
 public:
  // What a rename or removal changed in the database.
  struct CarryOver {
    std::vector<std::string> datasets;           // every dataset that carried the account
    std::vector<std::string> longterm_datasets;  // those among them that hold long-term data
    std::size_t cashbook_entries = 0;            // cash-book entries credited to the account
    std::optional<std::string> longterm_renamed_to;
  };

  // `account_names`: the user's list (preference accnames); when it is empty, the accounts of the
  // long-term datasets. The holiday account name is never listed.
  AccountNamesEditor(storage::Connection& conn, std::vector<std::string> account_names,
                     const core::DictLanguage& dictionary);

  const std::vector<std::string>& names() const { return names_; }  // ascending
  // What the name dialog refuses: the listed names and the holiday account name.
  std::vector<std::string> refused_names() const;
  bool contains(const std::string& name) const;

  // Returns the name as stored (a typed backslash and n become a line break).
  std::string add(std::string_view typed);
  // Every dataset of the account, its long-term dataset's name and the cash book's entries
  // credited to it take the new name. Refused when a long-term dataset of the new name exists.
  CarryOver rename(storage::Connection& conn, const std::string& old_name, std::string_view typed);
  // Every dataset of the account gets the not-assigned account name; long-term datasets among
  // them are removed with the session data when the session closes. The cash book keeps its entries.
  CarryOver remove(storage::Connection& conn, const std::string& name);

 private:
  void check_listed(const std::string& name) const;
  std::string checked_new_name(std::string_view typed) const;
  void sort_names();

  core::DictSection window_texts_;
  std::string holiday_name_;
  std::string not_assigned_;
  std::string longterm_prefix_;
  std::vector<std::string> names_;
};

}  // namespace zuna::runtime
