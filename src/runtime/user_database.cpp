/*
 * Loads the pass phrase once, through the already initialised paths_, and passes it to
 * get_connection on every connect call.
 */
#include "runtime/user_database.hpp"

namespace zuna::runtime {

UserDatabase::UserDatabase(core::AppPaths paths)
    : paths_(std::move(paths)), pass_phrase_(storage::load_pass_phrase(paths_.suppldata, paths_.userdata)) {}

storage::Connection UserDatabase::connect() const {
  return storage::get_connection(paths_.database_file(), pass_phrase_);
}

}  // namespace zuna::runtime
