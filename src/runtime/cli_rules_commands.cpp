/*
 * Moves category rules and training texts between files and the database, and categorises texts
 * given on the command line. The rules and training handlers share transfer, which they supply
 * with their import, export and count functions. command_classify collects the texts, has a
 * categoriser built and trained, and runs each text through it. The handlers work in the session's
 * lang_choice and check their arguments before they start the session; rules_commands registers
 * them with their help texts.
 */
#include <filesystem>
#include <fstream>
#include <ostream>

#include "classify/classification_process.hpp"
#include "core/error.hpp"
#include "core/language_dictionary.hpp"
#include "runtime/cli_command.hpp"
#include "runtime/cli_output.hpp"
#include "runtime/cli_session.hpp"
#include "runtime/cli_usage_error.hpp"
#include "runtime/rules_transfer.hpp"
#include "storage/database.hpp"

// Category rules, training texts and the categoriser as the data worker has it.
namespace zuna::runtime {
namespace {

// "import FILE" or "export FILE".
std::pair<std::string, std::filesystem::path> transfer_arguments(const CliInvocation& inv) {
  const auto& args = inv.command_args;
  // The size is tested first, so args[0] exists when the direction is compared.
  if (args.size() != 2 || (args[0] != "import" && args[0] != "export"))
    throw UsageError(inv.command + " needs 'import FILE' or 'export FILE'");
  return {args[0], args[1]};
}

using TransferFile = void (*)(storage::Connection&, const std::filesystem::path&, const std::string&);
using CountOf = std::size_t (*)(storage::Connection&, const std::string&);

// "rules|training import|export FILE", then how many the working language now has.
int transfer(const CliInvocation& inv, std::ostream& out, TransferFile import_file, TransferFile export_file,
             CountOf count, const char* what) {
  const auto [direction, file] = transfer_arguments(inv);
  const auto session = CliSession::start(inv);
  auto conn = session.database.connect();
  const auto& language = session.state.lang_choice;
  (direction == "import" ? import_file : export_file)(conn, file, language);
  // Counted after the transfer, so this is the stored total, not the number of lines moved: adding
  // 5 texts to 40 prints 45.
  out << count(conn, language) << ' ' << what << " (" << language << ")\n";
  return 0;
}

int command_rules(const CliInvocation& inv, std::ostream& out) {
  // The lambda must stay without captures, because only then does it convert to the function
  // pointer type CountOf.
  return transfer(
      inv, out, import_rules_file, export_rules_file,
      [](storage::Connection& conn, const std::string& language) { return storage::get_categories(conn, language).size(); },
      "rules");
}

int command_training(const CliInvocation& inv, std::ostream& out) {
  return transfer(
      inv, out, import_training_file, export_training_file,
      [](storage::Connection& conn, const std::string& language) {
        return storage::get_training_data(conn, language).size();
      },
      "training texts");
}

// Keeps blank lines as empty texts, so results line up with the lines of the file. A "\r" before
// the line break is removed: "a\r\nb" gives "a" and "b", and a break at the very end adds no extra
// entry.
std::vector<std::string> read_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw Error("cannot read " + file.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The categoriser of the working language with its classifier trained, as the data worker has it.
classify::ClassificationProcess trained_categoriser(const CliSession& session, const core::LanguageDictionary& dictionary,
                                                    storage::Connection& conn) {
  const auto& language = session.state.lang_choice;
  // Dictionary, session and connection belong to the caller and outlive the returned categoriser,
  // whatever it keeps of them.
  classify::ClassificationProcess categoriser(language, dictionary.language(language), session.state.paths.suppldata,
                                              conn);
  // Done before returning, so the caller gets a classifier that is already trained; each run of
  // the command trains anew.
  categoriser.machine_classifier().train_machinemodel(conn);
  return categoriser;
}

int command_classify(const CliInvocation& inv, std::ostream& out) {
  bool machine_only = false;
  bool json = false;
  std::optional<std::string> file;
  std::vector<std::string> texts;
  const auto& args = inv.command_args;
  // Counts by index because take_value moves i onto the file name, which the loop then steps over.
  // With --file given twice the last one holds.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--machine") machine_only = true;
    else if (args[i] == "--json") json = true;
    else if (args[i] == "--file") file = take_value(args, i);
    else if (args[i].starts_with("--")) throw UsageError("unexpected argument " + args[i]);
    else texts.push_back(args[i]);
  }
  if (file && !texts.empty()) throw UsageError("classify takes texts or --file FILE, not both");
  // Read before the session starts, so an unreadable file ends the command without any set-up. An
  // empty file is accepted and gives no output lines, or [] with --json.
  if (file) texts = read_lines(*file);
  else if (texts.empty()) throw UsageError("classify needs at least one text or --file FILE");

  const auto session = CliSession::start(inv);
  auto conn = session.database.connect();
  const core::LanguageDictionary dictionary;
  const auto classifier = trained_categoriser(session, dictionary, conn);

  auto list = nlohmann::json::array();
  for (const auto& text : texts) {
    const auto decision = classifier.classify_text(text, machine_only);
    // JSON escapes tabs and line breaks itself; plain fields go through one_line, because either
    // character inside a field would split the columns or the line.
    if (json) {
      list.push_back({{"text", text}, {"cat", decision.cat}, {"main_cat", decision.main_cat}, {"source", decision.source}});
    } else {
      out << one_line(text) << '\t' << one_line(decision.cat) << '\t' << one_line(decision.main_cat) << '\t'
          << one_line(decision.source) << '\n';
    }
  }
  if (json) print_json(list, out);
  return 0;
}

}  // namespace

// The usage lines and help texts repeat what the handlers parse, so a new option needs a change in
// both places.
std::vector<CliCommand> rules_commands() {
  return {
      {"rules",
       {{"rules import FILE", "replace the category rules of the working language by those of FILE"},
        {"rules export FILE", "write the category rules of the working language to FILE"}},
       "FILE is UTF-8 with \";\" between fields and a header line; then per line: search string; category;\n"
       "main category; income flag (1 or 0, missing means 0). The other language's rules stay.\n"
       "Prints how many rules the working language has afterwards.",
       command_rules},
      {"training",
       {{"training import FILE", "add the training texts of FILE to those of the working language"},
        {"training export FILE", "write the training texts of the working language to FILE"}},
       "FILE is UTF-8 with \";\" between fields and a header line; then per line: text; category.\n"
       "Prints how many training texts the working language has afterwards.",
       command_training},
      {"classify",
       {{"classify [--machine] [--json] (TEXT... | --file FILE)",
         "categorise texts: search strings first, then the classifier\n(--machine: the classifier only)"}},
       "Prints one line per text: text, category, main category and what decided (the matching\n"
       "search string, or \"machine\"), separated by tabs; line breaks inside names shown as \\n.\n"
       "--json prints an array of objects {\"text\", \"cat\", \"main_cat\", \"source\"} in input order.\n"
       "--file FILE reads one text per line.",
       command_classify},
  };
}

}  // namespace zuna::runtime
