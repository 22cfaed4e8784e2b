#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "runtime/file_account_links.hpp"

namespace zuna::gui {

// Asks after an import to which of the user's accounts each imported file belongs, one account
// per file. It can only be left by Proceed, which closes it and hands the choice to `link_with`
// once; writing the links and what a failure shows are the caller's.
class FileAccLinkWindow : public Gtk::Window {
 public:
  using LinkWith = std::function<void(const runtime::FileAccountLinks& links)>;

  FileAccLinkWindow(Gtk::Window& master, std::vector<std::string> imported_files, std::vector<std::string> acc_names,
                    const core::DictSection& texts, LinkWith link_with);
  ~FileAccLinkWindow() override;

  // One opening that returns at once and cleans up after itself: the window is deleted once it has closed.
  static void open(Gtk::Window& master, std::vector<std::string> imported_files, std::vector<std::string> acc_names,
                   const core::DictSection& texts, LinkWith link_with);

  const runtime::FileAccountLinks& links() const { return links_; }
  // Files and accounts counted from 0.
  Gtk::CheckButton& check_box(std::size_t file, std::size_t account) { return *boxes_.at(file).at(account); }
  Gtk::Button& proceed_button() { return proceed_button_; }

  // The one-account-per-file rule, which also runs every 300 ms until Proceed.
  void check_columns();

 private:
  void build_layout();
  void build_grid();
  void proceed();
  std::string text(const char* key, std::size_t position) const;

  const core::DictSection& texts_;
  runtime::FileAccountLinks links_;
  LinkWith link_with_;
  bool proceeded_ = false;
  sigc::connection check_loop_;

  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label header_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Grid grid_;
  Gtk::Button proceed_button_;
  std::vector<std::vector<Gtk::CheckButton*>> boxes_;  // [file][account], owned by the grid
};

}  // namespace zuna::gui
