#include "runtime/data_worker_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/language_dictionary.hpp"
#include "runtime/startup_setup.hpp"
#include "runtime/user_database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

using namespace std::chrono_literals;

// A real data worker process, driven from the test as the window drives it.
class DataWorkerSessionTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  core::AppPaths paths = core::resolve_app_paths(dir.path() / "userdata");
  core::LanguageDictionary dictionary;
  std::unique_ptr<DataWorkerSession> session;

  void SetUp() override {
    run_startup_setup(paths, "de_DE");
    session = std::make_unique<DataWorkerSession>(paths, "de_DE.UTF-8", dictionary.lang_deu);
  }

  // Polls as the idle callback does, counting the calls that found nothing yet.
  core::Message poll_until_reply(int& empty_polls) {
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < give_up) {
      if (auto reply = session->driver().poll()) return *reply;
      ++empty_polls;
      std::this_thread::sleep_for(1ms);
    }
    throw std::runtime_error("no reply from the data worker");
  }

  core::Message poll_until_reply() {
    int ignored = 0;
    return poll_until_reply(ignored);
  }

  void import_giro() {
    const std::string statement = std::string(ZUNA_TEST_FIXTURES_DIR) + "/import/banks/dkb_giro.csv";
    session->driver().send("rawimport_start", {{{"giro", statement, "csv_rawdata"}}, "raw_data"});
    int empty_polls = 0;
    const auto reply = poll_until_reply(empty_polls);
    ASSERT_EQ(reply.key, "rawimport_end");
    ASSERT_EQ(reply.payload[0], nlohmann::json::object());
  }
};

TEST_F(DataWorkerSessionTest, AReplyPolledForBeforeItArrivedIsTakenLater) {
  const std::string statement = std::string(ZUNA_TEST_FIXTURES_DIR) + "/import/banks/dkb_giro.csv";
  EXPECT_FALSE(session->driver().poll());
  session->driver().send("rawimport_start", {{{"giro", statement, "csv_rawdata"}}, "raw_data"});
  int empty_polls = 0;
  const auto reply = poll_until_reply(empty_polls);
  EXPECT_EQ(reply.key, "rawimport_end");
  EXPECT_EQ(reply.payload.at(0), nlohmann::json::object());
  EXPECT_EQ(reply.payload.at(1), "raw_data");
  // The import takes far longer than one poll, so the first polls found nothing.
  EXPECT_GT(empty_polls, 0);
  EXPECT_FALSE(session->driver().poll());
}

TEST_F(DataWorkerSessionTest, ChartDataThatCannotBeBuiltFailsAfterTheWorkbookAndTheRetraining) {
  import_giro();
  const auto results = dir.path() / "results";
  session->driver().send("start_export", {results.string(), {"giro"}, "all_plots"});
  auto reply = poll_until_reply();
  ASSERT_EQ(reply.key, "export_start");

  // While the user reads the workbook message, the category rules the charts need vanish.
  UserDatabase(paths).connect().execute("DROP TABLE categories");
  session->driver().acknowledge();

  reply = poll_until_reply();
  EXPECT_EQ(reply.key, "machinemodel_updated");  // acknowledged by the driver
  reply = poll_until_reply();
  EXPECT_EQ(reply.key, "export_error");
  EXPECT_EQ(reply.payload[0], "prgrsswin_datavis_err8");

  bool workbook_written = false;
  for (const auto& file : std::filesystem::recursive_directory_iterator(results)) {
    workbook_written = workbook_written || file.path().extension() == ".xlsx";
  }
  EXPECT_TRUE(workbook_written);
}

}  // namespace
}  // namespace zuna::runtime
