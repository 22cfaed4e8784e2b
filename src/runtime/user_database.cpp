#include "runtime/user_database.hpp"

#include <filesystem>

#include "storage/database.hpp"

namespace zuna::runtime {

UserDatabase::UserDatabase(core::AppPaths paths)
    : paths_(std::move(paths)), pass_phrase_(storage::load_pass_phrase(paths_.suppldata, paths_.userdata)) {
  std::filesystem::create_directories(paths_.userdata);
  auto conn = connect();
  storage::create_tables(conn);
}

storage::Connection UserDatabase::connect() const {
  return storage::get_connection(paths_.database_file(), pass_phrase_);
}

}  // namespace zuna::runtime
