#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "storage/connection.hpp"

namespace zuna::runtime {

// Which of the user's accounts each newly imported file belongs to: at most one per file, the
// latest tick winning, and the links written to the datasets. Writing throws StorageError and
// then changes nothing.
class FileAccountLinks {
 public:
  using Ticks = std::vector<std::vector<bool>>;  // [file][account]

  struct Box {
    std::size_t file = 0;
    std::size_t account = 0;
    bool operator==(const Box&) const = default;
  };

  FileAccountLinks(std::vector<std::string> imported_files, std::vector<std::string> acc_names);

  const std::vector<std::string>& imported_files() const { return imported_files_; }
  const std::vector<std::string>& acc_names() const { return acc_names_; }

  // Follows the ticks; returns the boxes to untick, so that each file keeps its latest account.
  std::vector<Box> check_columns(const Ticks& ticks);

  // Per file, in order, its ticked account; nothing when it has none.
  std::vector<std::optional<std::string>> chosen_accounts() const;

  // Gives every file's dataset its ticked account; one without keeps the account it carries when
  // that is one of the user's, and otherwise gets `not_assigned`. One transaction.
  void link(storage::Connection& conn, const std::string& not_assigned) const;

 private:
  std::vector<std::string> imported_files_;
  std::vector<std::string> acc_names_;
  std::vector<std::vector<std::size_t>> selected_;  // per file: ticked accounts, earliest first
};

}  // namespace zuna::runtime
