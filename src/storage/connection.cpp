#include "storage/connection.hpp"

#include <array>
#include <system_error>

#include "storage/statement.hpp"
#include "storage/storage_error.hpp"

namespace zuna::storage {
namespace {

constexpr int BUSY_TIMEOUT_MS = 10000;
// Larger encrypted pages mean far fewer page encryptions and MACs for the same data. New files
// get the first size; a file written with the earlier size is still read with that one.
constexpr std::array<std::string_view, 2> CIPHER_PAGE_SIZES = {"16384", "4096"};

// Encloses text in the quote character, doubling the quote character inside.
std::string enclosed(std::string_view text, char quote) {
  std::string quoted(1, quote);
  for (char c : text) {
    if (c == quote) quoted += quote;
    quoted += c;
  }
  return quoted + quote;
}

SqlitePtr open_file(const std::filesystem::path& file) {
  // SQLite otherwise counts its memory under a process-wide lock at every allocation and free, a
  // tenth of storing a large statement; ZUNA never reads the counts. Only SQLite's first use can
  // change it: later calls are refused and change nothing.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  sqlite3* raw = nullptr;
  // A connection stays with the thread that opened it: the lock SQLite would otherwise take on
  // every call costs a tenth of reading a large dataset.
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  SqlitePtr db(raw);  // owned before anything can throw
  if (rc != SQLITE_OK) {
    const std::string reason = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    throw StorageError(rc, "cannot open " + file.string() + ": " + reason);
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), BUSY_TIMEOUT_MS);
  return db;
}

// A plain SQLite linked by mistake ignores the key and writes the file in the clear.
void require_sqlcipher(Connection& conn) {
  Statement version(conn, "PRAGMA cipher_version");
  if (!version.step()) throw StorageError(SQLITE_MISUSE, "the linked SQLite has no encryption support");
}

}  // namespace

Connection::Connection(const std::filesystem::path& file, const PassPhrase& pass_phrase)
    : file_(file), db_(open_file(file)) {
  require_sqlcipher(*this);
  execute("PRAGMA key = " + enclosed(pass_phrase.reveal(), '\''));
  use_cipher_page_size_of_file();
  use_memory_for_scratch_work();
}

Connection::Connection(const std::filesystem::path& file) : file_(file), db_(open_file(file)) {
  require_sqlcipher(*this);
  use_memory_for_scratch_work();
}

// A page size the file was not written with makes its first page fail the MAC check, as a wrong
// pass phrase does; trying costs no second key derivation. When no size fits, the first read of
// the caller reports it as before.
void Connection::use_cipher_page_size_of_file() {
  for (const auto size : CIPHER_PAGE_SIZES) {
    execute("PRAGMA cipher_page_size = " + std::string(size));
    const int result = sqlite3_exec(db_.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) return;
    if ((result & 0xff) != SQLITE_NOTADB) break;
  }
  execute("PRAGMA cipher_page_size = " + std::string(CIPHER_PAGE_SIZES.front()));
}

// Sorting and set operations otherwise spill to temporary files, each page of them encrypted.
void Connection::use_memory_for_scratch_work() {
  execute("PRAGMA temp_store = MEMORY");
}

void Connection::execute(std::string_view sql) {
  const std::string text(sql);
  check(sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, nullptr), "executing a statement");
}

void Connection::check(int result, std::string_view doing) const {
  if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return;
  throw StorageError(result & 0xff, file_.filename().string() + ": " + std::string(doing) + ": " +
                                        sqlite3_errmsg(db_.get()));
}

Connection get_connection(const std::filesystem::path& database_file, const PassPhrase& pass_phrase) {
  return Connection(database_file, pass_phrase);
}

void database_alter_encryption(EncryptionDirection direction, const std::filesystem::path& userdata,
                               const PassPhrase& pass_phrase) {
  const auto encrypted = userdata / "zuna.db";
  const auto plain = userdata / "zuna_decrypted.db";
  if (direction == EncryptionDirection::Encrypt) {
    {
      Connection conn(plain);
      {
        Statement attach(conn, "ATTACH DATABASE ?1 AS encrypted KEY ?2");
        attach.bind(1, encrypted.string());
        attach.bind(2, pass_phrase.reveal());
        attach.step();
      }
      conn.execute("PRAGMA encrypted.cipher_page_size = " + std::string(CIPHER_PAGE_SIZES.front()));
      // One transaction: on its own the export commits, and syncs, every table it copies.
      conn.execute("BEGIN");
      conn.execute("SELECT sqlcipher_export('encrypted')");
      conn.execute("COMMIT");
      conn.execute("DETACH DATABASE encrypted");
    }
    std::filesystem::remove(plain);
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(plain, ignored);
  Connection conn(encrypted, pass_phrase);
  {
    Statement attach(conn, "ATTACH DATABASE ?1 AS decrypted KEY ''");
    attach.bind(1, plain.string());
    attach.step();
  }
  conn.execute("SELECT sqlcipher_export('decrypted')");
  conn.execute("DETACH DATABASE decrypted");
}

std::string quote_identifier(std::string_view name) { return enclosed(name, '"'); }

}  // namespace zuna::storage
