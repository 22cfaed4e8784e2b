#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app_paths.hpp"

namespace zuna::runtime {

// The account-type update without dialogs: compares the local list of supported account types
// with the update server's and, when they differ, replaces the recognizer file and the list in
// the user-data folder with the server's, once the recognizer file's signature verifies against
// a key installed in <suppldata>/update_keys and the file reads as a recognizer set. The server
// and its limits are the installation's setting (AccountUpdateSettings). Every failure throws
// AccountTypeUpdateError (one line) and leaves both local files byte for byte as they were.
class AccountTypeUpdate {
 public:
  struct Result {
    bool updated = false;                 // false: the server lists the same types; nothing written
    std::vector<std::string> new_types;   // the server's types that were not local, in its order
    std::vector<std::string> server_types;
  };

  static constexpr std::string_view REMOTE_FOLDER = "/wp-content/uploads/ZUNA/Account_Update/";
  static constexpr const char* LIST_FILE = "supported_acctypes.txt";
  static constexpr const char* RECOGNIZER_FILE = "accountident.zuna";

  // app_version: the version string the main window shows; it goes into the User-Agent.
  AccountTypeUpdate(core::AppPaths paths, std::string app_version);

  // The first line of supported_acctypes.txt split at ","; empty when the file is empty or missing.
  std::vector<std::string> local_types() const;

  // Downloads and, when the lists differ, installs. Blocks for at most the set timeouts per
  // download, so a window runs it away from its event loop.
  Result run() const;

  // "ZUNA Account Updater (v<version> on <system>) ", the system as uname names it.
  std::string user_agent() const;

 private:
  core::AppPaths paths_;
  std::string app_version_;
};

// "a,b,c" -> {"a", "b", "c"}; "" -> {}.
std::vector<std::string> split_account_types(std::string_view line);

}  // namespace zuna::runtime
