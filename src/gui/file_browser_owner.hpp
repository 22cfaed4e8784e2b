#pragma once

#include <gtkmm/window.h>

#include <filesystem>
#include <vector>

#include "core/language_dictionary.hpp"
#include "import/import_item.hpp"

namespace zuna::gui {

// What the file browser reads and sets: the user-flow coordinator's import state.
class FileBrowserOwner {
 public:
  virtual ~FileBrowserOwner() = default;
  virtual Gtk::Window& main_window() = 0;
  virtual const core::DictSection& main_func_texts() const = 0;  // section Main_Func_vars
  std::vector<importer::ImportItem> imported_files;
  std::filesystem::path raw_dir;     // last-used import folder
  std::filesystem::path dir_result;  // result folder; empty when none is set
};

}  // namespace zuna::gui
