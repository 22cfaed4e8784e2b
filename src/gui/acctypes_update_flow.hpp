#pragma once

#include <sigc++/connection.h>

#include <future>

#include "core/language_dictionary.hpp"
#include "runtime/account_type_update.hpp"

namespace zuna::gui {

class MainApp;

// The account-type update behind the menu: shows the supported types and asks, downloads away
// from the event loop while the progress window pulses, then tells what changed or why nothing
// did. One update at a time; the progress window is modal, so the menu cannot start a second.
class AcctypesUpdateFlow {
 public:
  AcctypesUpdateFlow(MainApp& master, const core::DictSection& texts);
  ~AcctypesUpdateFlow();
  AcctypesUpdateFlow(const AcctypesUpdateFlow&) = delete;
  AcctypesUpdateFlow& operator=(const AcctypesUpdateFlow&) = delete;

  void start();

 private:
  bool server_configured() const;
  bool check_download();
  void report(std::future<runtime::AccountTypeUpdate::Result>& download);
  void show_failure(const std::string& reason);
  std::string text(const char* key, std::size_t position) const;

  MainApp& master_;
  const core::DictSection& texts_;
  std::future<runtime::AccountTypeUpdate::Result> download_;
  sigc::connection poll_;
};

}  // namespace zuna::gui
