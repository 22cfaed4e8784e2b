#include "gui/donate_window.hpp"

#include <glibmm/main.h>

#include "gui/browser_launch.hpp"

namespace zuna::gui {
namespace {

constexpr int TEXT_CHARS = 60;
// Pango sizes count 1024ths of a point.
constexpr int TEXT_SIZE = 12 * 1024;

}  // namespace

DonateWindow::DonateWindow(Gtk::Window& master, const core::DictSection& gui_texts, std::string language)
    : language_(std::move(language)) {
  set_title(core::text(gui_texts, "donatewin_header", 0));
  set_resizable(false);
  set_size_request(300, 50);
  set_position(Gtk::WIN_POS_CENTER);
  set_transient_for(master);
  set_modal(true);
  set_border_width(25);

  header_.set_text(core::text(gui_texts, "donatewin_title", 0));
  header_.set_name("header_label");
  header_.set_margin_top(15);
  header_.set_margin_bottom(15);
  // The dictionary's text is markup of its own.
  text_.set_markup("<span size=\"" + std::to_string(TEXT_SIZE) + "\">" + core::text(gui_texts, "donatewin_text", 0) +
                   "</span>");
  text_.set_justify(Gtk::JUSTIFY_FILL);
  text_.set_line_wrap(true);
  text_.set_line_wrap_mode(Pango::WRAP_WORD);
  text_.set_max_width_chars(TEXT_CHARS);
  text_.set_margin_top(10);
  text_.set_margin_bottom(10);
  link_.set_uri(core::text(gui_texts, "donatewin_link", 0));
  link_.set_label(core::text(gui_texts, "donatewin_link", 1));
  link_.set_name("donate_link");
  link_.set_margin_top(10);
  link_.set_margin_bottom(10);
  // Our own launch, so that a missing browser is told to the user instead of only logged.
  link_.signal_activate_link().connect([this] {
    open_in_browser(*this, link_.get_uri(), language_);
    return true;
  }, false);

  content_.set_spacing(5);
  content_.pack_start(header_, Gtk::PACK_SHRINK);
  content_.pack_start(text_, Gtk::PACK_SHRINK);
  content_.pack_start(link_, Gtk::PACK_SHRINK);
  add(content_);
  show_all();
}

void DonateWindow::open(Gtk::Window& master, const core::DictSection& gui_texts, const std::string& language) {
  auto* window = new DonateWindow(master, gui_texts, language);
  // Deleted from the main loop, never inside one of its own signal emissions.
  window->signal_hide().connect([window] { Glib::signal_idle().connect_once([window] { delete window; }); });
}

}  // namespace zuna::gui
