#pragma once

#include <gtkmm/filechooserdialog.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "gui/file_browser_owner.hpp"

namespace zuna::gui {

// The file chooser of the user flows: statement files ("raw_data"), the cash book ("cashbook")
// or the result folder ("resdir"). What the user chose is left in the owner. Any other purpose
// is a programming error and throws std::invalid_argument before anything is shown.
class FileBrowserDialog {
 public:
  explicit FileBrowserDialog(FileBrowserOwner& owner);

  // Returns when the user has closed the chooser.
  void open_filebrowser(const std::string& purpose);

  // The purpose's file filters in order; the first is in force when the chooser opens.
  static void add_filters(Gtk::FileChooserDialog& dialog, const std::string& purpose,
                          const core::DictSection& texts);

  // The owner's state after a chooser closed: by Apply when `applied`, with the chosen paths in
  // the chooser's order; in any other way otherwise.
  void take_choice(const std::string& purpose, bool applied, const std::vector<std::filesystem::path>& chosen);

 private:
  FileBrowserOwner& owner_;
};

}  // namespace zuna::gui
