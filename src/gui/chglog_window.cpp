/*
 * Packs each changelog entry as two labels, title then changes, into one box inside a scroller.
 * entry_labels reads that box back, so its alternating order rests on the packing order in the
 * constructor.
 */
#include "gui/chglog_window.hpp"

#include <glibmm/main.h>
#include <glibmm/markup.h>

namespace zuna::gui {
namespace {

// The label is managed, so the box that takes it frees it. Escaping is needed because a bare & or
// < is not valid markup.
Gtk::Label& entry_label(const std::string& text) {
  auto* label = Gtk::manage(new Gtk::Label);
  label->set_markup(Glib::Markup::escape_text(text));
  label->set_xalign(0.0);
  return *label;
}

}  // namespace

ChglogWindow::ChglogWindow(Gtk::Window& master, const std::vector<runtime::ChangelogEntry>& changelog) {
  set_title("Changelog");
  set_default_size(400, 300);
  set_resizable(false);
  set_position(Gtk::WIN_POS_MOUSE);
  set_transient_for(master);

  header_.set_text("Changelog\n");
  header_.set_name("header_label");
  header_.set_margin_top(15);
  for (const auto& [title, changes] : changelog) {
    auto& title_label = entry_label(title);
    title_label.set_name("title_label");
    auto& changes_label = entry_label(changes);
    changes_label.set_line_wrap(true);
    changes_label.set_line_wrap_mode(Pango::WRAP_WORD);
    entries_.pack_start(title_label, Gtk::PACK_SHRINK);
    entries_.pack_start(changes_label, Gtk::PACK_SHRINK);
  }
  // The texts would otherwise touch the window's edges.
  entries_.set_margin_start(15);
  entries_.set_margin_end(15);
  // Long change texts wrap, so only the height needs to scroll.
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.add(entries_);
  content_.pack_start(header_, Gtk::PACK_SHRINK);
  content_.pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  add(content_);
  show_all();
}

void ChglogWindow::open(Gtk::Window& master) {
  // The list is a temporary: the labels hold their own copies of the texts.
  auto* window = new ChglogWindow(master, runtime::changelog_list());
  // Deleted from the main loop, never inside one of its own signal emissions.
  window->signal_hide().connect([window] { Glib::signal_idle().connect_once([window] { delete window; }); });
}

std::vector<Gtk::Label*> ChglogWindow::entry_labels() {
  std::vector<Gtk::Label*> labels;
  // Relies on the box holding labels only; another widget would appear as a null pointer.
  for (auto* child : entries_.get_children()) labels.push_back(dynamic_cast<Gtk::Label*>(child));
  return labels;
}

}  // namespace zuna::gui
