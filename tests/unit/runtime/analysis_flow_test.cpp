/*
 * Runs the whole analysis flow on a small database and checks the order of its steps, its
 * callbacks and its report. The tests store datasets, set options and let the flow call back for
 * the joins and for the cash book result. What a callback sees in the database at that moment
 * shows which steps have already run. A refused join ends the flow with an exception, while
 * results stored by earlier steps remain.
 */
#include "runtime/analysis_flow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "prepare/preparation_error.hpp"
#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

using Names = std::vector<std::string>;
using Join = AnalysisFlow::Join;

// Builds one booking in a fixed month, with the month field set to the first of that month. The
// dataset id is left open because add_dataset fills it in once the dataset is stored.
storage::Account_data payment(unsigned day, double value, const std::string& text) {
  storage::Account_data row;
  row.time1 = std::chrono::sys_days(std::chrono::year{2026} / 3 / day);
  row.time2 = row.time1;
  row.month = std::chrono::sys_days(std::chrono::year{2026} / 3 / 1);
  row.act = "Lastschrift";
  row.booking_text = text;
  row.booking_value = value;
  row.category = "Lebensmittel";
  row.main_category = "Lebensmittel & Haushalt";
  return row;
}

// The window's way through the flow: the joins are chosen on the way, the cash-book report is
// told between its step and the next.
class AnalysisFlowTest : public ::testing::Test {
 protected:
  // The directory comes before the connection that opens a file in it, and the dictionary before
  // the flow that is built from its language entry.
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  core::LanguageDictionary dictionary;
  AnalysisFlow flow{"deu", dictionary.language("deu")};

  void SetUp() override { storage::create_tables(conn); }

  // The rows are taken by value, so writing the ids does not touch the caller's data. With no
  // rows, the dataset is stored without any bookings, which is enough where just its name and type
  // matter.
  void add_dataset(const std::string& name, const std::optional<std::string>& account, const std::string& type,
                   std::vector<storage::Account_data> rows = {}) {
    // The dataset has to be stored first because its new id links the rows to it.
    const auto id = storage::add_datafile(conn, {0, name, account, std::nullopt, type});
    for (auto& row : rows) row.datafile_id = id;
    if (!rows.empty()) storage::add_cleaned_data(conn, rows);
  }

  Names stored_names() {
    Names names;
    for (const auto& d : storage::get_all_datafiles(conn)) names.push_back(d.filename.value_or(""));
    return names;
  }

  bool stored(const std::string& name) {
    const auto names = stored_names();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

TEST_F(AnalysisFlowTest, TheJoinChoiceIsOfferedEveryDatasetButRoundiesAndCashBookAndItsJoinsAreStored) {
  add_dataset("giro", "Giro", "session", {payment(2, -12.3, "Markt")});
  add_dataset("Haushaltsbuch", std::nullopt, "cashbook");
  add_dataset("karte", "Karte", "session", {payment(3, -4.5, "Bäcker")});
  add_dataset("Sparcents", "Giro", "roundies");
  add_dataset("Langzeit_Giro", "Giro", "longterm");
  Names offered;
  AnalysisFlow::Options options;
  // Keeps the offered names for the check below and answers with one join of two datasets.
  options.choose_joins = [&](const Names& names) {
    offered = names;
    return std::vector<Join>{{"beide", {"giro", "karte"}}};
  };
  const auto report = flow.run(conn, options);
  // Of five stored datasets, the cash book and the roundies are left out; the other three are
  // offered in the order they were stored.
  EXPECT_EQ(offered, (Names{"giro", "karte", "Langzeit_Giro"}));
  EXPECT_TRUE(stored("beide"));
  EXPECT_TRUE(std::any_of(report.steps.begin(), report.steps.end(), [](const AnalysisFlow::Step& s) {
    // Each joined dataset holds one booking, so the new dataset must report two added rows.
    return s.step == "join" && s.change.name == "beide" && s.change.created && s.change.added == 2;
  }));
}

TEST_F(AnalysisFlowTest, WithOneDatasetToJoinNoChoiceIsAskedAndNothingJoined) {
  add_dataset("giro", "Giro", "session", {payment(2, -12.3, "Markt")});
  // The cash book does not count as a dataset to join, so just one is left and the callback must
  // not be called.
  add_dataset("Haushaltsbuch", std::nullopt, "cashbook");
  bool asked = false;
  AnalysisFlow::Options options;
  options.choose_joins = [&](const Names&) {
    asked = true;
    return std::vector<Join>{};
  };
  const auto report = flow.run(conn, options);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(std::none_of(report.steps.begin(), report.steps.end(),
                           [](const AnalysisFlow::Step& s) { return s.step == "join"; }));
}

TEST_F(AnalysisFlowTest, AJoinChosenOnTheWayUnderATakenNameIsRefusedAfterTheStepsBeforeIt) {
  add_dataset("giro", "Giro", "session", {payment(2, -12.3, "Markt")});
  add_dataset("karte", "Karte", "session", {payment(3, -4.5, "Bäcker")});
  AnalysisFlow::Options options;
  // Gives the flow a step before the join whose result can be seen in the database.
  options.roundies = true;
  options.choose_joins = [](const Names&) { return std::vector<Join>{{"giro", {"giro", "karte"}}}; };
  // The join becomes known when the callback returns, so its taken name can't be refused before
  // the earlier steps have run.
  EXPECT_THROW(flow.run(conn, options), prepare::PreparationError);
  EXPECT_TRUE(stored("Sparcents"));
  const auto names = stored_names();
  // One dataset named giro shows that the refused join did not store a second one under the same
  // name.
  EXPECT_EQ(std::count(names.begin(), names.end(), "giro"), 1);
}

TEST_F(AnalysisFlowTest, TheCashBookResultIsToldBeforeTheNextStepRuns) {
  add_dataset("giro", "Giro", "session", {payment(2, -12.3, "Markt")});
  add_dataset("Haushaltsbuch", std::nullopt, "cashbook");
  // Stays empty if the callback is never called, which keeps that case apart from a call that came
  // too early or too late.
  std::optional<bool> roundies_there_when_told;
  AnalysisFlow::Options options;
  options.cashbook = true;
  options.roundies = true;
  // Looks into the database at the time of the call: Sparcents must not exist yet, because the
  // roundies step comes next.
  options.cashbook_done = [&](const AnalysisFlow::CashbookResult&) { roundies_there_when_told = stored("Sparcents"); };
  const auto report = flow.run(conn, options);
  // Stops the test here if there was no call, since reading an empty optional below would be
  // undefined.
  ASSERT_TRUE(roundies_there_when_told.has_value());
  EXPECT_FALSE(*roundies_there_when_told);
  EXPECT_TRUE(stored("Sparcents"));
  EXPECT_TRUE(report.cashbook.has_value());
  // The cash book step ran too, but just the new roundies dataset is listed for export.
  EXPECT_EQ(report.export_names, Names{"Sparcents"});
}

}  // namespace
}  // namespace zuna::runtime
