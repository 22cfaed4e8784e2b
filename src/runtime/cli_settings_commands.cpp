/*
 * Lists and edits the account names and the category rules. settings_arguments sorts a call into
 * the listing or one of the named actions with its exact number of names; the handler then starts
 * a session and builds an editor from the stored data. A listing prints and returns at once, while
 * an action goes through the editor, and a SettingsRefusal from it becomes an Error through
 * report. The results are kept in different places: account names go back to the preferences,
 * category rules are saved through the database connection.
 */
#include <ostream>

#include "core/language_dictionary.hpp"
#include "runtime/account_names_editor.hpp"
#include "runtime/category_rules_editor.hpp"
#include "runtime/cli_command.hpp"
#include "runtime/cli_output.hpp"
#include "runtime/cli_session.hpp"
#include "runtime/cli_usage_error.hpp"
#include "runtime/name_check.hpp"
#include "runtime/settings_refusal.hpp"
#include "storage/database.hpp"

// The account names and the category rules, edited as the settings windows edit them.
namespace zuna::runtime {
namespace {

// The refusal's own words, as the windows show them, and where to look.
[[noreturn]] void report(const SettingsRefusal& refusal, const std::string& listing) {
  using Reason = SettingsRefusal::Reason;
  // A name that is missing or too long is wrong by itself, so a look at the listing would not
  // help; with the other reasons the message ends, for example, with "(zuna-cli accounts lists
  // what there is)".
  const bool about_existing = refusal.reason() != Reason::NoName && refusal.reason() != Reason::TooLong;
  throw Error(refusal.title() + ": " + refusal.what() + (about_existing ? " (" + listing + " lists what there is)" : ""));
}

// "SUBCOMMAND ARG..." with exactly the arguments that subcommand takes, or the listing with [--json].
struct SettingsArguments {
  std::string action;  // "" for the listing
  std::vector<std::string> names;
  bool json = false;
};

// actions pairs each subcommand with its number of names. With {"rename", 2}, "rename A B" has
// three arguments, which equals 2 + 1, and gives action rename with names A and B; "rename A" is a
// usage error.
SettingsArguments settings_arguments(const CliInvocation& inv, const std::vector<std::pair<std::string, std::size_t>>& actions) {
  const auto& args = inv.command_args;
  // The first argument decides: a leading "--" means the listing. After a subcommand "--json" is
  // no flag but counts as a name.
  if (args.empty() || args.front().starts_with("--")) return {"", {}, parse_flags(args, {"--json"}).count("--json") > 0};
  for (const auto& [action, count] : actions) {
    if (args.front() != action) continue;
    if (args.size() != count + 1)
      throw UsageError(inv.command + " " + action + " takes " + std::to_string(count) + (count == 1 ? " name" : " names"));
    return {action, {args.begin() + 1, args.end()}, false};
  }
  throw UsageError("unknown " + inv.command + " subcommand '" + args.front() + "' (see zuna-cli help " + inv.command + ")");
}

std::size_t datasets_of(const std::vector<storage::Datafile>& datafiles, const std::string& account) {
  std::size_t count = 0;
  for (const auto& datafile : datafiles) count += datafile.account_name == account;
  return count;
}

void print_accounts(storage::Connection& conn, const AccountNamesEditor& editor, bool json, std::ostream& out) {
  // Read once and searched again for each name, which saves a query per account.
  const auto datafiles = storage::get_all_datafiles(conn);
  auto list = nlohmann::json::array();
  for (const auto& name : editor.names()) {
    if (json) list.push_back({{"name", name}, {"datasets", datasets_of(datafiles, name)}});
    else out << one_line(name) << '\t' << datasets_of(datafiles, name) << '\n';
  }
  if (json) print_json(list, out);
}

void print_carry_over(const AccountNamesEditor::CarryOver& carried, std::ostream& out) {
  out << carried.datasets.size() << " datasets";
  // Parts that do not apply are dropped: 3 datasets and no cash-book entries print just "3
  // datasets", followed by the long-term part if there is one.
  if (carried.cashbook_entries) out << ", " << carried.cashbook_entries << " cash-book entries";
  if (carried.longterm_renamed_to) out << "; long-term data now in \"" << one_line(*carried.longterm_renamed_to) << '"';
  out << '\n';
}

int command_accounts(const CliInvocation& inv, std::ostream& out) {
  const auto args = settings_arguments(inv, {{"add", 1}, {"rename", 2}, {"remove", 1}});
  auto session = CliSession::start(inv);
  auto conn = session.database.connect();
  const core::LanguageDictionary dictionary;
  AccountNamesEditor editor(conn, session.state.prefs.accnames, dictionary.language(session.state.lang_choice));
  // The listing returns here, so it never reaches the saving of the preferences below.
  if (args.action.empty()) {
    print_accounts(conn, editor, args.json, out);
    return 0;
  }
  // report does not return, so after a refusal the lines that save the preferences are not reached
  // and the stored list stays as it was.
  try {
    if (args.action == "add") {
      const auto name = editor.add(args.names[0]);
      out << "added \"" << one_line(name) << "\"\n";
    } else if (args.action == "rename") {
      const auto carried = editor.rename(conn, typed_name(args.names[0]), args.names[1]);
      out << "renamed \"" << args.names[0] << "\" to \"" << args.names[1] << "\": ";
      print_carry_over(carried, out);
    } else {
      const auto carried = editor.remove(conn, typed_name(args.names[0]));
      out << "removed \"" << args.names[0] << "\": " << carried.datasets.size() << " datasets now without account\n";
      // By now the removal is done; the warning goes to the error stream and leaves the exit code
      // at 0.
      for (const auto& name : carried.longterm_datasets) {
        *inv.err << "zuna-cli: the long-term dataset \"" << one_line(name)
                 << "\" has no account now and will be removed when the session closes; give it an account to keep it\n";
      }
    }
  } catch (const SettingsRefusal& refusal) {
    report(refusal, "zuna-cli accounts");
  }
  // The next run builds its editor from prefs.accnames, so without the copy and the save the
  // change to the names would be lost.
  session.state.prefs.accnames = editor.names();
  session.save_preferences();
  return 0;
}

nlohmann::json categories_json(const CategoryRulesEditor& editor) {
  auto mains = nlohmann::json::array();
  for (const auto& main : editor.tree()) {
    auto categories = nlohmann::json::array();
    for (const auto& category : main.categories)
      categories.push_back({{"name", category.name}, {"search_strings", category.search_strings}});
    mains.push_back({{"name", main.name}, {"income", main.income}, {"categories", std::move(categories)}});
  }
  return {{"language", editor.language()}, {"main_categories", std::move(mains)}};
}

// The number of leading tabs tells the level, so one_line is needed to keep tabs and line breaks
// in names out of the layout: a tab inside a name is shown as a space.
void print_categories(const CategoryRulesEditor& editor, std::ostream& out) {
  for (const auto& main : editor.tree()) {
    out << one_line(main.name) << '\t' << (main.income ? "income" : "costs") << '\n';
    for (const auto& category : main.categories) {
      out << '\t' << one_line(category.name) << '\n';
      for (const auto& text : category.search_strings) out << "\t\t" << one_line(text) << '\n';
    }
  }
}

int command_categories(const CliInvocation& inv, std::ostream& out) {
  const auto args = settings_arguments(inv, {{"rename", 2}, {"remove", 1}});
  // const, because changes here go to the database and leave the preferences alone, unlike in
  // command_accounts.
  const auto session = CliSession::start(inv);
  auto conn = session.database.connect();
  const core::LanguageDictionary dictionary;
  CategoryRulesEditor editor(conn, session.state.lang_choice, dictionary.language(session.state.lang_choice));
  if (args.action.empty()) {
    if (args.json) print_json(categories_json(editor), out);
    else print_categories(editor, out);
    return 0;
  }
  const auto old_name = typed_name(args.names[0]);
  try {
    // Asked before the change, since afterwards the editor may no longer know the old name; the
    // closing message needs the answer.
    const bool main = editor.is_main_category(old_name);
    if (args.action == "rename") editor.rename(old_name, args.names[1]);
    else editor.remove(old_name);
    // A refusal above skips this call, so a refused change is not saved.
    editor.save(conn);
    // The appended "d" turns rename and remove into renamed and removed; an action that does not
    // end in "e" would need its own wording.
    out << args.action << "d " << (main ? "main category" : "category") << " \""
        << args.names[0] << '"' << (args.action == "rename" ? " to \"" + args.names[1] + '"' : std::string())
        << "; stored bookings and cash-book entries follow\n";
  } catch (const SettingsRefusal& refusal) {
    report(refusal, "zuna-cli categories");
  }
  return 0;
}

}  // namespace

// The counts given to settings_arguments must match these usage lines: rename takes two names, add
// and remove one.
std::vector<CliCommand> settings_commands() {
  return {
      {"accounts",
       {{"accounts [--json]", "list the account names with the number of datasets of each"},
        {"accounts add NAME", "add an account name"},
        {"accounts rename OLD NEW", "rename an account; its datasets, long-term data and cash-book\nentries follow"},
        {"accounts remove NAME", "remove an account name; its datasets are left without account"}},
       "Without a subcommand: one line per account, name and number of datasets separated by a tab.\n"
       "--json prints an array of objects {\"name\", \"datasets\"}. Type a line break inside a name as\n"
       "\\n. A name that is empty, only spaces, taken (the holiday account's name included) or longer\n"
       "than 20 characters is refused with exit code 1, and nothing changes. Each change is one\n"
       "transaction; the list is kept in the preferences.",
       command_accounts},
      {"categories",
       {{"categories [--json]", "list the main categories (income or costs), their categories and\n"
                                "each category's search strings, in the working language"},
        {"categories rename OLD NEW", "rename a main category or a category; stored bookings and\ncash-book "
                                      "entries follow"},
        {"categories remove NAME", "remove a main category or a category with its search strings"}},
       "Without a subcommand: a main category per line with \"income\" or \"costs\" after a tab, its\n"
       "categories below it after one tab, their search strings after two; line breaks inside names\n"
       "shown as \\n, and typed as \\n in OLD, NEW and NAME. --json prints an object {\"language\",\n"
       "\"main_categories\": [{\"name\", \"income\", \"categories\": [{\"name\", \"search_strings\"}]}]}.\n"
       "Removing a main category gives its bookings the fallback main category; removing a category\n"
       "gives its bookings the fallback category under the fallback main category. The fixed\n"
       "categories cannot be renamed or removed. A refused name (empty, only spaces, taken, unknown)\n"
       "gives exit code 1 and changes nothing; the rules and the bookings change in one transaction.",
       command_categories},
  };
}

}  // namespace zuna::runtime
