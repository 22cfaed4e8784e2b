/*
 * Keeps the release notes as one table compiled into the program and derives the version label and
 * the changelog from it. make_history builds the table, version_history holds the single copy, and
 * app_version and changelog_list both read it through that function, so one new entry reaches
 * both. Order carries meaning: the first entry is taken as the running version, and the changelog
 * follows table order. Nothing here sorts or checks the entries. The table and the changelog are
 * each built on first use and kept until the program ends, so the references handed out stay
 * valid.
 */
#include "runtime/version_history.hpp"

namespace zuna::runtime {
namespace {

// A new release goes in front. Placed further down, it would show up in the changelog while
// app_version still named the older version. The table must keep at least one entry, because
// front() on an empty vector is undefined. The change texts carry no bullets or line breaks of
// their own, since bullet_list adds them.
std::vector<VersionEntry> make_history() {
  // The entries are copied from the initializer list into the vector, strings included; the static
  // in version_history makes this a one-time cost.
  return {
      {"5.02.0", "Build 1",
       {"Datasets can be linked to your accounts right after the import.",
        "The dashboard keeps its own state in every browser tab.",
        "Faster refresh of the main window for large datasets."}},
      {"5.01.1", "Build 1",
       {"Fixed the month names of German charts.",
        "The cash book import reports files in the wrong format clearly.",
        "Smaller memory use while exporting workbooks."}},
      {"5.01.0", "Build 1",
       {"New encrypted database for all imported data.",
        "Categories can be renamed and moved in My categories.",
        "Accounts can be renamed and removed in My accounts.",
        "Bookings keep their category changes across sessions.",
        "SEPA camt account reports can be imported.",
        "Supported account types can be updated from the menu."}},
      {"4.04.1", "Build 1",
       {"Fixed a crash when a statement held an empty booking text.",
        "Holiday bookings spanning the turn of the year stay together.",
        "Improved recognition of DKB statement files."}},
      {"4.04.0", "Build 1",
       {"The dashboard filters bookings by date range.",
        "Charts of single categories can be switched off in the settings.",
        "New option to bundle holiday bookings into a dataset of their own."}},
      {"4.03.0", "Build 1",
       {"The machine classifier learns from your category changes.",
        "Balances below zero are shown in red.",
        "Main categories can be filtered in the bookings view."}},
      {"4.02.5", "Build 1",
       {"Fixed the sorting of amounts in the bookings view.",
        "Long-term datasets no longer count a booking twice.",
        "Updated the stop word lists for categorisation."}},
      {"4.02.4", "Build 1",
       {"Fixed the export of datasets with special characters in their names.",
        "The result folder is remembered between sessions.",
        "Clearer message when no dataset has been imported."}},
      {"4.02.3", "Build 1",
       {"Fixed the violin plot for categories with a single booking.",
        "Improved the layout of the progress window."}},
      {"4.02.2", "Build 1",
       {"Fixed reading Excel files written by LibreOffice.",
        "Amounts with thousands separators are read correctly."}},
      {"4.02.1", "Build 1",
       {"Fixed the start on systems without a German locale.",
        "The window icon is shown on all platforms."}},
      {"4.02.0", "Build 1",
       {"Roundies show how much rounding up every payment would save.",
        "New overview chart of income and expenses per month.",
        "Cash book entries can be linked to cash withdrawals.",
        "Export of the processed data as an Excel workbook.",
        "English user interface."}},
      {"4.01.0", "Build 1",
       {"New dashboard in the web browser.",
        "Datasets can be joined into a new dataset.",
        "Long-term data are kept for every account.",
        "Basic settings for language and chart output.",
        "The main window shows the balance of the selected dataset."}},
      {"3.07.0", "Build 1",
       {"Support for Volksbank statements.",
        "Bookings without a value date use their booking date.",
        "Faster categorisation of large statements.",
        "Improved box plots of monthly costs."}},
      {"3.06.0", "Build 1",
       {"Support for ING statements.",
        "Pending bookings are left out of the import.",
        "The changelog can be read in the program."}},
      {"3.05.5", "Build 1",
       {"Fixed the category of standing orders.",
        "Fixed dates in the first days of a month.",
        "Improved the readability of chart labels."}},
      {"3.05.0", "Build 1",
       {"Support for Sparkasse statements.",
        "Several files can be imported at once.",
        "Files that cannot be read are listed after the import."}},
      {"3.04.0", "Build 1",
       {"Pie charts of the main categories.",
        "Category rules can be extended by the user.",
        "Charts are saved in a folder of their own."}},
      {"3.03.0", "Build 1",
       {"The category of a booking can be changed in the list.",
        "Bookings can be sorted by every column.",
        "New main category for holidays and travel."}},
      {"3.02.0", "Build 1",
       {"Support for DKB credit card statements.",
        "Improved recognition of salary payments.",
        "Fixed the total of income in the workbook."}},
      {"3.01.0", "Build 1",
       {"New main window with the list of datasets.",
        "A progress window shows that ZUNA is working.",
        "Settings are kept in a preferences file.",
        "Improved error messages during the import."}},
      {"2.04.0", "Build 1",
       {"Cost charts per category.",
        "Monthly summaries in the workbook.",
        "Fixed the order of months in the charts."}},
      {"2.03.0", "Build 1",
       {"Search strings assign categories to bookings.",
        "Bookings without a category are marked as such.",
        "The import reads statements in UTF-8 and Latin-1.",
        "Improved detection of the column layout.",
        "Fixed negative amounts with a trailing minus sign."}},
      {"2.02.0", "Build 1",
       {"Support for DKB giro statements.",
        "Bookings are grouped by month.",
        "A result folder can be chosen.",
        "The bookings are written to an Excel file.",
        "Fixed amounts with a comma as decimal separator."}},
      {"2.01.0", "Build 1",
       {"First graphical user interface.",
        "Statements are chosen in a file dialog.",
        "Categories are shown in a table.",
        "Results are saved next to the statement."}},
      {"1.03.0", "Build 1",
       {"Bar charts of monthly expenses.",
        "Income and expenses are shown apart.",
        "Fixed reading files with empty lines.",
        "Improved speed of the evaluation."}},
      {"1.02.0", "Build 1",
       {"Categories for groceries, rent and insurance.",
        "Amounts are summed per category.",
        "Results are written as CSV files.",
        "Dates are read in German format.",
        "Fixed amounts above one thousand.",
        "A short read-me explains the use."}},
      {"1.01.0", "Build 1",
       {"First version of ZUNA.", "Reads CSV statements of one bank.", "Sums up income and expenses."}},
  };
}

// The first bullet is written up front and each later one brings the line break before it, so the
// text neither starts nor ends with an empty line. The items "A" and "B" give "• A" and "• B" on
// two lines. An empty list would still give a lone bullet.
std::string bullet_list(const std::vector<std::string>& items) {
  std::string list = "• ";
  // The parentheses are needed because + binds tighter than the conditional. Without them the item
  // would belong to the empty-string branch only, and each item after the first would come out as
  // a bare bullet.
  for (std::size_t i = 0; i < items.size(); ++i) list += (i ? "\n• " : "") + items[i];
  return list;
}

}  // namespace

const std::vector<VersionEntry>& version_history() {
  // A local static is initialised on the first call, and other threads calling at that moment wait
  // until it is done. It also has the table ready for a caller that runs during the static
  // initialisation of another source file, which a variable at namespace scope would not
  // guarantee.
  static const std::vector<VersionEntry> HISTORY = make_history();
  return HISTORY;
}

std::string app_version() {
  // A reference into the static table, so the entry and its list of changes are not copied; only
  // the joined label is a new string.
  const auto& newest = version_history().front();
  return newest.version + " - " + newest.build;
}

const std::vector<ChangelogEntry>& changelog_list() {
  // The lambda is called on the spot, which lets a loop fill the list while LIST itself stays
  // const. The pairs own their strings and do not point into the history.
  static const std::vector<ChangelogEntry> LIST = [] {
    std::vector<ChangelogEntry> list;
    // Table order is kept, so the pair at an index belongs to the history entry at the same index.
    // The last one, for example, has the title "Version 1.01.0:" after a line break and three
    // bulleted lines, beginning with "• First version of ZUNA."
    for (const auto& entry : version_history())
      list.emplace_back("\nVersion " + entry.version + ":", bullet_list(entry.changes));
    return list;
  }();
  return LIST;
}

}  // namespace zuna::runtime
