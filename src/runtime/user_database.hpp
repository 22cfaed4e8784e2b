#pragma once

#include "core/app_paths.hpp"
#include "storage/connection.hpp"
#include "storage/pass_phrase.hpp"

namespace zuna::runtime {

// The user's encrypted database, ready for use: the user-data folder exists, the pass phrase
// is known and the tables are there. Throws zuna::Error (StorageError for the database) when
// any of that fails.
class UserDatabase {
 public:
  explicit UserDatabase(core::AppPaths paths);

  storage::Connection connect() const;
  const core::AppPaths& paths() const { return paths_; }
  const storage::PassPhrase& pass_phrase() const { return pass_phrase_; }

 private:
  core::AppPaths paths_;
  storage::PassPhrase pass_phrase_;
};

}  // namespace zuna::runtime
