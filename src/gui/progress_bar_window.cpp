/*
 * Three main-loop timers drive this code: one takes at most one reply per tick from the data
 * worker, one answers the dashboard worker, and one pulses the bar. A reply is routed by its key
 * to a handler that informs the user and passes the result to the main window or its functions.
 * Handlers run inside the poll, and a flag bars the poll from taking another message until they
 * return. When the data worker's channel closes, the user is told and the main window is closed
 * with status 1.
 */
#include "gui/progress_bar_window.hpp"

#include <glibmm/main.h>

#include <iostream>

#include "gui/main_app.hpp"
#include "gui/main_functions.hpp"
#include "gui/picture_files.hpp"
#include "gui/user_message_dialog.hpp"

namespace zuna::gui {
namespace {

// Idle priority: the poll runs only when the loop has nothing else to do, and costs one test of
// the event; the short period keeps it from spinning a processor while nothing waits.
constexpr unsigned DATA_POLL_MS = 20;
// An update request of the dashboard can wait up to about two seconds for its answer.
constexpr unsigned DASH_POLL_MS = 2000;
constexpr unsigned PULSE_MS = 100;
constexpr int BOX_SPACING = 10;

struct FailureTexts {
  const char* start_title;
  const char* gone_title;
  const char* gone_message;
};

// Any language other than "eng" gets the German texts. They are static, so the returned reference
// stays valid.
const FailureTexts& failure_texts(const std::string& language) {
  static const FailureTexts GERMAN{
      "ZUNA kann nicht starten", "ZUNA kann nicht weiterarbeiten",
      "Der Datenprozess von ZUNA wurde unerwartet beendet. ZUNA wird jetzt geschlossen; Ihre gespeicherten "
      "Daten bleiben erhalten. Bitte starten Sie ZUNA neu."};
  static const FailureTexts ENGLISH{
      "ZUNA cannot start", "ZUNA cannot go on",
      "ZUNA's data process has ended unexpectedly. ZUNA closes now; your stored data are kept. Please start "
      "ZUNA again."};
  return language == "eng" ? ENGLISH : GERMAN;
}

// The data-channel poll is not entered again while one of its handlers shows a dialog.
class DispatchGuard {
 public:
  explicit DispatchGuard(bool& flag) : flag_(flag) { flag_ = true; }
  // The destructor also clears the flag when a handler throws; otherwise the poll would take no
  // further message. It sets false instead of the former value, so guards must not be nested.
  ~DispatchGuard() { flag_ = false; }
  DispatchGuard(const DispatchGuard&) = delete;
  DispatchGuard& operator=(const DispatchGuard&) = delete;

 private:
  bool& flag_;
};

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// The main window and the dashboard channel are kept as references and must outlive this window.
ProgressBarWindow::ProgressBarWindow(MainApp& master, core::CrossProcessEvent& maindataread,
                                     core::MessageChannel& dataprocess_queue, core::MessageChannel& dash_queue)
    : master_(master),
      langdict_class_(master.langdict_class),
      data_queue_(maindataread, dataprocess_queue),
      dash_queue_(dash_queue) {
  set_header("prgrsswin_header_startup");
  set_position(Gtk::WIN_POS_CENTER);
  set_modal(true);
  set_resizable(false);
  set_deletable(false);
  set_icon_if_present(*this, master.state().paths.suppldata);
  // Closing it would leave the user without a window while the worker goes on.
  signal_delete_event().connect([](GdkEventAny*) { return true; });

  box_.set_spacing(BOX_SPACING);
  box_.set_margin_bottom(BOX_SPACING);
  // The picture is packed only when it could be loaded; otherwise the bar stands alone.
  if (load_picture(picture_, master.state().paths.suppldata / "ZUNA-Progress_pic.png")) box_.pack_start(picture_);
  box_.pack_start(progressbar_);
  add(box_);

  activity_mode = true;
  data_poll_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &ProgressBarWindow::data_queue_check),
                                              DATA_POLL_MS, Glib::PRIORITY_DEFAULT_IDLE);
  dash_poll_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &ProgressBarWindow::dash_queue_check),
                                              DASH_POLL_MS);
  pulse_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &ProgressBarWindow::main_timeout), PULSE_MS);
  show_all();
}

ProgressBarWindow::~ProgressBarWindow() {
  // The timers stop before the members that their handlers use are destroyed.
  data_poll_.disconnect();
  dash_poll_.disconnect();
  pulse_.disconnect();
}

// Position 0 of a dictionary entry is its title; userinformation takes the message text from
// position 1.
void ProgressBarWindow::set_header(const std::string& key) { set_title(core::text(langdict_class_, key, 0)); }

bool ProgressBarWindow::data_queue_check() {
  // Returning true keeps the timer registered although nothing is taken this time.
  if (dispatching_) return true;
  std::optional<core::Message> message;
  try {
    message = data_queue_.poll();
  } catch (const core::ChannelClosed&) {
    report_worker_gone();
    // False removes the timer, so the loss of the worker is reported once and not at every tick.
    return false;
  }
  if (!message) return true;
  const DispatchGuard guard(dispatching_);
  // A channel that closes during a handler ends the polling. Any other standard exception, such as
  // a payload without the expected entry, costs only this reply.
  try {
    dispatch(*message);
  } catch (const core::ChannelClosed&) {
    report_worker_gone();
    return false;
  } catch (const std::exception& e) {
    std::cerr << "zuna: the reply " << message->key << " could not be handled: " << e.what() << '\n';
  }
  return true;
}

// The first match wins, and most keys are matched by a part of their text: "export" covers
// "export_start", "export_succ" and "export_error". A key that matches nothing is dropped without
// a word.
void ProgressBarWindow::dispatch(const core::Message& message) {
  const auto& key = message.key;
  if (key == "dataworker_error") return report_start_failure(message.payload.at(0).get<std::string>());
  if (contains(key, "machinemodel")) return machineclassfier_trained(message);
  if (contains(key, "rawimport_end")) return check_import(message.payload);
  if (contains(key, "export")) return userinformation(message);
}

// The driver has already acknowledged "machinemodel_updated".
void ProgressBarWindow::machineclassfier_trained(const core::Message& message) {
  // Only a key containing "started" ends the start-up phase; "machinemodel_updated" needs nothing
  // more here.
  if (!contains(message.key, "started")) return;
  set_header("prgrsswin_header_data");
  activity_mode = false;
  hide();
  master_.show_ready();
  // A start count of 0 brings up the basic settings, after the main window has been made ready.
  if (master_.state().prefs.startcount == 0) master_.basic_settings();
}

void ProgressBarWindow::check_import(const nlohmann::json& data) {
  activity_mode = false;
  hide();
  // The payload is a pair: the error codes by dataset, then the purpose, "raw_data" or "cashbook".
  master_.mfunc->dataimport_check(data.at(0), data.at(1).get<std::string>());
}

void ProgressBarWindow::userinformation(const core::Message& message) {
  // Both payload entries are read for every export message, so the sender must supply the extra
  // text even where it is not shown.
  const auto key = message.payload.at(0).get<std::string>();
  const auto extra = message.payload.at(1).get<std::string>();
  const auto& title = core::text(langdict_class_, key, 0);
  auto text = core::text(langdict_class_, key, 1);
  activity_mode = false;
  if (message.key == "export_error") {
    MESSENGER.error(this, title, text);
    hide();
    set_header("prgrsswin_header_data");
    return;
  }
  // The export is still going on, so the window stays open with a pulsing bar. The acknowledgement
  // comes last, once the user has closed the dialog.
  if (message.key == "export_start") {
    MESSENGER.info(this, title, text);
    set_header("prgrsswin_header_plots");
    activity_mode = true;
    data_queue_.acknowledge();
    return;
  }
  // Every remaining export key counts as a finished export; only "export_succ" has the extra text
  // appended to its message.
  if (message.key == "export_succ") text += extra;
  MESSENGER.info(this, title, text);
  master_.dashboard_btn.set_sensitive(true);
  master_.update_filenames("data_analysis");
  hide();
  set_header("prgrsswin_header_data");
  master_.donate_popup();
}

void ProgressBarWindow::report_start_failure(const std::string& reason) {
  activity_mode = false;
  std::cerr << "zuna: " << reason << '\n';
  MESSENGER.error(this, failure_texts(master_.state().lang_choice).start_title, reason);
  hide();
  master_.end_program(1);
}

void ProgressBarWindow::report_worker_gone() {
  activity_mode = false;
  std::cerr << "zuna: the data worker has ended unexpectedly\n";
  const auto& texts = failure_texts(master_.state().lang_choice);
  // The dialog needs a visible parent: this window while work is shown, otherwise the main window.
  MESSENGER.error(get_visible() ? static_cast<Gtk::Window*>(this) : &master_, texts.gone_title, texts.gone_message);
  hide();
  master_.close_window(1);
}

bool ProgressBarWindow::dash_queue_check() {
  try {
    // A wait of zero keeps the event loop from blocking. At most one request is answered per tick,
    // and a closed channel ends only this timer while the program goes on.
    const auto message = dash_queue_.receive(std::chrono::milliseconds(0));
    if (message && contains(message->key, "updaterequest")) dash_queue_.send({"dashboard_getupdate", ""});
  } catch (const core::ChannelClosed&) {
    std::cerr << "zuna: the dashboard worker has ended; the dashboard is not available\n";
    return false;
  }
  return true;
}

bool ProgressBarWindow::main_timeout() {
  // The timer runs on while the bar rests, so setting activity_mode again is enough to resume the
  // movement.
  if (activity_mode) progressbar_.pulse();
  return true;
}

}  // namespace zuna::gui
