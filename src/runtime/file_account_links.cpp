/*
 * Keeps, for each imported file, the accounts ticked for it in the order of ticking, and reduces
 * them to one. check_columns() compares a new state of the boxes with the remembered one, and
 * link() writes the outcome to the datasets.
 */
#include "runtime/file_account_links.hpp"

#include <algorithm>

#include "storage/database.hpp"
#include "storage/transaction.hpp"

namespace zuna::runtime {
namespace {

bool contains(const std::vector<std::size_t>& list, std::size_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// selected_ is sized from the member, because the parameter has already been moved from; this
// relies on the declaration order.
FileAccountLinks::FileAccountLinks(std::vector<std::string> imported_files, std::vector<std::string> acc_names)
    : imported_files_(std::move(imported_files)),
      acc_names_(std::move(acc_names)),
      selected_(imported_files_.size()) {}

std::vector<FileAccountLinks::Box> FileAccountLinks::check_columns(const Ticks& ticks) {
  std::vector<Box> untick;
  for (std::size_t file = 0; file < selected_.size() && file < ticks.size(); ++file) {
    auto& selected = selected_[file];
    const auto& row = ticks[file];
    std::erase_if(selected, [&row](std::size_t account) { return account >= row.size() || !row[account]; });
    for (std::size_t account = 0; account < row.size() && account < acc_names_.size(); ++account)
      if (row[account] && !contains(selected, account)) selected.push_back(account);
    // With account 0 remembered and 0 and 2 now ticked, the list is {0, 2}: box 0 is returned and
    // 2 stays. The caller must really untick box 0, or the next call would take it for the newest
    // tick and drop 2.
    while (selected.size() > 1) {
      untick.push_back({file, selected.front()});
      selected.erase(selected.begin());
    }
  }
  return untick;
}

std::vector<std::optional<std::string>> FileAccountLinks::chosen_accounts() const {
  std::vector<std::optional<std::string>> chosen;
  for (const auto& selected : selected_) {
    if (selected.empty()) chosen.emplace_back();
    else chosen.emplace_back(acc_names_[selected.back()]);
  }
  return chosen;
}

void FileAccountLinks::link(storage::Connection& conn, const std::string& not_assigned) const {
  const auto chosen = chosen_accounts();
  const auto is_users = [this](const storage::OptionalText& account) {
    return account && std::find(acc_names_.begin(), acc_names_.end(), *account) != acc_names_.end();
  };
  storage::Transaction tx(conn);
  for (std::size_t file = 0; file < imported_files_.size(); ++file) {
    std::string account = not_assigned;
    if (chosen[file]) {
      // The order of choice is the ticked account, then the stored one if it is in acc_names_,
      // then not_assigned.
      account = *chosen[file];
    } else if (const auto stored = storage::get_datafile(conn, imported_files_[file]);
               stored && is_users(stored->account_name)) {
      account = *stored->account_name;
    }
    storage::change_account_names(conn, "single_file", account, imported_files_[file]);
  }
  tx.commit();
}

}  // namespace zuna::runtime
