#pragma once

#include "runtime/cli_invocation.hpp"
#include "runtime/startup_setup.hpp"
#include "runtime/user_database.hpp"

namespace zuna::runtime {

// What every command needs: the start-up set-up (a first start included) and the database.
class CliSession {
 public:
  // Runs the start-up set-up for the invocation's user folder and locale; notices of the
  // set-up go to the invocation's error stream.
  static CliSession start(const CliInvocation& inv);

  StartupState state;
  UserDatabase database;

  // The window saves the preferences at exit; a command saves them when it changed them.
  void save_preferences() const;
};

}  // namespace zuna::runtime
