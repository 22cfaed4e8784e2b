/*
 * Brings a command to the point where it can work: paths and start-up state are set up, notices go
 * to the error stream, the database is built, and a take-over that is due runs before the session
 * is returned.
 */
#include "runtime/cli_session.hpp"

#include <ostream>

#include "core/app_paths.hpp"
#include "core/language_dictionary.hpp"
#include "runtime/legacy_takeover.hpp"

namespace zuna::runtime {

CliSession CliSession::start(const CliInvocation& inv) {
  std::optional<std::filesystem::path> override_dir;
  if (inv.user_dir) override_dir = *inv.user_dir;
  auto state = run_startup_setup(core::resolve_app_paths(override_dir), inv.locale);
  // inv.err is null by default, so the caller must have set it before a notice is printed.
  for (const auto& notice : state.notices) *inv.err << "zuna-cli: " << notice << '\n';
  // Built while state is still whole; the next line moves state away.
  UserDatabase database(state.paths);
  CliSession session{std::move(state), std::move(database)};
  if (session.state.prefs.predatabase) {
    // The take-over runs once: the preferences that say it is due are saved at once.
    auto conn = session.database.connect();
    const core::LanguageDictionary dictionary;
    decrypt_datasets(session.state.paths, conn, session.state.lang_choice,
                     dictionary.language(session.state.lang_choice), session.state.prefs.devel_mode);
    session.state.prefs.locale = session.state.locale_set;
    session.save_preferences();
    session.state.prefs.predatabase = false;
  }
  return session;
}

void CliSession::save_preferences() const { state.prefs.save(state.paths.prefs_file()); }

}  // namespace zuna::runtime
