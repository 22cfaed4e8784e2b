/*
 * Assigns categories in stages: search rules first, then the machine classifier for rows that
 * still carry the sentinel. The category list and the search table are replaced together, so
 * matches and main categories come from the same rules. For a whole table the order is fixed:
 * match the texts, redirect incoming transfers, look up main categories, then run the classifier.
 * Single texts take a shorter path without the transfer step.
 */
#include "classify/classification_process.hpp"

#include <glib.h>

#include <span>
#include <unordered_map>

#include "core/error.hpp"
#include "core/on_two_threads.hpp"
#include "storage/database.hpp"

namespace zuna::classify {
namespace {

// Missing, empty or only (Unicode) white space.
bool is_blank(const std::optional<std::string>& text) {
  if (!text) return true;
  const char* p = text->c_str();
  while (*p) {
    // GLib decodes here without checking, so the text must be valid UTF-8.
    if (!g_unichar_isspace(g_utf8_get_char(p))) return false;
    p = g_utf8_next_char(p);
  }
  return true;
}

}  // namespace

// language_ is declared before machine_ and so is already filled when machine_ reads it; the
// parameter has been moved from by then. use_rules comes last because it needs the preprocessor of
// machine_.
ClassificationProcess::ClassificationProcess(std::string language, const core::DictLanguage& dictionary,
                                             const std::filesystem::path& suppldata, storage::Connection& conn)
    : language_(std::move(language)), machine_(language_, suppldata) {
  const auto& vars = core::section(dictionary, "Classifier_vars");
  machine_maincat_ = core::text(vars, "machine_maincat", 0);
  noncategory_ = core::text(vars, "noncategory", 0);
  transfer_category_ = core::text(vars, "acctransfer", 0);
  incoming_transfer_category_ = core::text(vars, "acctransfer", 1);
  use_rules(storage::get_categories(conn, language_));
}

// The comparison includes the order of the rules, since the first matching rule wins and a mere
// reordering can change results.
void ClassificationProcess::update_searchdict(storage::Connection& conn) {
  auto rules = storage::get_categories(conn, language_);
  // Each import asks again, mostly for the rules the table was built from a moment before.
  if (rules != category_list_) use_rules(std::move(rules));
}

void ClassificationProcess::use_rules(std::vector<storage::Categories> rules) {
  category_list_ = std::move(rules);
  std::vector<SearchTable::Entry> keys;
  for (const auto& rule : category_list_) {
    // An empty key would occur in every text. The skipped rule stays in category_list_, so it
    // still supplies the main category for its category.
    if (is_blank(rule.search_string)) continue;
    // A rule without a category name still holds its place; its match leaves the category empty.
    const std::string category = is_blank(rule.category) ? std::string() : *rule.category;
    // Keys go through the same preprocessor as the booking texts; otherwise the two could not be
    // compared.
    keys.push_back({machine_.preprocessor().search_key(*rule.search_string), category});
  }
  search_table_ = SearchTable(keys);
}

const SearchTable::Entry* ClassificationProcess::first_match(std::string_view text) const {
  return search_table_.find_first(machine_.preprocessor().search_key(text));
}

const SearchTable::Entry* ClassificationProcess::first_match(std::string_view text, WordBuffer& words,
                                                             std::string& key) const {
  return search_table_.find_first(machine_.preprocessor().search_key_into(text, words, key));
}

std::string ClassificationProcess::fixedvalue_categorizer(std::string_view text) const {
  WordBuffer words;
  std::string key;
  return fixedvalue_category(text, words, key);
}

// The sentinel stands only for "no rule matched". A match on a rule without a category name
// returns an empty string, so that row is not marked for the machine classifier.
std::string ClassificationProcess::fixedvalue_category(std::string_view text, WordBuffer& words,
                                                       std::string& key) const {
  const auto* match = first_match(text, words, key);
  return match ? match->category : std::string(SENTINEL_CATEGORY);
}

// Scans the rules in order, so the first one with this category decides when several share it.
std::optional<std::string> ClassificationProcess::main_category_of(const std::string& category) const {
  for (const auto& rule : category_list_) {
    if (rule.category == category) return rule.main_category;
  }
  return std::nullopt;
}

core::TransactionTable ClassificationProcess::assign_maincats(core::TransactionTable table) const {
  std::unordered_map<std::string, std::optional<std::string>> first_main_of;
  for (const auto& rule : category_list_) {
    // try_emplace keeps the first rule of a category and ignores later ones, the same choice as
    // main_category_of. The map replaces a scan of all rules for each row.
    if (rule.category) first_main_of.try_emplace(*rule.category, rule.main_category);
  }
  for (auto& row : table) {
    // An earlier main category is dropped, so the result depends only on the row's category and
    // the current rules.
    row.main_cat.reset();
    if (row.cat) {
      if (const auto found = first_main_of.find(*row.cat); found != first_main_of.end()) row.main_cat = found->second;
      if (*row.cat == SENTINEL_CATEGORY) row.main_cat = machine_maincat_;
    }
    // Catches rows without a category, categories unknown to the rules and rules without a main
    // category.
    if (!row.main_cat) row.main_cat = noncategory_;
  }
  return table;
}

core::TransactionTable ClassificationProcess::categorize_rawdata(core::TransactionTable table,
                                                                 std::string_view purpose) const {
  const bool only_uncategorised = purpose == "cashbook";
  const auto match_rows = [&](std::span<core::Booking> rows) {
    WordBuffer words;
    std::string key;
    for (auto& row : rows) {
      // Rows skipped here are not checked for a text, so a cashbook row that has a category may
      // lack one. An empty category string counts as having one.
      if (only_uncategorised && row.cat) continue;
      if (!row.text) throw Error("a booking without text cannot be categorised");
      row.cat = fixedvalue_category(*row.text, words, key);
    }
  };
  // Matching is a third of a large import; each row is matched on its own.
  constexpr std::size_t WORTH_A_THREAD = 4096;
  if (table.size() < WORTH_A_THREAD) {
    match_rows(table);
  } else {
    const std::span<core::Booking> rows(table);
    // 5001 rows split into 2500 and 2501. The halves don't overlap, and each call of match_rows
    // has its own buffers, so the threads write to no common row or buffer.
    const std::size_t middle = rows.size() / 2;
    core::on_two_threads([&](int half) { match_rows(half == 0 ? rows.first(middle) : rows.subspan(middle)); });
  }
  // A transfer with a positive amount is an incoming one. This runs over the whole table, so
  // cashbook rows that came with a category are redirected too; a missing or zero amount changes
  // nothing.
  for (const auto& transfer : {std::string(JOINT_ACCOUNT_DEPOSIT), transfer_category_}) {
    for (auto& row : table) {
      if (row.cat == transfer && row.val && *row.val > 0) row.cat = incoming_transfer_category_;
    }
  }
  // Must run before the classifier: assign_maincats recognises machine rows by the sentinel, which
  // the next step replaces.
  table = assign_maincats(std::move(table));
  categorize_by_machine(table);
  return table;
}

// An untrained classifier (no usable training text) leaves its rows to the fallback category.
void ClassificationProcess::categorize_by_machine(core::TransactionTable& table) const {
  if (machine_.is_trained()) {
    machine_.machine_categorizer(table, SENTINEL_CATEGORY);
    return;
  }
  // Only the category is replaced; the main category set by assign_maincats stays.
  for (auto& row : table) {
    if (row.cat == SENTINEL_CATEGORY) row.cat = noncategory_;
  }
}

std::string ClassificationProcess::machine_category(std::string_view text) const {
  return machine_.is_trained() ? machine_.predict(text) : noncategory_;
}

// No amount is known here, so a transfer rule keeps its own category instead of being redirected
// as in categorize_rawdata.
ClassificationProcess::Decision ClassificationProcess::classify_text(std::string_view text, bool machine_only) const {
  if (!machine_only) {
    if (const auto* match = first_match(text)) {
      const auto main = main_category_of(match->category);
      return {match->category, main ? *main : noncategory_, match->key};
    }
  }
  return {machine_category(text), machine_maincat_, std::string(SOURCE_MACHINE)};
}

}  // namespace zuna::classify
