#pragma once

#include <gtkmm.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "support/temp_dir.hpp"

namespace zuna::test {

// Starts the toolkit once per test program. Toolkit settings, recent files and bookmarks go to
// a private folder so that the tests never touch the user's own configuration.
inline void ensure_gtk() {
  static const TempDir home;
  static const bool started = [] {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      g_setenv(name, home.path().c_str(), TRUE);
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_setenv("GTK_A11Y", "none", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) return false;
    Gtk::Main::init_gtkmm_internals();
    return true;
  }();
  if (!started) throw std::runtime_error("no display for the window tests");
}

// The first member of a fixture whose windows are members: starts the toolkit before them.
struct GtkStarted {
  GtkStarted() { ensure_gtk(); }
};

// Runs the main loop until nothing is pending.
inline void process_events() {
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
}

// The shown toplevel windows of one kind, newest last.
template <class WindowType>
std::vector<WindowType*> shown_windows() {
  std::vector<WindowType*> found;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    auto* wanted = dynamic_cast<WindowType*>(window);
    if (wanted != nullptr && wanted->get_mapped()) found.push_back(wanted);
  }
  return found;
}

// Answers a window that a blocking call is about to show: from the main loop, as soon as a window
// of the kind is mapped (and `ready` for it, when given), `answer` gets it (once). Made before
// the call, checked after it.
template <class WindowType>
class WindowAnswerer {
 public:
  explicit WindowAnswerer(std::function<void(WindowType&)> answer, std::function<bool(WindowType&)> ready = {})
      : answer_(std::move(answer)), ready_(std::move(ready)) {
    connection_ = Glib::signal_timeout().connect(
        [this] {
          auto windows = shown_windows<WindowType>();
          if (windows.empty() || (ready_ && !ready_(*windows.back()))) return true;
          answered_ = true;
          answer_(*windows.back());
          return false;
        },
        10);
  }
  ~WindowAnswerer() { connection_.disconnect(); }
  WindowAnswerer(const WindowAnswerer&) = delete;
  WindowAnswerer& operator=(const WindowAnswerer&) = delete;

  bool answered() const { return answered_; }

 private:
  std::function<void(WindowType&)> answer_;
  std::function<bool(WindowType&)> ready_;
  sigc::connection connection_;
  bool answered_ = false;
};

// A key press delivered through the toolkit's own event path, as a keyboard would.
inline void press_key(Gtk::Window& window, guint keyval) {
  GdkDisplay* display = gdk_window_get_display(window.get_window()->gobj());
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  gint key_count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &key_count) &&
      key_count > 0)
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// The close control of the title bar: the window manager's request to close.
inline void press_close_control(Gtk::Window& window) { gtk_window_close(window.gobj()); }

// Widgets of one kind below `root`, in the order a user reads them.
template <class WidgetType>
void collect_widgets(Gtk::Widget& root, std::vector<WidgetType*>& found) {
  if (auto* wanted = dynamic_cast<WidgetType*>(&root)) found.push_back(wanted);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root))
    container->forall([&found](Gtk::Widget& child) { collect_widgets(child, found); });
}

template <class WidgetType>
std::vector<WidgetType*> widgets_of(Gtk::Widget& root) {
  std::vector<WidgetType*> found;
  collect_widgets(root, found);
  return found;
}

// The first button or label that shows `text`, as a user finds it; nullptr when there is none.
template <class WidgetType>
WidgetType* widget_with_text(Gtk::Widget& root, const std::string& text) {
  for (WidgetType* widget : widgets_of<WidgetType>(root)) {
    if constexpr (std::is_base_of_v<Gtk::Label, WidgetType>) {
      if (widget->get_text() == text) return widget;
    } else {
      if (widget->get_label() == text) return widget;
    }
  }
  return nullptr;
}

}  // namespace zuna::test
