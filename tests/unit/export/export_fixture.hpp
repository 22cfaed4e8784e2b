/*
 * Sets up what the export and chart tests share: a database in a temporary directory with four
 * category rules, a German sample account and short ways to run the export stages. A test fills
 * the database through add_dataset, then calls export_workbooks for the whole chain, or
 * make_export and categoriser to run or break single stages. The chrono names are opened to the
 * namespace here, so the tests can write dates such as 2024y / March / 14d.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "classify/classification_process.hpp"
#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"
#include "core/locale_settings.hpp"
#include "export/data_export.hpp"
#include "storage/connection.hpp"
#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::exporter::testing {

using namespace std::chrono;

inline constexpr const char* GERMAN = "de_DE.utf-8";
inline constexpr const char* AMERICAN = "en_US.utf-8";
inline constexpr const char* BRITISH = "en_GB.utf-8";

// Replaces the day by 1, so 28 February 2024 becomes 1 February 2024 and bookings of one month get
// the same key.
inline sys_days first_of_month(sys_days day) {
  const year_month_day date(day);
  return sys_days(date.year() / date.month() / 1d);
}

// The dataset id is left for add_dataset to fill in, and the month follows from the day, so the
// two cannot disagree.
inline storage::Account_data account_row(sys_days day, double val, std::string cat, std::string main_cat,
                                         std::string text, std::string act = "Lastschrift") {
  storage::Account_data row;
  row.time1 = day;
  row.time2 = day + days(1);
  row.month = first_of_month(day);
  row.act = std::move(act);
  row.booking_text = std::move(text);
  row.booking_value = val;
  row.category = std::move(cat);
  row.main_category = std::move(main_cat);
  return row;
}

// A giro account over January and February 2024 with the category sums Gehalt +2500,
// Zinsen +30, Erstattung 0, Miete -800, Lebensmittel -120 (balance +1610, 860 in January,
// 750 in February). The bookings carry main categories that the rules do not give.
inline std::vector<storage::Account_data> giro_rows() {
  // Rows run oldest first, the reverse of the exported order. Tests count on nine rows with nine
  // different texts as well as on the sums.
  return {
      account_row(2024y / January / 5d, 50, "Erstattung", "Einkauf", "Rückzahlung Versand"),
      account_row(2024y / January / 12d, -70, "Lebensmittel", "Lebenshaltung", "EDEKA Markt"),
      account_row(2024y / January / 20d, -400, "Miete", "Wohnen", "Miete Januar"),
      account_row(2024y / January / 30d, 30, "Zinsen", "Einkommen", "Zinsen 2023", "Gutschrift"),
      account_row(2024y / January / 31d, 1250, "Gehalt", "Einkommen", "Lohn Januar", "Gutschrift"),
      account_row(2024y / February / 5d, -50, "Erstattung", "Einkauf", "Versand"),
      account_row(2024y / February / 10d, -50, "Lebensmittel", "Lebenshaltung", "EDEKA Center"),
      account_row(2024y / February / 20d, -400, "Miete", "Wohnen", "Miete Februar"),
      account_row(2024y / February / 28d, 1250, "Gehalt", "Einkommen", "Lohn Februar", "Gutschrift"),
  };
}

class ExportTest : public ::testing::Test {
 protected:
  // Members are initialised in this order and destroyed in reverse: conn and out need the path
  // from dir, and conn is gone before dir is.
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  core::LanguageDictionary dictionary;
  std::filesystem::path out = dir.path() / "results";

  void SetUp() override {
    // The tables must exist before rules can be added. Erstattung gets no rule, so that tests can
    // see the fallback main category.
    storage::create_tables(conn);
    storage::add_categories(conn, {rule("lohn", "Gehalt", "Einkommen", true),
                                   rule("zinsen", "Zinsen", "Einkommen", true),
                                   rule("miete", "Miete", "Wohnen & gr.\nAnschaffungen"),
                                   rule("edeka", "Lebensmittel", "Lebenshaltung")});
  }

  static storage::Categories rule(std::string search, std::string cat, std::string main, bool income = false) {
    return {0, std::move(search), std::move(cat), std::move(main), income, "deu"};
  }

  // Rows are taken by value because they are stamped with the id that the new record receives,
  // which has to happen before they are stored. With no rows, just the record is written.
  std::int64_t add_dataset(const std::string& name, std::optional<std::string> account, const std::string& process_type,
                           std::vector<storage::Account_data> rows = {},
                           std::optional<std::string> raw_table = std::nullopt) {
    const std::int64_t id = storage::add_datafile(conn, {0, name, std::move(account), std::move(raw_table), process_type});
    for (auto& row : rows) row.datafile_id = id;
    if (!rows.empty()) storage::add_cleaned_data(conn, rows);
    return id;
  }

  // The language code is derived from the locale, so texts and number formats cannot drift apart.
  DataExport make_export(const char* locale = GERMAN) const {
    const std::string language = core::working_language(locale);
    return DataExport(core::LocaleFormat(locale), language, dictionary.language(language));
  }

  classify::ClassificationProcess categoriser(const std::string& language = "deu") {
    return classify::ClassificationProcess(language, dictionary.language(language), ZUNA_SUPPLDATA_DIR_FOR_TESTS, conn);
  }

  // prepare_exportdata, aggregate_data and excel_output for the given names in March 2024.
  DataExport export_workbooks(const std::vector<std::string>& names, const char* locale = GERMAN) {
    DataExport data_export = make_export(locale);
    // The classifier has to work in the same language as the export, hence the second lookup from
    // the locale.
    const auto classifier = categoriser(core::working_language(locale));
    expect_success(data_export.prepare_exportdata(conn, out, names, "all_plots", 2024y / March / 14d));
    expect_success(data_export.output_data(ExportStage::AggregateData, conn, &classifier));
    expect_success(data_export.output_data(ExportStage::ExcelOutput, conn));
    return data_export;
  }

  // Records a failure without ending the test, and prints the key and reason so the failing stage
  // can be told from the log.
  static void expect_success(const StageResult& result) {
    EXPECT_TRUE(result.succeeded()) << result.failure_key << ": " << result.reason;
  }
};

}  // namespace zuna::exporter::testing
