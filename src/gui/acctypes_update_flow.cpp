/*
 * Takes an account-type update from the question to the result without blocking the event loop.
 * start asks the user, launches the download on another thread and sets a timer; check_download
 * polls from that timer and passes the finished future to report, so the dialogs are raised from
 * the main loop. download_ is valid from the launch until the result is collected, and start uses
 * that to refuse a second run.
 */
#include "gui/acctypes_update_flow.hpp"

#include <glibmm/main.h>

#include <iostream>

#include "gui/bullet_list.hpp"
#include "gui/main_app.hpp"
#include "gui/progress_bar_window.hpp"
#include "gui/user_message_dialog.hpp"
#include "runtime/account_update_settings.hpp"

namespace zuna::gui {
namespace {

// Twenty looks a second, so a finished download is noticed after about 50 ms at the latest while
// the loop is free.
constexpr unsigned POLL_MS = 50;

struct NoServerTexts {
  const char* german;
  const char* english;
};

constexpr NoServerTexts NO_SERVER{
    "Für diese Installation ist kein Update-Server eingetragen; die unterstützten Kontotypen bleiben, wie sie "
    "sind.\n\nDie Adresse des Servers steht in der Datei account_update.json im Ordner der Programmdaten.",
    "No update server is set for this installation; the supported account types stay as they are.\n\nThe "
    "server's address belongs in the file account_update.json in the program's data folder."};

}  // namespace

AcctypesUpdateFlow::AcctypesUpdateFlow(MainApp& master, const core::DictSection& texts)
    : master_(master), texts_(texts) {}

// The timer calls back into this object, so it is cut off first. The future comes from std::async,
// so destroying it then waits until a download still running has ended.
AcctypesUpdateFlow::~AcctypesUpdateFlow() { poll_.disconnect(); }

std::string AcctypesUpdateFlow::text(const char* key, std::size_t position) const {
  return core::text(texts_, key, position);
}

void AcctypesUpdateFlow::start() {
  if (download_.valid()) return;
  runtime::AccountTypeUpdate update(master_.state().paths, master_.app_version);
  const auto question = text("acctypes_showexist", 1) + "\n\n" + bullet_list(update.local_types()) + "\n\n" +
                        text("acctypes_showexist", 2);
  if (!MESSENGER.question(&master_, text("acctypes_showexist", 0), question)) return;
  if (!server_configured()) {
    std::cerr << "zuna: no update server is configured; the account types were not updated\n";
    return MESSENGER.error(&master_, text("acctypes_update_error", 0),
                           master_.state().lang_choice == "eng" ? NO_SERVER.english : NO_SERVER.german);
  }
  auto& progresswin = *master_.progresswin;
  progresswin.activity_mode = true;
  progresswin.show();
  // The update is moved into the task, which therefore does not depend on this function's locals
  // after start returns.
  download_ = std::async(std::launch::async, [update = std::move(update)] { return update.run(); });
  poll_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &AcctypesUpdateFlow::check_download), POLL_MS);
}

bool AcctypesUpdateFlow::server_configured() const {
  try {
    return !runtime::AccountUpdateSettings::read(master_.state().paths.suppldata).server.empty();
  } catch (const std::exception&) {
    // A damaged setting is reported by the download with its reason.
    return true;
  }
}

bool AcctypesUpdateFlow::check_download() {
  // A wait of zero seconds only asks for the state. Returning true keeps the timer going, and the
  // false at the end stops it.
  if (download_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
  auto& progresswin = *master_.progresswin;
  progresswin.activity_mode = false;
  progresswin.hide();
  // Moved out before any dialog is raised, which leaves download_ invalid and so marks the flow as
  // idle again.
  auto download = std::move(download_);
  report(download);
  return false;
}

void AcctypesUpdateFlow::report(std::future<runtime::AccountTypeUpdate::Result>& download) {
  runtime::AccountTypeUpdate::Result result;
  try {
    // get rethrows here whatever exception ended the download on the other thread, so its reason
    // can be shown.
    result = download.get();
  } catch (const std::exception& e) {
    return show_failure(e.what());
  }
  if (!result.updated) return MESSENGER.info(&master_, text("acctypes_update_nochange", 0), "");
  MESSENGER.info(&master_, text("acctypes_update_new", 0),
                 text("acctypes_update_new", 1) + "\n\n" + bullet_list(result.new_types));
}

void AcctypesUpdateFlow::show_failure(const std::string& reason) {
  std::cerr << "zuna: the account types were not updated: " << reason << '\n';
  MESSENGER.error(&master_, text("acctypes_update_error", 0), text("acctypes_update_error", 1) + "\n\n" + reason);
}

}  // namespace zuna::gui
