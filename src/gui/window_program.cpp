/*
 * Starts the toolkit, the start-up state, the style sheet and the main window in this order, then
 * runs the event loop until it is quit. A toolkit that does not start can be reported only on
 * standard error; later failures also get a dialog, which needs the toolkit.
 */
#include "gui/window_program.hpp"

#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <iostream>

#include "gui/main_app.hpp"
#include "gui/style_sheet.hpp"
#include "gui/user_message_dialog.hpp"
#include "runtime/database_failure.hpp"
#include "runtime/startup_setup.hpp"
#include "runtime/window_invocation.hpp"

namespace zuna::gui {
namespace {

constexpr const char* START_FAILURE_TITLE = "ZUNA";

bool start_toolkit() {
  // The start-up set-up sets our locale; the toolkit must not set its own from the environment.
  gtk_disable_setlocale();
  // The checking variant returns false without a display, where gtk_init would end the process.
  if (!gtk_init_check(nullptr, nullptr)) return false;
  // GTK was initialised through its C interface, so the gtkmm wrappers must be registered
  // separately.
  Gtk::Main::init_gtkmm_internals();
  return true;
}

int report_start_failure(const std::exception& e, const core::AppPaths& paths) {
  const auto text = runtime::database_failure_text(e, paths);
  std::cerr << "zuna: " << text << '\n';
  MESSENGER.error(nullptr, START_FAILURE_TITLE, text);
  return 1;
}

}  // namespace

int run_window_program(runtime::InterfaceEnds ends, const core::AppPaths& paths,
                       const std::optional<std::string>& locale_override) {
  if (!start_toolkit()) {
    std::cerr << runtime::no_display_message() << '\n';
    return 1;
  }
  // Declared before the window and therefore destroyed after it.
  std::optional<runtime::StartupState> state;
  try {
    state = runtime::run_startup_setup(paths, locale_override);
  } catch (const std::exception& e) {
    return report_start_failure(e, paths);
  }
  for (const auto& notice : state->notices) std::cerr << "zuna: " << notice << '\n';
  install_style_sheet();
  std::unique_ptr<MainApp> window;
  try {
    window = std::make_unique<MainApp>(ends, *state);
  } catch (const std::exception& e) {
    return report_start_failure(e, paths);
  }
  gtk_main();
  return window->exit_status();
}

}  // namespace zuna::gui
