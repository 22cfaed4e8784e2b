#pragma once

#include "core/app_paths.hpp"
#include "storage/connection.hpp"
#include "storage/pass_phrase.hpp"

namespace zuna::runtime {

// Opens connections to the user's encrypted database with the installation's pass phrase.
class UserDatabase {
 public:
  explicit UserDatabase(core::AppPaths paths);

  storage::Connection connect() const;
  const core::AppPaths& paths() const { return paths_; }

 private:
  core::AppPaths paths_;
  storage::PassPhrase pass_phrase_;
};

}  // namespace zuna::runtime
