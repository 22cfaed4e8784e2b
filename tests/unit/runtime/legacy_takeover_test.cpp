/*
 * Exercises decrypt_datasets(), which fills the database with long-term data, training texts and
 * category rules. Each of the three comes from an encrypted file in userdata if the key opens it,
 * or else from a plain seed file in suppldata. The tests lay out both folders, run the takeover
 * once and then check two things: which source the stored rows came from, and which files are
 * still on disk. The choice is made for each dataset alone, so one bad file must not affect the
 * other two.
 */
#include "runtime/legacy_takeover.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

namespace fs = std::filesystem;

// Made with Python's cryptography package (Fernet.generate_key, Fernet.encrypt) from the texts
// in the comments.
constexpr const char* KEY = "TwK9JhQWYshQ_ur8WqUU_1S3VlFCnG7-DxQ1bHGiKp0=";
// Stands for a key that does not belong to the tokens. Fernet checks a token's signature before it
// decrypts, so a wrong key gives an error and never garbled text.
constexpr const char* OTHER_KEY = "RW2ZiexFw6_XynINW87mZGWU-Prusajho_88GQsa9nE=";
// time1;time2;month;act;booking_text;booking_value;category;main_category;account_name
// 2024-01-15;2024-01-15;2024-01-01;Lastschrift;REWE Köln;-45.99;Lebensmittel;Lebenshaltung;Girokonto
// 2024-02-03;2024-02-03;2024-02-01;Kartenzahlung;Hotel Südtirol;-320.5;Unterkunft;Urlaub & Reisen;Urlaube
constexpr const char* LONGTERM_TOKEN =
    "gAAAAABrIOs6k2J04w_xy_XodX86oJiD5bRFgYUrANy-q4OCS9lpgJS5uGX4gl7AzLGbtRCGHj9kctYIa1PsNAFj8rd0NIMIN9wCG_qc1JK2lP-"
    "ntqIHz0001MVCSeWMoMxqgrpFNvuJDi8MWqGJYLFghQeRIYPBfi7ZJsjixQlK6slzjbXdXC_8N5OcgFvVibxlBug4dkICXlQK9ej0mwSwSxZ0RP"
    "KX5N_EtTNFA7gkljFYe0OQaI8x6LuiJ-NpgeeeTaJz6sd11koCbqnfo-PlmDhEBbFa4rYiKOvoc_wnpP0DKNERsbi0JhvGvHH1jupLdQqZDlk4z"
    "wdc57HA1fEhh5dAfYYUftgicemwzktELeZow_BuoWZmHLMuXhWAfwwjTr4wvpZOJhwUNBP747P4nPB143N58lhxov0sse_4Whh2FQz3tFQGQ20F6"
    "qM94p_kXB665LX9Qz10O2GsocyTFht21CUyvg==";
// text;category
// Lastschrift Bäckerei Müller;Bäcker
constexpr const char* TRAINING_TOKEN =
    "gAAAAABrIOs6uK3zGgeUa51DJ1QAk42FRecWNKyB-_Dtp7AMWcKqZFpUucfq9zo9WGJEZCRCNHPxNxcp_6Y71pgb4BB5iIODQYg-xnOCenIZmbya"
    "12YxwRKxWTPor2eJC7qyzOIe5gB6vaeYI1_nDwDmaZWKrwEB6Q==";
// Suchwort;Kategorie;Hauptkategorie
// müller;Bäcker;Lebenshaltung
constexpr const char* CATEGORIES_TOKEN =
    "gAAAAABrIOs6YnhbfGgGdbYmOmb5iA8XLjD7oNFiqP7pljAgl0RESSMjovswb40HEiR42UVv5oy6cr0Gwciu39LkpLaEoqinwcDS6tVmFe8ea8Gm"
    "00BW4m5nHImBcQoRFQQLI9WMQRC6UNoDo1i0769riVJ_hL3Z-GW5xNjxm7L6Yt_uQz77vOg=";

// The order matters: the table test matches these names by index with the expected sources for
// long-term data, training texts and categories.
const std::vector<std::string> LEGACY_NAMES = {"longterm_data", "history_traindata", "classification_deu"};

enum class Source { Legacy, Seed };

// The stream does not create missing folders, so they are made first. Binary mode keeps the bytes
// as given, which the key with a Windows line break depends on.
void write(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

core::AppPaths folders_in(const fs::path& root) {
  core::AppPaths paths;
  paths.userdata = root / "userdata";
  paths.suppldata = root / "suppldata";
  return paths;
}

// Each seed holds one row whose content differs from the matching token, so a single stored value
// is enough to tell which source was used.
void install_seeds(const core::AppPaths& paths) {
  write(paths.suppldata / "longterm_data.csv",
        "a;b;c;d;e;f;g;h;i\n2023-05-02;2023-05-02;2023-05-01;Gutschrift;Startguthaben;100.0;Sparen;Vermögen;Sparkonto\n");
  write(paths.suppldata / "history_traindata.csv", "text;category\nSeed Lastschrift;Seedkategorie\n");
  write(paths.suppldata / "classification_deu.csv",
        "Suchwort;Kategorie;Hauptkategorie\nseedsuche;Seedkategorie;Seedhaupt\n");
}

void write_legacy_files(const core::AppPaths& paths) {
  write(paths.userdata / "longterm_data.csv", LONGTERM_TOKEN);
  write(paths.userdata / "history_traindata.csv", TRAINING_TOKEN);
  write(paths.userdata / "classification_deu.csv", CATEGORIES_TOKEN);
}

// The userdata folder may not exist yet, as in the test without seeds or legacy files, and the
// database file cannot be created without it.
storage::Connection open_database(const core::AppPaths& paths) {
  fs::create_directories(paths.userdata);
  storage::Connection conn(paths.database_file(), storage::PassPhrase("0123456789abcdef"));
  storage::create_tables(conn);
  return conn;
}

class LegacyTakeoverTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  core::AppPaths paths = folders_in(dir.path());
  core::LanguageDictionary dictionary;

  void SetUp() override { install_seeds(paths); }
};

// The number of datasets already tells the sources apart, since each account becomes a dataset of
// its own: the token holds Girokonto and Urlaube, the seed only Sparkonto. The size is asserted
// before the elements are read, because a wrong count would make the index invalid.
void expect_longterm_from(storage::Connection& conn, Source source) {
  SCOPED_TRACE(source == Source::Legacy ? "long-term data from the legacy file" : "long-term data from the seed");
  const auto datafiles = storage::get_all_datafiles(conn);
  if (source == Source::Seed) {
    ASSERT_EQ(datafiles.size(), 1u);
    EXPECT_EQ(datafiles[0].filename, "Langzeit_Sparkonto");
    EXPECT_EQ(storage::get_cleaned_data(conn, "Langzeit_Sparkonto").size(), 1u);
    return;
  }
  ASSERT_EQ(datafiles.size(), 2u);
  EXPECT_EQ(datafiles[0].filename, "Langzeit_Girokonto");
  EXPECT_EQ(datafiles[0].process_type, "longterm");
  EXPECT_EQ(datafiles[1].filename, "Langzeit_Urlaube");
  // Both rows come from the same file, yet the account Urlaube gets a process type of its own
  // while Girokonto gets the plain one.
  EXPECT_EQ(datafiles[1].process_type, "longterm_holiday");
  const auto giro = storage::get_cleaned_data(conn, "Langzeit_Girokonto");
  ASSERT_EQ(giro.size(), 1u);
  EXPECT_EQ(giro[0].booking_text, "REWE Köln");
  // Exact comparison is intended: the text -45.99 must arrive as the same double as this literal,
  // without rounding on the way.
  EXPECT_EQ(giro[0].booking_value, -45.99);
}

void expect_training_from(storage::Connection& conn, Source source) {
  SCOPED_TRACE(source == Source::Legacy ? "training texts from the legacy file" : "training texts from the seed");
  const auto texts = storage::get_training_data(conn, "deu");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].scan_text, source == Source::Legacy ? "Lastschrift Bäckerei Müller" : "Seed Lastschrift");
  // The rows must be stored under the language passed to the takeover and not under the other one
  // as well.
  EXPECT_TRUE(storage::get_training_data(conn, "eng").empty());
}

void expect_categories_from(storage::Connection& conn, Source source) {
  SCOPED_TRACE(source == Source::Legacy ? "category rules from the legacy file" : "category rules from the seed");
  const auto rules = storage::get_categories(conn, "deu");
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].search_string, source == Source::Legacy ? "müller" : "seedsuche");
  EXPECT_TRUE(storage::get_categories(conn, "eng").empty());
}

TEST_F(LegacyTakeoverTest, EachFileComesFromItsLegacyTokenOrElseFromItsSeed) {
  struct Case {
    const char* name;
    std::optional<std::string> key_file;  // nothing: no key file
    std::vector<std::string> missing;     // legacy files not present
    std::vector<std::string> truncated;   // legacy files cut in half
    bool devel_mode;
    // The expected source of each dataset, in the order of LEGACY_NAMES.
    Source longterm, training, categories;
  };
  // Line breaks after the key must not matter, a damaged or missing file moves only its own
  // dataset to the seed, and an unusable key moves all three. Developer mode leaves the sources as
  // they are; it only changes which encrypted files remain.
  const Case cases[] = {
      {"all three taken over", std::string(KEY) + "\n", {}, {}, false, Source::Legacy, Source::Legacy, Source::Legacy},
      {"key without line break", KEY, {}, {}, false, Source::Legacy, Source::Legacy, Source::Legacy},
      {"key with Windows line break", std::string(KEY) + "\r\n", {}, {}, false, Source::Legacy, Source::Legacy,
       Source::Legacy},
      {"training file missing", KEY, {"history_traindata"}, {}, false, Source::Legacy, Source::Seed, Source::Legacy},
      {"training file truncated", KEY, {}, {"history_traindata"}, false, Source::Legacy, Source::Seed, Source::Legacy},
      {"long-term file truncated", KEY, {}, {"longterm_data"}, false, Source::Seed, Source::Legacy, Source::Legacy},
      {"developer mode", KEY, {}, {}, true, Source::Legacy, Source::Legacy, Source::Legacy},
      {"wrong key", OTHER_KEY, {}, {}, false, Source::Seed, Source::Seed, Source::Seed},
      {"wrong key in developer mode", OTHER_KEY, {}, {}, true, Source::Seed, Source::Seed, Source::Seed},
      {"malformed key", "not a key", {}, {}, false, Source::Seed, Source::Seed, Source::Seed},
      {"no key file", std::nullopt, {}, {}, false, Source::Seed, Source::Seed, Source::Seed},
      {"no legacy files", KEY, LEGACY_NAMES, {}, false, Source::Seed, Source::Seed, Source::Seed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a fresh folder that hides the fixture's own, so no database or leftover file
    // from one case can influence the next.
    test::TempDir case_dir;
    const core::AppPaths paths = folders_in(case_dir.path());
    install_seeds(paths);
    write_legacy_files(paths);
    for (const auto& name : c.missing) fs::remove(paths.userdata / (name + ".csv"));
    // Sixty bytes keep just the start of the token. The signature stands at its end, so the rest
    // can no longer be verified.
    for (const auto& name : c.truncated) fs::resize_file(paths.userdata / (name + ".csv"), 60);
    if (c.key_file) write(legacy_key_file(paths), *c.key_file);
    auto conn = open_database(paths);

    decrypt_datasets(paths, conn, "deu", dictionary.language("deu"), c.devel_mode);

    expect_longterm_from(conn, c.longterm);
    expect_training_from(conn, c.training);
    expect_categories_from(conn, c.categories);
    const Source sources[] = {c.longterm, c.training, c.categories};
    for (std::size_t i = 0; i < LEGACY_NAMES.size(); ++i) {
      const auto& name = LEGACY_NAMES[i];
      SCOPED_TRACE(name);
      // The readable copy must be gone in every case, in developer mode too.
      EXPECT_FALSE(fs::exists(paths.userdata / (name + "_decrypted.csv")));
      // Only a file that was taken over is deleted; one that did not verify is the user's only copy.
      const bool was_there = std::find(c.missing.begin(), c.missing.end(), name) == c.missing.end();
      // For "training file truncated" the long-term and category files are deleted and the
      // training file stays; in developer mode all three stay even though they were taken over.
      EXPECT_EQ(fs::exists(paths.userdata / (name + ".csv")),
                was_there && (c.devel_mode || sources[i] == Source::Seed));
    }
    // The takeover does not delete the key file, even when all three datasets came from their
    // tokens; files that were kept could not be opened without it.
    EXPECT_EQ(fs::exists(legacy_key_file(paths)), c.key_file.has_value());
  }
}

TEST_F(LegacyTakeoverTest, AnAlteredTokenFallsBackForThatFileAlone) {
  write_legacy_files(paths);
  write(legacy_key_file(paths), KEY);
  std::string altered = CATEGORIES_TOKEN;
  // The replacement always differs from the old character and is still a valid Base64 letter, so
  // the token decodes as before and fails at its signature.
  altered[60] = altered[60] == 'A' ? 'B' : 'A';
  write(paths.userdata / "classification_deu.csv", altered);
  auto conn = open_database(paths);

  decrypt_datasets(paths, conn, "deu", dictionary.language("deu"), false);

  expect_longterm_from(conn, Source::Legacy);
  expect_training_from(conn, Source::Legacy);
  expect_categories_from(conn, Source::Seed);
  // The rejected file is kept while its neighbour is deleted, so the clean-up is decided for each
  // file as well.
  EXPECT_TRUE(fs::exists(paths.userdata / "classification_deu.csv"));
  EXPECT_FALSE(fs::exists(paths.userdata / "history_traindata.csv"));
}

TEST_F(LegacyTakeoverTest, TheCategoryFileFollowsTheLanguage) {
  write_legacy_files(paths);
  // The token itself is unchanged; only the file name carries the language. An English seed is
  // added too, so finding "müller" instead of "seedsearch" proves that the renamed file was used.
  fs::rename(paths.userdata / "classification_deu.csv", paths.userdata / "classification_eng.csv");
  write(paths.suppldata / "classification_eng.csv", "search;category;main\nseedsearch;Seed category;Seed main\n");
  write(legacy_key_file(paths), KEY);
  auto conn = open_database(paths);

  decrypt_datasets(paths, conn, "eng", dictionary.language("eng"), false);

  const auto rules = storage::get_categories(conn, "eng");
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].search_string, "müller");
  EXPECT_EQ(storage::get_training_data(conn, "eng").size(), 1u);
  // The prefix comes from the dictionary passed in: the same account is stored as
  // Langzeit_Girokonto in the German runs.
  EXPECT_EQ(storage::get_all_datafiles(conn)[0].filename, "Long-term_Girokonto");
  EXPECT_FALSE(fs::exists(paths.userdata / "classification_eng.csv"));
  EXPECT_FALSE(fs::exists(paths.userdata / "classification_eng_decrypted.csv"));
}

TEST_F(LegacyTakeoverTest, WithoutSeedsTheBuiltInRowsServeAndNoLongtermDataIsMade) {
  fs::remove_all(paths.suppldata);
  auto conn = open_database(paths);

  decrypt_datasets(paths, conn, "deu", dictionary.language("deu"), false);

  EXPECT_TRUE(storage::get_all_datafiles(conn).empty());
  // Each seed and token for these two datasets holds one row, so a count of three can come only
  // from the built-in rows.
  EXPECT_EQ(storage::get_training_data(conn, "deu").size(), 3u);
  EXPECT_EQ(storage::get_categories(conn, "deu").size(), 3u);
  for (const auto& name : LEGACY_NAMES) EXPECT_FALSE(fs::exists(paths.userdata / (name + "_decrypted.csv")));
}

TEST_F(LegacyTakeoverTest, PlainCopiesAreRemovedAndEncryptedFilesKeptWhenTheDatabaseFails) {
  write_legacy_files(paths);
  write(legacy_key_file(paths), KEY);
  // No tables: the first import fails.
  storage::Connection conn(paths.database_file(), storage::PassPhrase("0123456789abcdef"));

  // The failure must reach the caller as an Error and not end in a silent fallback to the seeds,
  // which could not be stored either.
  EXPECT_THROW(decrypt_datasets(paths, conn, "deu", dictionary.language("deu"), false), Error);

  // This fixes the order of the clean-up: encrypted files may be deleted only after the import has
  // succeeded, whereas the plain copies must be removed on the error path as well. Otherwise a
  // failed import would lose the user's data or leave it readable on disk.
  for (const auto& name : LEGACY_NAMES) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs::exists(paths.userdata / (name + "_decrypted.csv")));
    EXPECT_TRUE(fs::exists(paths.userdata / (name + ".csv")));
  }
}

}  // namespace
}  // namespace zuna::runtime
