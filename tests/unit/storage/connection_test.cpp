/*
 * Checks how database files are encrypted, decrypted and opened, and which errors come when the
 * phrase, the file or the folder is wrong. Most tests write a plain database, let
 * database_alter_encryption turn it into the encrypted one in the same folder, and count rows
 * through a new connection to see that the data survived. Raw file bytes show whether a file is
 * encrypted and whether it was touched. Opening and reading are tested apart, because a wrong key
 * or a damaged file shows up at the first read.
 */
#include "storage/connection.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "storage/statement.hpp"
#include "storage/storage_error.hpp"
#include "support/temp_dir.hpp"

namespace zuna::storage {
namespace {

std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::int64_t count_rows(Connection& conn, const std::string& table) {
  // The table name is quoted as an identifier, and step has to run before the count can be
  // fetched.
  Statement st(conn, "SELECT count(*) FROM " + quote_identifier(table));
  st.step();
  return st.column_int(0);
}

class ConnectionTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Holds both kinds of quote, so that a phrase pasted unescaped into SQL would break.
  PassPhrase phrase{"k3y'with\"quotes"};
  // database_alter_encryption is given just the folder, so these two names must be the ones it
  // works with.
  std::filesystem::path encrypted = dir.path() / "zuna.db";
  std::filesystem::path plain = dir.path() / "zuna_decrypted.db";

  void write_plain_database() {
    // The connection closes at the end of the function, before the file is encrypted.
    Connection conn(plain);
    conn.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
    conn.execute("INSERT INTO notes (text) VALUES ('Miete'), ('Gehalt')");
  }
};

TEST_F(ConnectionTest, EncryptThenDecryptKeepsTheData) {
  write_plain_database();
  database_alter_encryption(EncryptionDirection::Encrypt, dir.path(), phrase);

  // Encrypting uses up the plain file, whereas decrypting below makes a copy and leaves the
  // encrypted file as it was.
  EXPECT_FALSE(std::filesystem::exists(plain));
  EXPECT_FALSE(file_bytes(encrypted).starts_with("SQLite format 3"));
  {
    auto conn = get_connection(encrypted, phrase);
    EXPECT_EQ(count_rows(conn, "notes"), 2);
  }

  const auto before = file_bytes(encrypted);
  database_alter_encryption(EncryptionDirection::Decrypt, dir.path(), phrase);
  EXPECT_EQ(file_bytes(encrypted), before);
  EXPECT_TRUE(file_bytes(plain).starts_with("SQLite format 3"));
  Connection copy(plain);
  EXPECT_EQ(count_rows(copy, "notes"), 2);
}

TEST_F(ConnectionTest, DecryptReplacesAStalePlainCopy) {
  write_plain_database();
  database_alter_encryption(EncryptionDirection::Encrypt, dir.path(), phrase);
  // This text is no database, so the decryption has to replace the file and cannot add to it.
  std::ofstream(plain) << "stale";
  database_alter_encryption(EncryptionDirection::Decrypt, dir.path(), phrase);
  Connection copy(plain);
  EXPECT_EQ(count_rows(copy, "notes"), 2);
}

TEST_F(ConnectionTest, EncryptRefusesADatabaseThatHoldsTables) {
  write_plain_database();
  database_alter_encryption(EncryptionDirection::Encrypt, dir.path(), phrase);
  // The first encryption removed the plain file, so it is written again; the refusal is then due
  // to the tables already in the encrypted file.
  write_plain_database();
  EXPECT_THROW(database_alter_encryption(EncryptionDirection::Encrypt, dir.path(), phrase), StorageError);
}

TEST_F(ConnectionTest, WrongPassPhraseFailsAtTheFirstReadAndChangesNothing) {
  write_plain_database();
  database_alter_encryption(EncryptionDirection::Encrypt, dir.path(), phrase);
  const auto before = file_bytes(encrypted);

  // Does not throw, since SQLCipher notices a wrong key when it first reads a page.
  auto conn = get_connection(encrypted, PassPhrase("not-the-phrase!!"));
  try {
    count_rows(conn, "notes");
    FAIL() << "read with a wrong key succeeded";
  } catch (const StorageError& e) {
    EXPECT_EQ(e.result_code(), SQLITE_NOTADB);
    EXPECT_NE(std::string(e.what()).find("zuna.db"), std::string::npos);
    // The message names the file but must not reveal the phrase.
    EXPECT_EQ(std::string(e.what()).find("not-the-phrase"), std::string::npos);
  }
  EXPECT_EQ(file_bytes(encrypted), before);
}

// A file written with the earlier 4096-byte encrypted pages, by SQLCipher directly.
void write_database_with_small_pages(const std::filesystem::path& file, const PassPhrase& phrase, int rows) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  SqlitePtr db(raw);
  // The key comes first and the page size before any table is touched, as SQLCipher requires. The
  // recursive query counts from 1 to rows. The phrase goes in unescaped, so it must not contain a
  // single quote.
  const std::string setup = "PRAGMA key = '" + phrase.reveal() + "'; PRAGMA cipher_page_size = 4096; "
                            "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); BEGIN; "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(rows) + ") INSERT INTO notes (text) SELECT printf('Miete %d', i) FROM n; COMMIT;";
  ASSERT_EQ(sqlite3_exec(db.get(), setup.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
}

TEST_F(ConnectionTest, ADatabaseWrittenWithSmallerPagesStaysReadableAndWritable) {
  const PassPhrase simple("0123456789abcdef");
  // Two rows need few pages, 20000 spread over many.
  for (const int rows : {2, 20000}) {
    SCOPED_TRACE(rows);
    // Without this the CREATE TABLE of the second round would meet the existing table.
    std::filesystem::remove(encrypted);
    write_database_with_small_pages(encrypted, simple, rows);
    {
      auto conn = get_connection(encrypted, simple);
      EXPECT_EQ(count_rows(conn, "notes"), rows);
      conn.execute("INSERT INTO notes (text) VALUES ('Gehalt')");
    }
    // A new connection proves that the insert reached the file: 2 rows become 3.
    auto conn = get_connection(encrypted, simple);
    EXPECT_EQ(count_rows(conn, "notes"), rows + 1);
  }
}

TEST_F(ConnectionTest, AFileThatIsNoDatabaseFailsAtTheFirstRead) {
  std::ofstream(encrypted) << std::string(4096, 'x');
  auto conn = get_connection(encrypted, phrase);
  EXPECT_THROW(count_rows(conn, "sqlite_master"), StorageError);
}

TEST_F(ConnectionTest, AFolderThatDoesNotExistFailsToOpen) {
  // Here the opening itself fails, unlike the wrong key or the damaged file.
  EXPECT_THROW(get_connection(dir.path() / "missing" / "zuna.db", phrase), StorageError);
}

TEST(QuoteIdentifier, DoublesEmbeddedQuotes) {
  EXPECT_EQ(quote_identifier("Umsaetze 2024"), "\"Umsaetze 2024\"");
  EXPECT_EQ(quote_identifier("a\"b"), "\"a\"\"b\"");
  // The embedded quote is doubled, so the DROP stays part of the name.
  EXPECT_EQ(quote_identifier("x\"; DROP TABLE datafiles; --"), "\"x\"\"; DROP TABLE datafiles; --\"");
}

}  // namespace
}  // namespace zuna::storage
