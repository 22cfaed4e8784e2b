/*
 * Plays the data worker's and the dashboard's part against a real main window and checks which
 * windows, answers and saved state follow. Each test opens the window and most then put a reply on
 * a channel, run the GTK loop until the effect shows, and look at widgets, events or the database.
 * Changes to the startup state come before open_window, which hands that state to the window's
 * constructor. Where a message dialog is expected, its WindowAnswerer is built before the reply is
 * sent, because the dialog waits for an answer while the loop is running.
 */
#include <fstream>

#include "gui/basic_settings_window.hpp"
#include "main_window_fixture.hpp"

namespace zuna::test {
namespace {

using namespace std::chrono_literals;

void press_ok(Gtk::MessageDialog& dialog) { dialog.response(Gtk::RESPONSE_OK); }

// Binary mode keeps the bytes as they are, so two reads can be compared for an unchanged file. A
// file that cannot be opened gives an empty string.
std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(MainWindowTest, TheStartRequestCarriesTheLocaleAndTheMainWindowWaitsForTheReadyReply) {
  auto& main = open_window();
  // A plain receive is enough here: the request has to be on its way once open_window returns,
  // without further turns of the main loop.
  const auto request = data_ends.second.receive(1s);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->key, "init_dataclasses");
  EXPECT_EQ(request->payload.at(0), state->locale_set);
  EXPECT_TRUE(main.progresswin->get_visible());
  EXPECT_EQ(main.progresswin->get_title(), "ZUNA wird gestartet");
  EXPECT_FALSE(main.get_visible());

  worker_reply("machinemodel_started", "");
  ASSERT_TRUE(wait_until([&] { return main.get_visible(); }));
  EXPECT_FALSE(main.progresswin->get_visible());
  // The window has to clear the event after taking the reply, or the same signal would look like a
  // new message.
  EXPECT_FALSE(maindataread.is_set());
  EXPECT_EQ(main.progresswin->get_title(), "Datenverarbeitung läuft");
  EXPECT_TRUE(shown_windows<gui::BasicSettingsWindow>().empty());
}

TEST_F(MainWindowTest, TheFirstStartOpensTheBasicSettingsOnceTheWorkerIsReady) {
  // Replaces the fixture's 5 before the window is built from the state.
  state->prefs.startcount = 0;
  auto& main = open_window();
  worker_reply("machinemodel_started", "");
  ASSERT_TRUE(wait_until([] { return !shown_windows<gui::BasicSettingsWindow>().empty(); }));
  EXPECT_TRUE(main.get_visible());
  shown_windows<gui::BasicSettingsWindow>().front()->hide();
  process_events();
}

TEST_F(MainWindowTest, ARetrainedClassifierIsAcknowledgedAtOnceAndAnUnknownReplyIsDropped) {
  open_window();
  // Taken off the channel first, or the wait for the acknowledgement below would return this
  // request instead.
  ASSERT_TRUE(data_ends.second.receive(1s));  // the start request
  worker_reply("something_else", "");
  // An unknown key brings no answer, so the cleared event is the only sign that the window has
  // consumed the message.
  ASSERT_TRUE(wait_until([&] { return !maindataread.is_set(); }));
  worker_reply("machinemodel_updated", "");
  const auto ack = receive_while_running(data_ends.second);
  ASSERT_TRUE(ack) << "no acknowledgement";
  EXPECT_EQ(ack->key, "job_completed");
  // A further 200 ms of silence shows that the update was acknowledged once and that no late
  // answer to the unknown key follows.
  EXPECT_FALSE(receive_while_running(data_ends.second, 200ms));
}

TEST_F(MainWindowTest, TheDashboardsUpdateRequestIsAnsweredOnItsChannel) {
  open_window();
  // Sent without setting maindataread, unlike worker_reply, so the window has to notice the
  // request on the dashboard channel itself.
  dash_ends.second.send({"dashboard_updaterequest", ""});
  const auto answer = receive_while_running(dash_ends.second);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->key, "dashboard_getupdate");
}

TEST_F(MainWindowTest, TheWorkbookMessageIsAcknowledgedOnlyAfterTheUserClosedIt) {
  auto& main = open_window();
  ASSERT_TRUE(data_ends.second.receive(1s));
  main.progresswin->show();
  bool acknowledged_before_ok = false;
  WindowAnswerer<Gtk::MessageDialog> answer([&](Gtk::MessageDialog& dialog) {
    // Looks at the channel without waiting while the dialog is still open. An acknowledgement sent
    // too early would be taken here and set the flag, as would the start request had it not been
    // drained above.
    acknowledged_before_ok = data_ends.second.receive(0ms).has_value();
    press_ok(dialog);
  });
  worker_reply("export_start", {"prgrsswin_dataxprt_succ", ""});
  const auto ack = receive_while_running(data_ends.second);
  ASSERT_TRUE(wait_until([&] { return answer.answered(); }));
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->key, "job_completed");
  EXPECT_FALSE(acknowledged_before_ok);
  EXPECT_EQ(main.progresswin->get_title(), "Datenvisualisierung läuft");
}

TEST_F(MainWindowTest, ASuccessfulAnalysisEnablesTheDashboardButton) {
  state->prefs.startcount = 3;  // no donation question
  auto& main = open_window();
  std::string message;
  WindowAnswerer<Gtk::MessageDialog> answer([&](Gtk::MessageDialog& dialog) {
    message = dialog.property_secondary_text().get_value().raw();
    press_ok(dialog);
  });
  worker_reply("export_succ", {"prgrsswin_datavis_succ", "\n\n/tmp/ergebnis/!"});
  ASSERT_TRUE(wait_until([&] { return main.dashboard_btn.get_sensitive(); }));
  // The dialog shows the dictionary text for the payload's first element with the second appended
  // unchanged, line breaks included.
  EXPECT_EQ(message, core::text(gui_texts(), "prgrsswin_datavis_succ", 1) + "\n\n/tmp/ergebnis/!");
  EXPECT_FALSE(main.progresswin->get_visible());
}

TEST_F(MainWindowTest, AnImportReplySelectsTheFirstNewSessionDataset) {
  state->prefs.accnames.clear();  // no account to link the file to: the report refreshes at once
  auto& main = open_window();
  // Stored after the window opened, so the name and the rows checked below have to come from the
  // refresh that the reply causes.
  add_dataset("umsatz", "Girokonto", "session", {booking(2025, 4, 2, -3.5, "Kaffee", "Lebensmittel", "Essen")});
  // No import request is made in this test, so the list of files is filled by hand. The reply
  // names only kaputt as failed, which leaves umsatz to be reported as imported.
  main.mfunc->imported_files = {{"umsatz", "/daten/umsatz.csv", "csv_rawdata"},
                                {"kaputt", "/daten/kaputt.csv", "csv_rawdata"}};
  std::string message;
  WindowAnswerer<Gtk::MessageDialog> answer([&](Gtk::MessageDialog& dialog) {
    message = dialog.property_secondary_text().get_value().raw();
    press_ok(dialog);
  });
  // The JSON library turns the innermost pair into an object, so the payload is an array of three:
  // {"kaputt": "Err01"}, "raw_data" and an empty array.
  worker_reply("rawimport_end", {{{"kaputt", "Err01"}}, "raw_data", nlohmann::json::array()});
  ASSERT_TRUE(wait_until([&] { return main.name_label().get_text() == "umsatz"; }));
  EXPECT_NE(message.find("• umsatz"), std::string::npos);
  EXPECT_NE(message.find("• kaputt (Err01)"), std::string::npos);
  EXPECT_EQ(shown_column(5), std::vector<std::string>{"Kaffee"});
}

TEST_F(MainWindowTest, AWorkerThatCannotStartIsReportedAndNothingIsSaved) {
  const auto prefs_before = file_text(paths.prefs_file());
  auto& main = open_window();
  std::string message;
  WindowAnswerer<Gtk::MessageDialog> answer([&](Gtk::MessageDialog& dialog) {
    message = dialog.property_secondary_text().get_value().raw();
    press_ok(dialog);
  });
  worker_reply("dataworker_error", {"the database " + paths.database_file().string() + " cannot be read"});
  ASSERT_TRUE(wait_until([&] { return shutdown.is_set(); }));
  EXPECT_TRUE(answer.answered());
  EXPECT_NE(message.find(paths.database_file().string()), std::string::npos);
  EXPECT_EQ(main.exit_status(), 1);
  EXPECT_FALSE(main.get_visible());
  // A normal close writes the preferences, so equal bytes show that this way out skipped the
  // saving.
  EXPECT_EQ(file_text(paths.prefs_file()), prefs_before);
}

TEST_F(MainWindowTest, AWorkerThatHasGoneIsReportedInsteadOfWaitedFor) {
  auto& main = open_window();
  bool answered = false;
  WindowAnswerer<Gtk::MessageDialog> answer([&](Gtk::MessageDialog& dialog) {
    answered = true;
    press_ok(dialog);
  });
  // Neither a reply nor the event announces the end; the closed channel is all the window can go
  // by.
  data_ends.second.close();
  ASSERT_TRUE(wait_until([&] { return shutdown.is_set(); }));
  EXPECT_TRUE(answered);
  EXPECT_EQ(main.exit_status(), 1);
}

TEST_F(MainWindowTest, ClosingSavesThePreferencesAndRemovesTheSessionData) {
  add_dataset("giro", "Girokonto", "session", {booking(2025, 4, 2, -3.5, "Kaffee", "Lebensmittel", "Essen")});
  add_dataset("Langzeit_Girokonto", "Girokonto", "longterm", {});
  auto& main = open_window();
  // Closing has to write the account names held here back to the preferences, so Neu must turn up
  // last in the file.
  main.mfunc->account_names.push_back("Neu");
  // Closes synchronously: the event, the file and the database are checked next without running
  // the main loop.
  main.close_window();
  EXPECT_TRUE(shutdown.is_set());
  EXPECT_EQ(main.exit_status(), 0);
  const auto prefs = runtime::Preferences::read(paths.prefs_file());
  EXPECT_EQ(prefs.accnames, (std::vector<std::string>{"Girokonto", "Tagesgeld", "Neu"}));
  EXPECT_EQ(prefs.startcount, 5);
  auto conn = connect();
  const auto remaining = storage::get_all_datafiles(conn);
  ASSERT_EQ(remaining.size(), 1u);
  EXPECT_EQ(remaining.front().filename, "Langzeit_Girokonto");
}

TEST_F(MainWindowTest, MissingPicturesLeaveWindowsWithoutThem) {
  // An existing but empty folder takes the place of the supplementary data, so every picture
  // lookup there finds nothing.
  const TempDir empty;
  state->paths.suppldata = empty.path();
  auto& main = open_window();
  EXPECT_TRUE(main.progresswin->get_visible());
  worker_reply("machinemodel_started", "");
  ASSERT_TRUE(wait_until([&] { return main.get_visible(); }));
}

}  // namespace
}  // namespace zuna::test
