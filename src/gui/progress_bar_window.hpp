#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/window.h>

#include <string>

#include "core/cross_process_event.hpp"
#include "core/language_dictionary.hpp"
#include "core/message_channel.hpp"
#include "runtime/data_channel_driver.hpp"

namespace zuna::gui {

class MainApp;

// The picture and the pulsing bar shown while the data worker is busy, and the interface's end
// of both channels: it takes the data worker's replies and hands them to the windows, sends the
// acknowledgements, answers the dashboard's update requests, and reports a worker that has gone
// or cannot start instead of waiting for it.
class ProgressBarWindow : public Gtk::Window {
 public:
  ProgressBarWindow(MainApp& master, core::CrossProcessEvent& maindataread, core::MessageChannel& dataprocess_queue,
                    core::MessageChannel& dash_queue);
  ~ProgressBarWindow() override;

  bool activity_mode = true;

  runtime::DataChannelDriver& data_queue() { return data_queue_; }
  core::MessageChannel& dash_queue() { return dash_queue_; }
  // A title of the section GUI_Windows_vars ("prgrsswin_header_data" ...).
  void set_header(const std::string& key);

  // The three handlers of the event loop; each returns whether it stays registered.
  bool data_queue_check();
  bool dash_queue_check();
  bool main_timeout();

 private:
  void dispatch(const core::Message& message);
  void machineclassfier_trained(const core::Message& message);
  void check_import(const nlohmann::json& data);
  void userinformation(const core::Message& message);
  void report_start_failure(const std::string& reason);
  void report_worker_gone();

  MainApp& master_;
  const core::DictSection& langdict_class_;
  runtime::DataChannelDriver data_queue_;
  core::MessageChannel& dash_queue_;
  Gtk::Box box_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Image picture_;
  Gtk::ProgressBar progressbar_;
  sigc::connection data_poll_;
  sigc::connection dash_poll_;
  sigc::connection pulse_;
  bool dispatching_ = false;
};

}  // namespace zuna::gui
