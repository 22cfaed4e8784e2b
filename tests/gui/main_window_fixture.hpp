#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/app_paths.hpp"
#include "core/cross_process_event.hpp"
#include "core/language_dictionary.hpp"
#include "core/message_channel.hpp"
#include "gtk_test_support.hpp"
#include "gui/main_app.hpp"
#include "gui/main_functions.hpp"
#include "gui/progress_bar_window.hpp"
#include "runtime/startup_setup.hpp"
#include "runtime/user_database.hpp"
#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::test {

// Runs the main loop until the condition holds or the time is up; true when it held.
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The next message on a channel, taken while the main loop runs, so that the window can send it.
inline std::optional<core::Message> receive_while_running(core::MessageChannel& channel,
                                                          std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  std::optional<core::Message> message;
  wait_until([&] { return (message = channel.receive(std::chrono::milliseconds(0))).has_value(); }, limit);
  return message;
}

inline storage::Account_data booking(int year, unsigned month, unsigned day, double value, const std::string& text,
                                     const std::string& category, const std::string& main_category) {
  storage::Account_data row;
  row.time1 = std::chrono::sys_days(std::chrono::year{year} / month / day);
  row.time2 = row.time1;
  row.month = std::chrono::sys_days(std::chrono::year{year} / month / 1);
  row.act = "Lastschrift";
  row.booking_text = text;
  row.booking_value = value;
  row.category = category;
  row.main_category = main_category;
  return row;
}

// The main window on a real database in a fresh user-data folder, with the test in the data
// worker's place at the other end of both channels.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_gtk();
    paths = core::resolve_app_paths(dir.path() / "userdata");
    state.emplace(runtime::run_startup_setup(paths, "de_DE"));
    // Past the first start: no basic settings, no workbook hint.
    state->prefs.startcount = 5;
    state->prefs.accnames = {"Girokonto", "Tagesgeld"};
  }

  void TearDown() override {
    window.reset();
    process_events();
  }

  storage::Connection connect() const { return runtime::UserDatabase(paths).connect(); }

  std::int64_t add_dataset(const std::string& name, const std::string& account, const std::string& process_type,
                           std::vector<storage::Account_data> rows) {
    auto conn = connect();
    const auto id = storage::add_datafile(conn, storage::Datafile{0, name, account, std::nullopt, process_type});
    for (auto& row : rows) row.datafile_id = id;
    storage::add_cleaned_data(conn, rows);
    return id;
  }

  gui::MainApp& open_window() {
    window = std::make_unique<gui::MainApp>(
        runtime::InterfaceEnds{shutdown, maindataread, data_ends.first, dash_ends.first}, *state);
    process_events();
    return *window;
  }

  // What the data worker would do: reply and set the event.
  void worker_reply(const std::string& key, nlohmann::json payload) {
    data_ends.second.send({key, std::move(payload)});
    maindataread.set();
  }

  const core::DictSection& gui_texts() const { return core::section(dictionary.lang_deu, "GUI_Windows_vars"); }
  std::string header(std::size_t column) const {
    return core::texts(gui_texts(), "mainwin_rightpaned_colhead", 0).at(column - 1);
  }

  Gtk::TreeView& files_view() { return *window->treeviews.at("files_view"); }
  Gtk::TreeView& basdata_view() { return *window->treeviews.at("basdata_view"); }

  // Selects the dataset row of that name, as a click in the tree does.
  void select_dataset(const std::string& name) {
    auto model = files_view().get_model();
    model->foreach_iter([&](const Gtk::TreeModel::iterator& row) {
      Glib::ustring text;
      row->get_value(0, text);
      if (text.raw() != name) return false;
      files_view().expand_to_path(model->get_path(row));
      files_view().get_selection()->select(row);
      return true;
    });
    process_events();
  }

  // Column `column` of the shown rows, top to bottom.
  std::vector<std::string> shown_column(int column) {
    std::vector<std::string> texts;
    for (const auto& row : basdata_view().get_model()->children()) {
      Glib::ustring text;
      row.get_value(column, text);
      texts.push_back(text.raw());
    }
    return texts;
  }

  std::vector<std::int64_t> shown_ids() {
    std::vector<std::int64_t> ids;
    for (const auto& row : basdata_view().get_model()->children()) {
      gint64 id = 0;
      row.get_value(0, id);
      ids.push_back(id);
    }
    return ids;
  }

  void click_header(int column) {
    basdata_view().get_column(column)->clicked();
    process_events();
  }

  void select_shown_rows(const std::vector<int>& positions) {
    auto selection = basdata_view().get_selection();
    selection->unselect_all();
    for (const int position : positions) selection->select(Gtk::TreePath(std::to_string(position)));
  }

  // A choice in the drop-down cell of `column` in the shown row `position`.
  void choose_in_cell(int column, int position, const std::string& text) {
    auto* cell = dynamic_cast<Gtk::CellRendererCombo*>(basdata_view().get_column(column)->get_first_cell());
    ASSERT_NE(cell, nullptr);
    g_signal_emit_by_name(cell->gobj(), "edited", std::to_string(position).c_str(), text.c_str());
    process_events();
  }

  TempDir dir;
  core::AppPaths paths;
  std::optional<runtime::StartupState> state;
  const core::LanguageDictionary dictionary;
  core::CrossProcessEvent shutdown;
  core::CrossProcessEvent maindataread;
  std::pair<core::MessageChannel, core::MessageChannel> data_ends = core::MessageChannel::create_pair();
  std::pair<core::MessageChannel, core::MessageChannel> dash_ends = core::MessageChannel::create_pair();
  std::unique_ptr<gui::MainApp> window;
};

}  // namespace zuna::test
