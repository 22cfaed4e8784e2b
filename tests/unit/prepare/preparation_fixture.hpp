/*
 * Gives the preparation tests their common ground: short builders for dates and bookings, and a
 * test base with an open database and a German DataPreparation. A test adds a dataset record,
 * whose id is written into its bookings, runs a preparation step, and reads texts or names back
 * for comparison. Each test gets a database of its own, so no state passes between tests.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "prepare/data_preparation.hpp"
#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::prepare {

// Not checked for validity: a day past the end of the month rolls over, so date(2024, 2, 30) is 1
// March.
inline std::chrono::sys_days date(int y, unsigned m, unsigned d) {
  return std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d));
}

inline std::chrono::sys_days first_of_month(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd(day);
  return std::chrono::sys_days(ymd.year() / ymd.month() / 1);
}

inline storage::Account_data booking(std::chrono::sys_days day, std::string text, double value,
                                     std::string category = "Lebensmittel",
                                     std::string main_category = "Lebenshaltung") {
  storage::Account_data row;
  row.time1 = day;
  // Both dates start out equal; tests about differing value dates overwrite time2 afterwards.
  row.time2 = day;
  row.month = first_of_month(day);
  row.act = "Lastschrift";
  row.booking_text = std::move(text);
  row.booking_value = value;
  row.category = std::move(category);
  row.main_category = std::move(main_category);
  return row;
}

// A real encrypted database in a fresh folder, and the German preparation.
class PreparationTest : public ::testing::Test {
 protected:
  // Declaration order matters: the folder must exist before the connection opens its file and
  // outlive it on destruction.
  zuna::test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  core::LanguageDictionary dictionary;
  DataPreparation prep{"deu", dictionary.lang_deu};

  void SetUp() override { storage::create_tables(conn); }

  std::int64_t add_dataset(const std::string& name, const std::optional<std::string>& account,
                           const std::string& process_type = "session",
                           const std::optional<std::string>& raw_table = std::nullopt) {
    return storage::add_datafile(conn, {0, name, account, raw_table, process_type});
  }

  std::int64_t add_dataset_with(const std::string& name, const std::optional<std::string>& account,
                                std::vector<storage::Account_data> rows, const std::string& process_type = "session") {
    const auto id = add_dataset(name, account, process_type);
    // The rows are a copy, so a caller can store the same bookings in several datasets.
    for (auto& row : rows) row.datafile_id = id;
    storage::add_cleaned_data(conn, rows);
    return id;
  }

  std::vector<std::string> texts_of(const std::string& name) {
    std::vector<std::string> texts;
    for (const auto& row : storage::get_cleaned_data(conn, name)) texts.push_back(row.booking_text.value_or("<null>"));
    return texts;
  }

  std::vector<std::string> dataset_names() {
    std::vector<std::string> names;
    for (const auto& datafile : storage::get_all_datafiles(conn)) names.push_back(datafile.filename.value_or("<null>"));
    return names;
  }
};

}  // namespace zuna::prepare
