#pragma once

#include <string>
#include <utility>

#include "core/error.hpp"

namespace zuna::runtime {

// An account or category edit that is not made: nothing changed. For the name checks the title
// and message are the name dialog's texts in the interface language, ready for an error dialog;
// the other reasons only arise from names that the windows never offer (the command line).
class SettingsRefusal : public Error {
 public:
  enum class Reason { NoName, NameTaken, TooLong, Protected, Unknown, LongtermTaken };

  SettingsRefusal(Reason reason, std::string title, const std::string& message)
      : Error(message), reason_(reason), title_(std::move(title)) {}

  Reason reason() const { return reason_; }
  const std::string& title() const { return title_; }

 private:
  Reason reason_;
  std::string title_;
};

}  // namespace zuna::runtime
