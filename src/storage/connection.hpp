#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "storage/pass_phrase.hpp"
#include "storage/sqlite_handles.hpp"

namespace zuna::storage {

// An open, keyed connection to the encrypted database. Opening fails with StorageError when the
// file cannot be opened or SQLCipher is not the linked SQLite; a wrong pass phrase shows only
// at the first read, as result 26.
class Connection {
 public:
  Connection(const std::filesystem::path& file, const PassPhrase& pass_phrase);
  // A plain, unkeyed connection (the decrypted copy of the database).
  explicit Connection(const std::filesystem::path& file);

  sqlite3* handle() const { return db_.get(); }
  const std::filesystem::path& file() const { return file_; }

  // Runs statements without parameters or results.
  void execute(std::string_view sql);
  // Throws StorageError naming the file when result is not SQLITE_OK/ROW/DONE.
  void check(int result, std::string_view doing) const;

 private:
  void use_cipher_page_size_of_file();
  void use_memory_for_scratch_work();

  std::filesystem::path file_;
  SqlitePtr db_;
};

// The connection helper: the user's encrypted database, keyed.
Connection get_connection(const std::filesystem::path& database_file, const PassPhrase& pass_phrase);

enum class EncryptionDirection { Encrypt, Decrypt };

// Export between zuna.db and the plain copy zuna_decrypted.db in the same folder.
// Encrypt: plain copy -> zuna.db (fails when zuna.db already holds tables), then the copy is deleted.
// Decrypt: zuna.db -> a new plain copy; zuna.db is left unchanged.
void database_alter_encryption(EncryptionDirection direction, const std::filesystem::path& userdata,
                               const PassPhrase& pass_phrase);

// "name" with embedded quotes doubled, for identifiers that come from data.
std::string quote_identifier(std::string_view name);

}  // namespace zuna::storage
