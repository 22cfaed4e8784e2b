/*
 * Drives a DataProcess directly inside the test: a request goes straight into handle(), and the
 * reply is read from the other end of a message channel once the maindataread event is set. The
 * worker behaves as a state machine that wants init_dataclasses first, then waits in Idle, and
 * moves a staged export on with each job_completed, so the tests check the reply key together with
 * the state. The last two tests leave this pattern: one lets run() loop until it is told to stop,
 * the other polls a DataChannelDriver against a bare channel.
 */
#include "runtime/data_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/dictionary_json.hpp"
#include "core/language_dictionary.hpp"
#include "runtime/data_channel_driver.hpp"
#include "runtime/startup_setup.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

using namespace std::chrono_literals;
using State = DataProcess::State;

// A data worker run in this process, one request at a time, with the interface's end of the
// channel in the test's hand.
class DataProcessTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  core::AppPaths paths = core::resolve_app_paths(dir.path() / "userdata");
  core::CrossProcessEvent shutdown;
  core::CrossProcessEvent maindataread;
  // Only a starting value: the partner of this end is destroyed at once. SetUp puts in the end
  // whose partner the worker holds.
  core::MessageChannel interface_end = core::MessageChannel::create_pair().first;
  std::unique_ptr<DataProcess> worker;
  core::LanguageDictionary dictionary;

  // The startup setup has to come before any request, because initialisation fails without a
  // readable database at paths.database_file().
  void SetUp() override {
    run_startup_setup(paths, "de_DE");
    auto [interface, worker_end] = core::MessageChannel::create_pair();
    interface_end = std::move(interface);
    worker = std::make_unique<DataProcess>(shutdown, maindataread, std::move(worker_end), paths);
  }

  // Hands a request to the worker and takes its reply as the interface does.
  std::optional<core::Message> request(const std::string& key, nlohmann::json payload) {
    // handle() has finished when the event is checked, so an unset event means that the request
    // was dropped, which the tests see as nullopt. The event is cleared before the receive so that
    // the next request cannot mistake this signal for its own. The reply must already be in the
    // channel, hence the wait of 0ms.
    worker->handle({key, std::move(payload)});
    if (!maindataread.is_set()) return std::nullopt;
    maindataread.clear();
    return interface_end.receive(0ms);
  }

  // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
  // with a worker that is not initialised.
  void initialise() {
    const auto reply = request("init_dataclasses", {"de_DE.UTF-8", core::dictionary_to_json(dictionary.lang_deu)});
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->key, "machinemodel_started");
  }

  // The first payload element maps failed files to their codes, so an empty object means that the
  // statement was imported and "giro" can be exported.
  void import_giro() {
    const std::string statement = std::string(ZUNA_TEST_FIXTURES_DIR) + "/import/banks/dkb_giro.csv";
    const auto reply = request("rawimport_start", {{{"giro", statement, "csv_rawdata"}}, "raw_data"});
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->payload[0], nlohmann::json::object());
  }
};

TEST_F(DataProcessTest, NothingButInitialisationIsTakenFirst) {
  EXPECT_FALSE(request("rawimport_start", {nlohmann::json::array(), "raw_data"}));
  EXPECT_FALSE(request("job_completed", ""));
  EXPECT_EQ(worker->state(), State::WaitingForInit);
  initialise();
  EXPECT_EQ(worker->state(), State::Idle);
  // A stray acknowledgement is dropped.
  EXPECT_FALSE(request("job_completed", ""));
}

TEST_F(DataProcessTest, AnImportOfFailingFilesEndsWithOneReplyHoldingEveryCode) {
  initialise();
  // Two different failures: leer.csv exists but is empty and gives Err01, while bild.png is never
  // created and comes with the type "unknow data file", which gives Err00.
  std::ofstream(dir.path() / "leer.csv") << "";
  const auto reply = request("rawimport_start", {{{"leer", (dir.path() / "leer.csv").string(), "csv_rawdata"},
                                                  {"bild", (dir.path() / "bild.png").string(), "unknow data file"}},
                                                 "raw_data"});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->key, "rawimport_end");
  // JSON objects compare by key, so this says nothing about order; the outcomes list below does.
  EXPECT_EQ(reply->payload.at(0), nlohmann::json({{"bild", "Err00"}, {"leer", "Err01"}}));
  EXPECT_EQ(reply->payload.at(1), "raw_data");
  // Beside the mapping, one outcome per file in request order.
  const auto& outcomes = reply->payload.at(2);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0]["name"], "leer");
  EXPECT_EQ(outcomes[0]["code"], "Err01");
  EXPECT_EQ(outcomes[1]["code"], "Err00");
  EXPECT_FALSE(outcomes[1]["reason"].get<std::string>().empty());
  EXPECT_EQ(worker->state(), State::Idle);
}

// Whatever goes wrong, the interface gets its reply and never waits for one that does not come.
TEST_F(DataProcessTest, ADatabaseThatCannotBeReadGetsARepliedFailure) {
  // Overwrites the database with 8192 bytes that are no database. The worker must stay in
  // WaitingForInit afterwards, or the second initialisation further down would not be taken.
  std::ofstream(paths.database_file(), std::ios::trunc) << std::string(8192, 'x');
  const auto start = request("init_dataclasses", {"de_DE.UTF-8", core::dictionary_to_json(dictionary.lang_deu)});
  ASSERT_TRUE(start);
  EXPECT_EQ(start->key, "dataworker_error");
  EXPECT_NE(start->payload.at(0).get<std::string>().find(paths.database_file().string()), std::string::npos);
  EXPECT_EQ(worker->state(), State::WaitingForInit);

  // Once the database is back, the worker starts; an import that then loses it fails every file.
  std::filesystem::remove(paths.database_file());
  run_startup_setup(paths, "de_DE");
  initialise();
  // The database breaks while the worker is Idle. Neither CSV file exists either, yet both get
  // Err99, so the database failure decides the code and not the missing file.
  std::ofstream(paths.database_file(), std::ios::trunc) << std::string(8192, 'x');
  const auto reply = request("rawimport_start", {{{"a", "/nonexistent/a.csv", "csv_rawdata"},
                                                  {"b", "/nonexistent/b.csv", "csv_rawdata"}},
                                                 "raw_data"});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->key, "rawimport_end");
  EXPECT_EQ(reply->payload.at(0), nlohmann::json({{"a", "Err99"}, {"b", "Err99"}}));
  EXPECT_EQ(worker->state(), State::Idle);
}

TEST_F(DataProcessTest, AnExportOfNothingRetrainsAndEndsAfterTheAcknowledgement) {
  initialise();
  // With an empty dataset list there is no workbook stage: the first reply already reports the
  // retrained model, and the worker then holds its closing reply back until job_completed arrives.
  auto reply = request("start_export", {dir.path().string(), nlohmann::json::array(), "all_plots"});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->key, "machinemodel_updated");
  EXPECT_EQ(worker->state(), State::AwaitingNoExportAck);
  // While the acknowledgement is due, another request is dropped without a reply and leaves the
  // state as it was; the job_completed after it still ends the export.
  EXPECT_FALSE(request("rawimport_start", {nlohmann::json::array(), "raw_data"}));
  reply = request("job_completed", "");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->key, "evalnoexport_succ");
  EXPECT_EQ(reply->payload, nlohmann::json({"prgrsswin_dataprep_succ", ""}));
  EXPECT_EQ(worker->state(), State::Idle);
}

TEST_F(DataProcessTest, AFailedWorkbookGivesExactlyOneErrorReply) {
  initialise();
  import_giro();
  const auto blocked = dir.path() / "kein_ordner";
  std::ofstream(blocked) << "a file where the result folder should go";
  auto reply = request("start_export", {blocked.string(), {"giro"}, "all_plots"});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->key, "export_error");
  EXPECT_EQ(reply->payload[0], "prgrsswin_dataxprt_err7");
  EXPECT_EQ(worker->state(), State::Idle);
  // The error ends the export by itself: the worker is Idle without an acknowledgement, and no
  // second message waits in the channel.
  EXPECT_FALSE(interface_end.receive(0ms));
}

// Charts are drawn beside the workbook, but they reach the result folder only with the chart
// stages: a workbook that cannot be written keeps the charts of the last export.
TEST_F(DataProcessTest, AFailedWorkbookKeepsTheChartsOfTheLastExport) {
  initialise();
  import_giro();
  const auto results = dir.path() / "results";
  // Acknowledges stage after stage until the export reports its end. A stage without a reply
  // breaks the loop and comes back as "no reply", so the assertion shows a hang as a plain text
  // mismatch.
  const auto export_until_error_or_success = [&] {
    auto reply = request("start_export", {results.string(), {"giro"}, "all_plots"});
    while (reply && reply->key != "export_error" && reply->key != "export_succ") reply = request("job_completed", "");
    return reply ? reply->key : std::string("no reply");
  };
  const auto entries = [&] {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(results)) found.push_back(entry.path());
    return found;
  };
  // Counts entries whose name starts with a dot, at any depth. Zero after both exports means that
  // none are left in the result folder, whether the export succeeded or failed.
  const auto hidden = [&] {
    const auto all = entries();
    return std::count_if(all.begin(), all.end(), [](const auto& path) { return path.filename().string()[0] == '.'; });
  };

  ASSERT_EQ(export_until_error_or_success(), "export_succ");
  EXPECT_EQ(hidden(), 0);
  std::filesystem::path chart;
  std::filesystem::path workbook;
  // The order of a directory walk is unspecified, so this settles on whichever PNG comes last; any
  // chart will do.
  for (const auto& path : entries()) {
    if (path.extension() == ".png") chart = path;
    if (path.extension() == ".xlsx") workbook = path;
  }
  ASSERT_FALSE(chart.empty());
  ASSERT_FALSE(workbook.empty());
  // The marker text makes a rewritten chart recognisable. A folder then takes the workbook's name,
  // and its subfolder keeps it from being removed as an empty directory, so the second export
  // cannot write there.
  std::ofstream(chart) << "the chart of the last export";
  std::filesystem::remove(workbook);
  std::filesystem::create_directories(workbook / "in the way");

  EXPECT_EQ(export_until_error_or_success(), "export_error");
  std::ifstream kept(chart);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the chart of the last export");
  EXPECT_EQ(hidden(), 0);
  EXPECT_EQ(worker->state(), State::Idle);
}

TEST_F(DataProcessTest, TheLoopEndsOnShutdownAndWhenTheInterfaceHasGone) {
  // The event may be set before or after run() starts; the join returns in both cases only if the
  // loop notices it.
  std::thread loop([&] { worker->run(); });
  shutdown.set();
  loop.join();
  EXPECT_EQ(worker->state(), State::Stopped);

  // With shutdown cleared again, the closed channel is the one reason left for the orphan to stop.
  // It is closed before run(), so no second thread is needed.
  shutdown.clear();
  auto [interface, worker_end] = core::MessageChannel::create_pair();
  DataProcess orphan(shutdown, maindataread, std::move(worker_end), paths);
  interface.close();
  orphan.run();
  EXPECT_EQ(orphan.state(), State::Stopped);
}

TEST(DataChannelDriver, TakesARepliesOnlyWhenSignalledAndAcknowledgesRetraining) {
  core::CrossProcessEvent maindataread;
  auto [interface, worker] = core::MessageChannel::create_pair();
  DataChannelDriver driver(maindataread, interface);
  EXPECT_FALSE(driver.poll());

  worker.send({"machinemodel_updated", ""});
  EXPECT_FALSE(driver.poll());  // not signalled yet: the worker has not finished its reply
  maindataread.set();
  const auto reply = driver.poll();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->key, "machinemodel_updated");
  // Taking the reply also resets the signal, and for machinemodel_updated the driver sends
  // job_completed itself, without a call from the interface.
  EXPECT_FALSE(maindataread.is_set());
  EXPECT_EQ(worker.receive(100ms)->key, "job_completed");

  worker.close();
  // The event is not set here, yet poll() throws: a worker that has gone is noticed without
  // waiting for a signal.
  EXPECT_THROW(driver.poll(), core::ChannelClosed);
}

}  // namespace
}  // namespace zuna::runtime
