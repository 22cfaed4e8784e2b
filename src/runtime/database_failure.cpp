/*
 * Words a database failure for the user, testing the narrowest case first: a file SQLite does not
 * recognise, then another storage error, then any other exception.
 */
#include "runtime/database_failure.hpp"

#include "storage/storage_error.hpp"

namespace zuna::runtime {
namespace {

// SQLite gives this code for a wrong key as well as for a damaged file, so the text names both
// causes.
constexpr int SQLITE_NOT_A_DATABASE = 26;

}  // namespace

std::string database_failure_text(const std::exception& e, const core::AppPaths& paths) {
  // The pointer cast gives null for other exception types instead of throwing.
  const auto* storage_error = dynamic_cast<const storage::StorageError*>(&e);
  if (storage_error && storage_error->result_code() == SQLITE_NOT_A_DATABASE)
    return "the database " + paths.database_file().string() +
           " cannot be read: the pass phrase does not fit it, or the file is damaged (" + e.what() +
           "). Restore the file from a backup, or move it away to start with a new database.";
  if (storage_error)
    return "the database " + paths.database_file().string() + " cannot be used (" + e.what() +
           "). Check that the file and its folder " + paths.userdata.string() +
           " can be read and written by you, then start ZUNA again.";
  return "the data worker cannot start: " + std::string(e.what());
}

}  // namespace zuna::runtime
