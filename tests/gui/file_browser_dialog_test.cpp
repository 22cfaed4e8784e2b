/*
 * Checks how a FileBrowserDialog turns a choice of files or a folder into state on its owner: the
 * import list, the import folder and the result folder. Some tests hand paths straight to
 * take_choice, so they need no chooser and no real files. The others call open_filebrowser, which
 * blocks while a real chooser is shown; an answerer made before the call acts on it from the main
 * loop. In both kinds the checks run on the owner after the call has returned.
 */
#include "gui/file_browser_dialog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/gtk_test_support.hpp"
#include "support/temp_dir.hpp"

namespace zuna::gui {
namespace {

namespace fs = std::filesystem;
using importer::ImportItem;
using test::WindowAnswerer;

// A minimal owner with a real window. The fields the dialog writes, imported_files, raw_dir and
// dir_result, are inherited, so the tests read the results directly from here.
class TestOwner : public FileBrowserOwner {
 public:
  TestOwner() : texts_(core::section(dictionary_.language("eng"), "Main_Func_vars")) {}
  Gtk::Window& main_window() override { return window_; }
  const core::DictSection& main_func_texts() const override { return texts_; }

  Gtk::Window window_;

 private:
  // Must stay declared before texts_: members are built in declaration order, and the reference is
  // obtained through this dictionary.
  core::LanguageDictionary dictionary_;
  const core::DictSection& texts_;
};

// An earlier import that a new choice must replace.
const ImportItem EARLIER_ITEM{"alt", "/alt/alt.csv", "csv_rawdata"};

bool same_item(const ImportItem& a, const ImportItem& b) {
  return a.name == b.name && a.path == b.path && a.type == b.type;
}

// Compares position by position, so the order of the items counts as well as their content.
void expect_items(const std::vector<ImportItem>& actual, const std::vector<ImportItem>& expected) {
  // A fatal check leaves this helper only, not the calling test. It has to come first, because the
  // loop indexes actual by the length of expected.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_EQ(actual[i].path, expected[i].path);
    EXPECT_EQ(actual[i].type, expected[i].type);
  }
}

class FileBrowserDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_.window_.show();
    // Lets the main window finish showing before a test opens a chooser over it.
    test::process_events();
    owner_.imported_files = {EARLIER_ITEM};
    owner_.raw_dir = "/alt";
  }

  // The order of these three members matters: the owner holds a window and needs the started
  // toolkit, and the dialog takes the owner. Destruction runs the other way round.
  test::GtkStarted gtk_;
  TestOwner owner_;
  FileBrowserDialog browser_{owner_};
};

TEST_F(FileBrowserDialogTest, AppliedFilesBecomeImportItemsInTheChoosersOrder) {
  struct ChoiceCase {
    const char* name;
    const char* purpose;
    std::vector<fs::path> chosen;
    std::vector<ImportItem> expected;
  };
  // The type follows from an extension found anywhere in the path, whatever its case:
  // "/export.csv/notes.txt" counts as csv because of its folder. The name is the file name without
  // its last extension, so "statement.csv.bak" gives "statement.csv". A path with no known
  // extension keeps its full text as the name. The cash-book purpose changes the type of a
  // workbook only; a csv stays csv_rawdata.
  const ChoiceCase cases[] = {
      {"workbook and csv", "raw_data", {"/daten/Konto.XLSX", "/daten/umsatz.csv"},
       {{"Konto", "/daten/Konto.XLSX", "xls_rawdata"}, {"umsatz", "/daten/umsatz.csv", "csv_rawdata"}}},
      {"order as chosen, not sorted", "raw_data", {"/daten/zz.csv", "/daten/aa.csv"},
       {{"zz", "/daten/zz.csv", "csv_rawdata"}, {"aa", "/daten/aa.csv", "csv_rawdata"}}},
      {"sepa report", "raw_data", {"/daten/camt053.XML"}, {{"camt053", "/daten/camt053.XML", "xml_rawdata"}}},
      {"any other file", "raw_data", {"/daten/notes.txt"}, {{"/daten/notes.txt", "/daten/notes.txt", "unknow data file"}}},
      {"extension inside the name", "raw_data", {"/daten/statement.csv.bak"},
       {{"statement.csv", "/daten/statement.csv.bak", "csv_rawdata"}}},
      {"extension in a folder name", "raw_data", {"/export.csv/notes.txt"},
       {{"notes", "/export.csv/notes.txt", "csv_rawdata"}}},
      {"cash-book workbook", "cashbook", {"/daten/Haushaltsbuch.xlsx"},
       {{"Haushaltsbuch", "/daten/Haushaltsbuch.xlsx", "xls_cashbook"}}},
      {"csv in the cash-book chooser", "cashbook", {"/daten/kasse.csv"}, {{"kasse", "/daten/kasse.csv", "csv_rawdata"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Put back for each case, so that each one proves that the old list and folder are replaced,
    // not added to or left over from the case before.
    owner_.imported_files = {EARLIER_ITEM};
    owner_.raw_dir = "/alt";
    browser_.take_choice(c.purpose, true, c.chosen);
    expect_items(owner_.imported_files, c.expected);
    EXPECT_EQ(owner_.raw_dir, c.chosen.front().parent_path());
    EXPECT_TRUE(owner_.dir_result.empty());
  }
}

TEST_F(FileBrowserDialogTest, ClosingWithoutApplyLeavesNoFilesButKeepsTheFolders) {
  for (const char* purpose : {"raw_data", "cashbook"}) {
    SCOPED_TRACE(purpose);
    owner_.imported_files = {EARLIER_ITEM};
    // False stands for a chooser closed without Apply. The earlier import is dropped even so,
    // while raw_dir stays for the next opening.
    browser_.take_choice(purpose, false, {});
    EXPECT_TRUE(owner_.imported_files.empty());
    EXPECT_EQ(owner_.raw_dir, "/alt");
  }
}

TEST_F(FileBrowserDialogTest, ResultFolderChangesOnlyByApply) {
  owner_.dir_result = "/ergebnisse";
  browser_.take_choice("resdir", false, {});
  EXPECT_EQ(owner_.dir_result, "/ergebnisse");

  // Here the chosen path itself becomes the result folder, whereas for files the parent of the
  // chosen path becomes raw_dir. The import list and raw_dir are not touched by this purpose.
  browser_.take_choice("resdir", true, {"/neu"});
  EXPECT_EQ(owner_.dir_result, "/neu");
  // Fatal, since front() on an empty list would be undefined.
  ASSERT_EQ(owner_.imported_files.size(), 1u);
  EXPECT_TRUE(same_item(owner_.imported_files.front(), EARLIER_ITEM));
  EXPECT_EQ(owner_.raw_dir, "/alt");
}

TEST_F(FileBrowserDialogTest, UnknownPurposeIsRefusedBeforeAnythingIsShown) {
  // No answerer is waiting here, so a chooser that did open would block the test instead of
  // failing it. The refusal must therefore come before the dialog is shown.
  EXPECT_THROW(browser_.open_filebrowser("rawdata"), std::invalid_argument);
  EXPECT_THROW(browser_.take_choice("", true, {"/daten/a.csv"}), std::invalid_argument);
  ASSERT_EQ(owner_.imported_files.size(), 1u);
  EXPECT_EQ(owner_.raw_dir, "/alt");
}

// What the user saw of a chooser.
struct SeenChooser {
  // The fields are copies, because the chooser is no longer shown by the time the test compares
  // them.
  std::string title;
  Gtk::FileChooserAction action = Gtk::FILE_CHOOSER_ACTION_OPEN;
  bool multiple = false;
  std::vector<std::string> filter_names;
  // Stays empty when the chooser has no filter, as when it picks a folder.
  std::string filter_in_force;
  fs::path folder;
  int width = 0;
  int height = 0;
  bool transient_for_main_window = false;
  std::string cancel_label;
  std::string apply_label;
};

std::string response_label(Gtk::Dialog& dialog, Gtk::ResponseType response) {
  auto* button = dynamic_cast<Gtk::Button*>(dialog.get_widget_for_response(response));
  // A missing button gives a text that no expected label matches, so the test fails with a
  // readable message instead of following a null pointer.
  return button != nullptr ? std::string(button->get_label()) : std::string("(none)");
}

SeenChooser look_at(Gtk::FileChooserDialog& dialog, Gtk::Window& main_window) {
  SeenChooser seen;
  seen.title = dialog.get_title();
  seen.action = dialog.get_action();
  seen.multiple = dialog.get_select_multiple();
  for (const auto& filter : dialog.list_filters()) seen.filter_names.push_back(filter->get_name());
  if (auto filter = dialog.get_filter()) seen.filter_in_force = filter->get_name();
  seen.folder = std::string(dialog.get_current_folder());
  // Reads the size that was asked for, not the size on screen, which the window manager may alter.
  dialog.get_default_size(seen.width, seen.height);
  seen.transient_for_main_window = dialog.get_transient_for() == &main_window;
  seen.cancel_label = response_label(dialog, Gtk::RESPONSE_CANCEL);
  seen.apply_label = response_label(dialog, Gtk::RESPONSE_OK);
  return seen;
}

void click_response_button(Gtk::Dialog& dialog, Gtk::ResponseType response) {
  auto* button = dynamic_cast<Gtk::Button*>(dialog.get_widget_for_response(response));
  ASSERT_NE(button, nullptr);
  // Goes through the button itself, so the dialog gets its response the way a click would send it.
  button->clicked();
}

// The temporary stream is closed at the end of the statement, so the file is complete before a
// chooser lists it.
void write_file(const fs::path& path) { std::ofstream(path) << "x\n"; }

// The chooser reads its starting folder in the background.
bool folder_is_open(Gtk::FileChooserDialog& dialog) { return !dialog.get_current_folder().empty(); }

TEST_F(FileBrowserDialogTest, EachPurposeOpensItsChooserAndEscapeLeavesNoFilesAndKeepsTheFolders) {
  test::TempDir import_dir;
  test::TempDir result_dir;
  // Two different folders, so that the folder a chooser starts in shows which of the two settings
  // it was taken from.
  owner_.raw_dir = import_dir.path();
  owner_.dir_result = result_dir.path();
  struct PurposeCase {
    const char* purpose;
    std::string title;
    Gtk::FileChooserAction action;
    bool multiple;
    std::vector<std::string> filters;
    fs::path folder;
  };
  const PurposeCase cases[] = {
      {"raw_data", "Choose csv or ZUNA excel files", Gtk::FILE_CHOOSER_ACTION_OPEN, true,
       {"csv files", "ZUNA excel files", "SEPA xml files", "all files"}, import_dir.path()},
      {"cashbook", "Choose your cashbook", Gtk::FILE_CHOOSER_ACTION_OPEN, false, {"ZUNA cashbook", "all files"},
       import_dir.path()},
      {"resdir", "Set folder for results", Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER, false, {}, result_dir.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.purpose);
    owner_.imported_files = {EARLIER_ITEM};
    // Declared before the answerer, whose callback writes to it by reference.
    SeenChooser seen;
    WindowAnswerer<Gtk::FileChooserDialog> answerer(
        [&](Gtk::FileChooserDialog& dialog) {
          seen = look_at(dialog, owner_.window_);
          // Comes after look_at, since Escape ends the chooser and with it the chance to read it.
          test::press_key(dialog, GDK_KEY_Escape);
        },
        folder_is_open);
    browser_.open_filebrowser(c.purpose);
    // Fatal, because without an answer `seen` would hold only its defaults and the checks below
    // would say nothing about the chooser.
    ASSERT_TRUE(answerer.answered());
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.action, c.action);
    EXPECT_EQ(seen.multiple, c.multiple);
    EXPECT_EQ(seen.filter_names, c.filters);
    EXPECT_EQ(seen.filter_in_force, c.filters.empty() ? "" : c.filters.front());
    EXPECT_EQ(seen.folder, c.folder);
    EXPECT_EQ(seen.width, 200);
    EXPECT_EQ(seen.height, 150);
    EXPECT_TRUE(seen.transient_for_main_window);
    // The expected labels come from the toolkit's own translations, so the check holds in whatever
    // language the tests run.
    EXPECT_EQ(seen.cancel_label, g_dgettext("gtk30", "_Cancel"));
    EXPECT_EQ(seen.apply_label, g_dgettext("gtk30", "_Apply"));
    EXPECT_TRUE(test::shown_windows<Gtk::FileChooserDialog>().empty());

    const bool chooses_files = std::string(c.purpose) != "resdir";
    // For raw_data and cashbook the list must now be empty; for resdir chooses_files is false, so
    // the earlier item must still be there.
    EXPECT_EQ(owner_.imported_files.empty(), chooses_files);
    EXPECT_EQ(owner_.raw_dir, import_dir.path());
    EXPECT_EQ(owner_.dir_result, result_dir.path());
  }
}

TEST_F(FileBrowserDialogTest, AFolderThatIsGoneStartsTheChooserInTheHomeFolder) {
  owner_.raw_dir = "/verschwunden/kontoauszuege";
  owner_.dir_result = "/verschwunden/ergebnisse";
  for (const char* purpose : {"raw_data", "resdir"}) {
    SCOPED_TRACE(purpose);
    fs::path folder;
    WindowAnswerer<Gtk::FileChooserDialog> answerer(
        [&](Gtk::FileChooserDialog& dialog) {
          folder = std::string(dialog.get_current_folder());
          test::press_key(dialog, GDK_KEY_Escape);
        },
        folder_is_open);
    browser_.open_filebrowser(purpose);
    ASSERT_TRUE(answerer.answered());
    EXPECT_EQ(folder, fs::path(Glib::get_home_dir()));
  }
  // The home folder was only a starting point: as nothing was applied, both settings keep the
  // paths that are gone.
  EXPECT_EQ(owner_.raw_dir, "/verschwunden/kontoauszuege");
  EXPECT_EQ(owner_.dir_result, "/verschwunden/ergebnisse");
}

// As a user would: once the chooser has opened its folder, go to the folder of the wanted paths,
// show all files, select the wanted ones (all of the folder's files when several are wanted),
// then Apply. `chosen` gets the chooser's own list at that moment.
class ChooserAnswer {
 public:
  // The answerer is built before the other members, yet its callback uses them. This works because
  // the callback runs only from the main loop, after construction is complete.
  ChooserAnswer(std::set<std::string> wanted, std::vector<std::string>& chosen)
      : answerer_([this](Gtk::FileChooserDialog& dialog) { start(dialog); }, folder_is_open),
        wanted_(std::move(wanted)),
        chosen_(chosen) {}
  // The polling callback holds `this`, and a connection does not disconnect by itself when
  // destroyed.
  ~ChooserAnswer() { poll_.disconnect(); }
  ChooserAnswer(const ChooserAnswer&) = delete;
  ChooserAnswer& operator=(const ChooserAnswer&) = delete;

  bool answered() const { return answerer_.answered(); }
  const fs::path& start_folder() const { return start_folder_; }

 private:
  void start(Gtk::FileChooserDialog& dialog) {
    // Must be read before the chooser is moved to another folder below, or the test would see the
    // wanted folder instead of the one the dialog picked.
    start_folder_ = std::string(dialog.get_current_folder());
    const auto filters = dialog.list_filters();
    // The file choosers list "all files" last; without it a file such as notes.txt would be
    // hidden. A folder chooser has no filters to switch.
    if (!filters.empty()) dialog.set_filter(filters.back());
    // Only the first wanted path decides the folder, so the set must not be empty and its paths
    // must share one parent.
    dialog.set_current_folder(fs::path(*wanted_.begin()).parent_path().string());
    // The new folder is also read in the background, so the selection is tried every 10 ms until
    // it holds.
    poll_ = Glib::signal_timeout().connect([this, &dialog] { return select_and_apply(dialog); }, 10);
  }

  // Each tick first checks the selection left by the tick before and only then selects again.
  // Returning true keeps the timer running; false ends it after Apply.
  bool select_and_apply(Gtk::FileChooserDialog& dialog) {
    std::vector<std::string> selected;
    if (dialog.get_action() == Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER) {
      if (std::string folder = dialog.get_filename(); !folder.empty()) selected.push_back(folder);
    } else {
      selected = dialog.get_filenames();
    }
    // Compared as sets, because the chooser may list the files in another order than the wanted
    // one.
    if (std::set<std::string>(selected.begin(), selected.end()) == wanted_) {
      // Copied before the click, which ends the dialog.
      chosen_ = selected;
      click_response_button(dialog, Gtk::RESPONSE_OK);
      return false;
    }
    if (wanted_.size() == 1) {
      dialog.select_filename(*wanted_.begin());
    } else {
      for (auto* files : test::widgets_of<Gtk::TreeView>(dialog))
        if (files->get_mapped()) files->get_selection()->select_all();
    }
    return true;
  }

  WindowAnswerer<Gtk::FileChooserDialog> answerer_;
  std::set<std::string> wanted_;
  std::vector<std::string>& chosen_;
  fs::path start_folder_;
  sigc::connection poll_;
};

TEST_F(FileBrowserDialogTest, ApplyInTheRealChooserLeavesTheChosenFilesAndTheirFolder) {
  test::TempDir start_dir;
  test::TempDir statements;
  // Kept apart from the two statements: when several files are wanted, the whole folder gets
  // selected, and an extra file there would never match the wanted set.
  test::TempDir other_files;
  const fs::path konto = statements.path() / "Konto.XLSX";
  const fs::path umsatz = statements.path() / "umsatz.csv";
  const fs::path notes = other_files.path() / "notes.txt";
  for (const auto& file : {konto, umsatz, notes}) write_file(file);

  owner_.raw_dir = start_dir.path();
  std::vector<std::string> chosen;
  {
    ChooserAnswer answer({konto.string(), umsatz.string()}, chosen);
    browser_.open_filebrowser("raw_data");
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.start_folder(), start_dir.path());
  }
  ASSERT_EQ(chosen.size(), 2u);
  std::vector<ImportItem> expected;
  // The expected items follow the order the chooser reported, which the test cannot know
  // beforehand.
  for (const auto& path : chosen)
    expected.push_back(fs::path(path) == konto ? ImportItem{"Konto", konto, "xls_rawdata"}
                                               : ImportItem{"umsatz", umsatz, "csv_rawdata"});
  expect_items(owner_.imported_files, expected);
  EXPECT_EQ(owner_.raw_dir, statements.path());

  struct SingleCase {
    const char* purpose;
    fs::path file;
    ImportItem expected;
  };
  const SingleCase cases[] = {
      {"raw_data", notes, {notes.string(), notes, "unknow data file"}},
      {"cashbook", umsatz, {"umsatz", umsatz, "csv_rawdata"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.purpose);
    // A copy, since the call below changes raw_dir. The first case starts in the statements folder
    // and ends in that of notes.txt; the second starts there and goes back to the statements.
    const fs::path last_used = owner_.raw_dir;
    ChooserAnswer answer({c.file.string()}, chosen);
    browser_.open_filebrowser(c.purpose);
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.start_folder(), last_used);
    expect_items(owner_.imported_files, {c.expected});
    EXPECT_EQ(owner_.raw_dir, c.file.parent_path());
  }
}

TEST_F(FileBrowserDialogTest, ResultFolderChooserAppliesTheChosenFolderAndCancelKeepsIt) {
  test::TempDir import_dir;
  const fs::path results = import_dir.path() / "Ergebnisse";
  fs::create_directory(results);
  owner_.raw_dir = import_dir.path();
  owner_.dir_result.clear();

  // No result folder yet: the chooser starts where the next analysis would file its results.
  std::vector<std::string> chosen;
  {
    ChooserAnswer answer({results.string()}, chosen);
    browser_.open_filebrowser("resdir");
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.start_folder(), import_dir.path());
  }
  EXPECT_EQ(owner_.dir_result, results);

  // Needs no wait for the folder, as Cancel does not depend on what is listed.
  WindowAnswerer<Gtk::FileChooserDialog> cancel([](Gtk::FileChooserDialog& d) {
    click_response_button(d, Gtk::RESPONSE_CANCEL);
  });
  browser_.open_filebrowser("resdir");
  ASSERT_TRUE(cancel.answered());
  EXPECT_EQ(owner_.dir_result, results);
  // Neither Apply nor Cancel in the result chooser may disturb the earlier import or its folder.
  ASSERT_EQ(owner_.imported_files.size(), 1u);
  EXPECT_EQ(owner_.raw_dir, import_dir.path());
}

}  // namespace
}  // namespace zuna::gui
