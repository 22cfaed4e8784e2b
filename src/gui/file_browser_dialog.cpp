/*
 * Runs the modal file chooser for statement files, the cash book or the result folder and leaves
 * the outcome in the owner. The purpose text is turned into an enum that picks title, action,
 * filters and starting folder. After the chooser closes, chosen_paths collects the paths and
 * take_choice stores them, so the rules on the owner's state can run without a dialog. The owner
 * is held by reference and must outlive this object.
 */
#include "gui/file_browser_dialog.hpp"

#include <glib.h>
#include <glibmm/miscutils.h>
#include <gtkmm/filefilter.h>

#include <stdexcept>

namespace zuna::gui {
namespace {

enum class Purpose { RawData, Cashbook, ResultFolder };

// Callers pass text; converting it first makes an unknown purpose throw before a dialog exists or
// the owner is touched.
Purpose purpose_of(const std::string& purpose) {
  if (purpose == "raw_data") return Purpose::RawData;
  if (purpose == "cashbook") return Purpose::Cashbook;
  if (purpose == "resdir") return Purpose::ResultFolder;
  throw std::invalid_argument("unknown file browser purpose: " + purpose);
}

const char* title_key(Purpose purpose) {
  switch (purpose) {
    case Purpose::RawData: return "filechooser_rawdata";
    case Purpose::Cashbook: return "filechooser_cashbook";
    case Purpose::ResultFolder: return "filechooser_resdir";
  }
  // Reached just for a value outside the enum; the switch has no default, so a compiler can warn
  // when a new purpose lacks a title.
  throw std::logic_error("unknown file browser purpose");
}

Gtk::FileChooserAction action_of(Purpose purpose) {
  return purpose == Purpose::ResultFolder ? Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER : Gtk::FILE_CHOOSER_ACTION_OPEN;
}

const char* const XLSX_MIME_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

void add_filter(Gtk::FileChooserDialog& dialog, const core::DictSection& texts, const char* name_key,
                const std::vector<const char*>& patterns, const char* mime_type = nullptr) {
  auto filter = Gtk::FileFilter::create();
  filter->set_name(core::text(texts, name_key, 0));
  for (const char* pattern : patterns) filter->add_pattern(pattern);
  if (mime_type != nullptr) filter->add_mime_type(mime_type);
  dialog.add_filter(filter);
}

bool is_folder(const std::filesystem::path& path) {
  std::error_code ignored;
  // The overload with an error code turns a vanished drive or a refused access into false instead
  // of an exception.
  return !path.empty() && std::filesystem::is_directory(path, ignored);
}

// A result folder is not set before the first analysis, which then files its results in the
// last-used import folder: the chooser starts there. Saved folders may have gone since (another
// machine, a removed drive); the home folder spares the user an error about them.
std::filesystem::path starting_folder(Purpose purpose, const FileBrowserOwner& owner) {
  if (purpose == Purpose::ResultFolder && is_folder(owner.dir_result)) return owner.dir_result;
  if (is_folder(owner.raw_dir)) return owner.raw_dir;
  return Glib::get_home_dir();
}

std::vector<std::filesystem::path> chosen_paths(Purpose purpose, Gtk::FileChooserDialog& dialog) {
  std::vector<std::filesystem::path> chosen;
  if (purpose == Purpose::ResultFolder) {
    // The chooser gives an empty name when no local folder is selected; the check keeps an empty
    // path out of the result.
    if (const std::string folder = dialog.get_filename(); !folder.empty()) chosen.emplace_back(folder);
    return chosen;
  }
  for (const std::string& file : dialog.get_filenames()) chosen.emplace_back(file);
  return chosen;
}

}  // namespace

FileBrowserDialog::FileBrowserDialog(FileBrowserOwner& owner) : owner_(owner) {}

void FileBrowserDialog::open_filebrowser(const std::string& purpose) {
  const Purpose kind = purpose_of(purpose);
  const core::DictSection& texts = owner_.main_func_texts();
  // On this stack frame, so the chooser is destroyed before the caller looks at the owner.
  Gtk::FileChooserDialog dialog(owner_.main_window(), core::text(texts, title_key(kind), 0), action_of(kind));
  dialog.set_default_size(200, 150);
  // The toolkit's own button texts, in the toolkit's language.
  dialog.add_button(g_dgettext("gtk30", "_Cancel"), Gtk::RESPONSE_CANCEL);
  dialog.add_button(g_dgettext("gtk30", "_Apply"), Gtk::RESPONSE_OK);
  // Statement files may be picked several at a time, while the cash book and the result folder are
  // single choices.
  dialog.set_select_multiple(kind == Purpose::RawData);
  dialog.set_current_folder(starting_folder(kind, owner_).string());
  if (kind != Purpose::ResultFolder) add_filters(dialog, purpose, texts);

  const bool applied = dialog.run() == Gtk::RESPONSE_OK;
  // Called after a cancel too, because take_choice then has to clear an earlier import list.
  // Closing the window by other means than Apply counts as a cancel.
  take_choice(purpose, applied, applied ? chosen_paths(kind, dialog) : std::vector<std::filesystem::path>{});
}

void FileBrowserDialog::add_filters(Gtk::FileChooserDialog& dialog, const std::string& purpose,
                                    const core::DictSection& texts) {
  switch (purpose_of(purpose)) {
    case Purpose::RawData:
      // Both spellings are listed for platforms on which patterns distinguish upper and lower
      // case.
      add_filter(dialog, texts, "filechooser_filter1", {"*.csv", "*.CSV"});
      add_filter(dialog, texts, "filechooser_filter2", {}, XLSX_MIME_TYPE);
      add_filter(dialog, texts, "filechooser_filter5", {"*.xml", "*.XML"});
      break;
    case Purpose::Cashbook:
      add_filter(dialog, texts, "filechooser_filter3", {}, XLSX_MIME_TYPE);
      break;
    case Purpose::ResultFolder:
      return;
  }
  // The catch-all comes last, so the chooser opens with the narrower filter in force.
  add_filter(dialog, texts, "filechooser_filter4", {"*"});
}

void FileBrowserDialog::take_choice(const std::string& purpose, bool applied,
                                    const std::vector<std::filesystem::path>& chosen) {
  const Purpose kind = purpose_of(purpose);
  if (kind == Purpose::ResultFolder) {
    // A cancelled folder choice keeps the previous result folder, unlike a cancelled file choice,
    // which empties the import list.
    if (applied && !chosen.empty()) owner_.dir_result = chosen.front();
    return;
  }
  // Cleared before the check, so that a cancel cannot import the previous selection again; raw_dir
  // stays as it was.
  owner_.imported_files.clear();
  if (!applied || chosen.empty()) return;
  // The first path stands for the whole selection: /data/a.csv and /data/b.csv make /data the next
  // starting folder.
  owner_.raw_dir = chosen.front().parent_path();
  for (const auto& path : chosen)
    owner_.imported_files.push_back(importer::make_import_item(path, kind == Purpose::Cashbook));
}

}  // namespace zuna::gui
