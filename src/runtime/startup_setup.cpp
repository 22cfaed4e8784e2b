/*
 * Prepares the user-data folder and gathers what the rest of the run needs in a StartupState. The
 * steps build on one another: the first start creates the folder that later steps copy into, the
 * preferences decide how the database is prepared, and the locale applied after that gives the
 * working language. Errors from std::filesystem are not caught here and end the set-up.
 */
#include "runtime/startup_setup.hpp"

#include "core/locale_settings.hpp"
#include "storage/connection.hpp"
#include "storage/database.hpp"
#include "storage/pass_phrase.hpp"

namespace zuna::runtime {
namespace {

namespace fs = std::filesystem;

bool on_windows() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

void copy_installed(const core::AppPaths& paths, const std::string& name, const std::string& target_name) {
  // Without overwrite_existing, copy_file fails when the target is already there.
  fs::copy_file(paths.suppldata / name, paths.userdata / target_name, fs::copy_options::overwrite_existing);
}

// The data are private even though they are encrypted: nobody else reads the folder or the file.
constexpr auto OWNER_ONLY_FOLDER = fs::perms::owner_all;
constexpr auto OWNER_ONLY_FILE = fs::perms::owner_read | fs::perms::owner_write;

void create_database_from_installed(const core::AppPaths& paths) {
  // Loaded before the copy, so that if this throws, no unencrypted database has been written to
  // the user's folder.
  const auto pass_phrase = storage::load_pass_phrase(paths.suppldata, paths.userdata);
  copy_installed(paths, "zuna.db", "zuna_decrypted.db");
  fs::permissions(paths.userdata / "zuna_decrypted.db", OWNER_ONLY_FILE);
  storage::database_alter_encryption(storage::EncryptionDirection::Encrypt, paths.userdata, pass_phrase);
  fs::permissions(paths.database_file(), OWNER_ONLY_FILE);
}

bool run_first_start(const core::AppPaths& paths) {
  // The folder alone marks a first start. If it exists, even empty, files missing from it are left
  // to the later steps.
  if (fs::exists(paths.userdata)) return false;
  fs::create_directories(paths.userdata);
  fs::permissions(paths.userdata, OWNER_ONLY_FOLDER);
  copy_installed(paths, "prefs.json", "prefs.json");
  create_database_from_installed(paths);
  return true;
}

void restore_recognizer_files(const core::AppPaths& paths) {
  // This file stands for the pair. It is copied last, so when the first copy fails, the next start
  // tries both again.
  if (fs::exists(paths.userdata / "supported_acctypes.txt")) return;
  copy_installed(paths, "accountident.zuna", "accountident.zuna");
  copy_installed(paths, "supported_acctypes.txt", "supported_acctypes.txt");
}

Preferences read_preferences(const core::AppPaths& paths, std::vector<std::string>& notices) {
  const auto file = paths.prefs_file();
  if (!fs::exists(file)) {
    copy_installed(paths, "prefs.json", "prefs.json");
    return Preferences::read(file);
  }
  try {
    return Preferences::read(file);
  } catch (const PreferencesError& e) {
    auto broken = file;
    broken += ".broken";
    // The rename has to come before the copy, which would otherwise overwrite the broken file. An
    // earlier .broken file is replaced. If the installed preferences are unreadable too, the error
    // from the second read goes to the caller.
    fs::rename(file, broken);
    copy_installed(paths, "prefs.json", "prefs.json");
    notices.push_back(std::string(e.what()) + "; it was kept as " + broken.string() +
                      " and the installed preferences are used instead.");
    return Preferences::read(file);
  }
}

void open_predatabase_installation(const core::AppPaths& paths, Preferences& prefs) {
  auto conn = storage::get_connection(paths.database_file(), storage::load_pass_phrase(paths.suppldata, paths.userdata));
  storage::create_tables(conn);
  prefs.locale = core::locale_name_for("de_DE", on_windows());
}

}  // namespace

StartupState run_startup_setup(const core::AppPaths& paths, const std::optional<std::string>& locale_override) {
  StartupState state{paths, {}, {}, {}, {}, {}, false, {}};
  state.first_start = run_first_start(paths);
  restore_recognizer_files(paths);
  state.prefs = read_preferences(paths, state.notices);
  if (state.prefs.predatabase) {
    open_predatabase_installation(paths, state.prefs);
  } else if (!fs::exists(paths.database_file())) {
    // A database deleted by hand comes back from the installation as at a first start.
    create_database_from_installed(paths);
  }

  // An override leaves state.prefs.locale as it was, so the saved choice is not mixed up with that
  // of this run.
  state.locale_set = locale_override ? core::locale_name_for(*locale_override, on_windows()) : state.prefs.locale;
  const auto applied = core::set_process_locale(state.locale_set);
  // The language follows the locale reported as applied, not the name asked for.
  state.lang_choice = core::working_language(applied.applied);

  const auto lastuse = state.prefs.folder("lastusedir");
  state.dir_lastuse = lastuse.empty() ? paths.home : fs::path(lastuse);
  state.dir_result = state.prefs.folder("resdir");
  return state;
}

}  // namespace zuna::runtime
