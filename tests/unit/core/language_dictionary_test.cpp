/*
 * Checks the program's German and English texts, which are stored as section, key and a list of
 * elements, each element a single string or a list of strings. The first tests compare the shape
 * of both languages: sections, keys, lengths and element kinds. Later ones pin down the wording
 * that data and file names depend on, and scan all texts for braces, backslashes and stray white
 * space. The last ones cover the lookup functions section(), entry(), text() and texts() and the
 * choice by language code. The tests share one dictionary, which they only read.
 */
#include "core/language_dictionary.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace zuna::core {
namespace {

using Texts = std::vector<std::string>;

// The function-local static is built on the first call and lives until the program ends. The
// references and pointers into it that the helpers and test cases keep therefore stay valid.
const LanguageDictionary& dictionary() {
  static const LanguageDictionary dict;
  return dict;
}

// Pairs a language with a name for failure messages. The language is held by reference, so nothing
// is copied.
struct NamedLanguage {
  const char* name;
  const DictLanguage& lang;
};

std::vector<NamedLanguage> both_languages() {
  return {{"deu", dictionary().lang_deu}, {"eng", dictionary().lang_eng}};
}

// Where a text sits: section, key and element position.
using Place = std::tuple<std::string, std::string, std::size_t>;

// text refers to the string inside the dictionary, so a PlacedText must not outlive the language
// it was taken from.
struct PlacedText {
  Place place;
  const std::string& text;
};

// Every text of a language, list items included (they share their list's position).
std::vector<PlacedText> all_texts(const DictLanguage& lang) {
  // Walks section by section, key by key and element by element. A list adds one PlacedText for
  // each of its strings, all with the position of the list: the column heads of sheetname_basis
  // all carry position 1. Callers that collect places in a set therefore see a list once.
  std::vector<PlacedText> found;
  for (const auto& [section_name, keys] : lang) {
    for (const auto& [key, dict_entry] : keys) {
      for (std::size_t pos = 0; pos < dict_entry.size(); ++pos) {
        // get_if gives a null pointer when the element is a list, which sends it to the else
        // branch.
        if (const auto* single = std::get_if<std::string>(&dict_entry[pos])) {
          found.push_back({{section_name, key, pos}, *single});
        } else {
          for (const auto& item : std::get<Texts>(dict_entry[pos])) {
            found.push_back({{section_name, key, pos}, item});
          }
        }
      }
    }
  }
  return found;
}

// Joins the parts with slashes for failure messages, such as "DataExport_vars/boxplot_info/1".
std::string describe(const Place& place) {
  return std::get<0>(place) + "/" + std::get<1>(place) + "/" +
         std::to_string(std::get<2>(place));
}

TEST(LanguageDictionary, BothLanguagesHoldTheSameSectionsAndKeys) {
  const auto& deu = dictionary().lang_deu;
  const auto& eng = dictionary().lang_eng;
  std::set<std::string> deu_sections;
  std::set<std::string> eng_sections;
  for (const auto& [name, keys] : deu) deu_sections.insert(name);
  for (const auto& [name, keys] : eng) eng_sections.insert(name);
  // ASSERT, because the loop below calls eng.at(name), which would throw for a section that
  // English lacks.
  ASSERT_EQ(deu_sections, eng_sections);

  for (const auto& name : deu_sections) {
    SCOPED_TRACE(name);
    std::set<std::string> deu_keys;
    std::set<std::string> eng_keys;
    for (const auto& [key, dict_entry] : deu.at(name)) deu_keys.insert(key);
    for (const auto& [key, dict_entry] : eng.at(name)) eng_keys.insert(key);
    EXPECT_EQ(deu_keys, eng_keys);
  }
}

TEST(LanguageDictionary, SectionsHoldTheirNumberOfKeys) {
  // Adding or removing a key in both languages passes the comparison above but fails here, so
  // these numbers have to change with the dictionary. Whole maps are compared, which also catches
  // a section that is new or gone.
  const std::map<std::string, std::size_t> expected = {
      {"GUI_Windows_vars", 90},     {"Main_Func_vars", 24},       {"Classifier_vars", 3},
      {"DataPreparation_vars", 7},  {"DataFile_Handler_vars", 4}, {"DataExport_vars", 41},
      {"Plotting_vars", 9},         {"Zunadash_vars", 12},
  };
  for (const auto& language : both_languages()) {
    SCOPED_TRACE(language.name);
    std::map<std::string, std::size_t> counted;
    for (const auto& [name, keys] : language.lang) counted[name] = keys.size();
    EXPECT_EQ(counted, expected);
  }
}

TEST(LanguageDictionary, EntriesHaveTheLengthOfTheirSection) {
  struct LengthCase {
    const char* section;
    std::size_t usual;
    std::map<std::string, std::size_t> exceptions;
  };
  // Each section has a usual entry length, and only the keys that differ are listed. Most sections
  // use pairs and DataExport_vars uses four elements. Unused places are filled with empty strings,
  // so an entry keeps its length even if it holds one text.
  const LengthCase cases[] = {
      {"GUI_Windows_vars", 2, {}},
      {"Main_Func_vars",
       2,
       {{"acctypes_showexist", 3}, {"importcheck_succpart", 3}, {"cashbookinfo_succpart", 3}}},
      {"Classifier_vars", 2, {}},
      {"DataPreparation_vars", 2, {}},
      {"DataFile_Handler_vars", 2, {}},
      {"DataExport_vars",
       4,
       {{"rsltfile_pre_suffix", 2}, {"sheetname_rawdata", 2}, {"revenues_adjust_words1", 3}}},
      {"Plotting_vars", 2, {}},
      {"Zunadash_vars",
       2,
       {{"label_maintab", 3},
        {"title_totalsum", 4},
        {"labels_month", 4},
        {"labels_pie_bar_main", 4},
        {"labels_pie_bar_sub", 4}}},
  };
  for (const auto& language : both_languages()) {
    for (const auto& c : cases) {
      const auto& keys = section(language.lang, c.section);
      // An exception for a key that was renamed or removed would never be applied below and would
      // go unnoticed, so the listed keys are checked for existence first.
      for (const auto& [key, length] : c.exceptions) {
        ASSERT_TRUE(keys.count(key)) << c.section << "/" << key;
      }
      for (const auto& [key, dict_entry] : keys) {
        SCOPED_TRACE(std::string(language.name) + " " + c.section + "/" + key);
        const auto exception = c.exceptions.find(key);
        // In Zunadash_vars, for example, title_totalsum has an exception and needs 4 elements,
        // while date_picker has none and needs the usual 2.
        const std::size_t wanted = exception == c.exceptions.end() ? c.usual : exception->second;
        EXPECT_EQ(dict_entry.size(), wanted);
      }
    }
  }
}

// A text left empty or a list left short in one language only is a forgotten translation.
TEST(LanguageDictionary, ElementsAgreeInKindAndEmptinessAcrossLanguages) {
  const auto& eng = dictionary().lang_eng;
  for (const auto& [section_name, keys] : dictionary().lang_deu) {
    for (const auto& [key, deu_entry] : keys) {
      // entry() and section() throw if English lacks the key or section, so a gap ends this test
      // with an exception and not with a wrong comparison.
      const DictEntry& eng_entry = entry(section(eng, section_name), key);
      // The loop indexes both entries with the same pos, so unequal lengths must stop the test
      // before it reads past the shorter one.
      ASSERT_EQ(deu_entry.size(), eng_entry.size()) << section_name << "/" << key;
      for (std::size_t pos = 0; pos < deu_entry.size(); ++pos) {
        SCOPED_TRACE(describe({section_name, key, pos}));
        // index() tells which alternative the variant holds. The kinds have to agree before
        // std::get is used on the English element, as it throws on the wrong alternative.
        ASSERT_EQ(deu_entry[pos].index(), eng_entry[pos].index());
        if (const auto* deu_text = std::get_if<std::string>(&deu_entry[pos])) {
          EXPECT_EQ(deu_text->empty(), std::get<std::string>(eng_entry[pos]).empty());
        } else {
          // Lists are compared by length only, so that each German column head has an English
          // partner. Their wording is checked in DataVocabularyIsExact.
          EXPECT_EQ(std::get<Texts>(deu_entry[pos]).size(),
                    std::get<Texts>(eng_entry[pos]).size());
        }
      }
    }
  }
}

TEST(LanguageDictionary, EveryEntryHoldsAtLeastOneText) {
  for (const auto& language : both_languages()) {
    for (const auto& [section_name, keys] : language.lang) {
      for (const auto& [key, dict_entry] : keys) {
        SCOPED_TRACE(std::string(language.name) + " " + section_name + "/" + key);
        bool has_text = false;
        for (const auto& element : dict_entry) {
          const auto* single = std::get_if<std::string>(&element);
          // single is null for a list, so a list counts as text whatever it holds. Empty strings
          // do not count, which makes an entry of nothing but fillers fail.
          has_text = has_text || single == nullptr || !single->empty();
        }
        EXPECT_TRUE(has_text);
      }
    }
  }
}

TEST(LanguageDictionary, OnlyColumnHeaderElementsAreLists) {
  // The position matters as much as the key: in the window section the list comes first, while in
  // the export section it follows the sheet name at position 1. texts() throws at a place that
  // holds a single string, so code that asks for column heads relies on these exact places.
  const std::set<Place> expected = {
      {"GUI_Windows_vars", "mainwin_rightpaned_colhead", 0},
      {"DataExport_vars", "sheetname_basis", 1},
      {"DataExport_vars", "sheetname_maincatdata", 1},
      {"DataExport_vars", "sheetname_catdata", 1},
      {"DataExport_vars", "sheetname_holidaycatdata", 1},
      {"DataExport_vars", "sheetnames_roundies1", 1},
      {"DataExport_vars", "sheetnames_roundies2", 1},
      {"DataExport_vars", "sheetnames_roundies3", 1},
      {"DataExport_vars", "sheetnames_cashbook1", 1},
      {"DataExport_vars", "sheetnames_cashbook2", 1},
      {"DataExport_vars", "sheetnames_cashbook3", 1},
  };
  for (const auto& language : both_languages()) {
    SCOPED_TRACE(language.name);
    std::set<Place> lists;
    for (const auto& [section_name, keys] : language.lang) {
      for (const auto& [key, dict_entry] : keys) {
        for (std::size_t pos = 0; pos < dict_entry.size(); ++pos) {
          if (std::holds_alternative<Texts>(dict_entry[pos])) {
            lists.insert({section_name, key, pos});
          }
        }
      }
    }
    EXPECT_EQ(lists, expected);
  }
}

// Words that the data are compared against or written with; a changed character here
// splits stored data from the program's expectations.
TEST(LanguageDictionary, DataVocabularyIsExact) {
  // Holds the complete entry for each language, empty fillers included, so a change in length or
  // order fails as well as a change in wording.
  struct VocabularyCase {
    const char* section;
    const char* key;
    DictEntry deu;
    DictEntry eng;
  };
  // Several words stand in more than one entry and have to be changed together. "Nicht zugeordnet"
  // appears in two window entries and in both accname_labels, and "Vorgeschlagene\nKategorien" in
  // machine_maincat, cost_piechart_adjust and pieplot_wordsexcl. Near matches are separate words:
  // the window section has plain "Bargeldzahlung", while cashbookvars_name adds a line feed and
  // "(Haushaltsbuch)". Texts is written out so that the element becomes the list alternative of
  // the variant.
  const VocabularyCase cases[] = {
      {"GUI_Windows_vars", "mainwin_leftpaned_entries",
       {"Aktuelle Sessiondaten", "Gespeicherte Kontodaten"},
       {"Session data", "Saved data"}},
      {"GUI_Windows_vars", "mainwin_rightpaned_colhead",
       {Texts{"Buchungstag", "Wertstellung", "Monat", "Vorgang", "Buchungsinformationen",
              "Umsatz", "Kategorie", "Hauptkategorie", "Kontozuordnung", "Bargeldbezeichnung"},
        ""},
       {Texts{"Booking date", "Valuta date", "Month", "Act", "Transction info", "Value",
              "Category", "Main category", "Account assignment", "Cash category name"},
        ""}},
      {"GUI_Windows_vars", "mainwin_view_filenamecond1",
       {"Langzeit_", "Sparcents"},
       {"Long-term_", "Roundies"}},
      {"GUI_Windows_vars", "mainwin_view_filenamecond2",
       {"Haushaltsbuch", "Bargeldzahlung"},
       {"Cashbook", "Cash payment"}},
      {"GUI_Windows_vars", "accsettingswin_holidayname", {"Urlaube", ""}, {"Vacations", ""}},
      {"GUI_Windows_vars", "accsettingswin_fallback",
       {"Nicht zugeordnet", ""},
       {"Not assigned", ""}},
      {"GUI_Windows_vars", "fileacclinkwin_nochoice",
       {"Nicht zugeordnet", ""},
       {"Not assigned", ""}},
      {"GUI_Windows_vars", "adaptcats_lockedcats1",
       {"Urlaub &\nReisen", "Investments &\nAltersvorsorge"},
       {"Vacations &\nTravel", "Investments &\nRetirement prov."}},
      {"GUI_Windows_vars", "adaptcats_lockedcats2",
       {"Wohnen & gr.\nAnschaffungen", "Bargeldzahlung"},
       {"Living & Big\npurchases", "Cash payment"}},
      {"GUI_Windows_vars", "adaptcats_fallbackcats",
       {"Sonstiges", "Unbestimmte\nKategorie"},
       {"Other", "Undefined\ncategory"}},
      {"GUI_Windows_vars", "adaptcats_labels_costincome",
       {"Einnahmekategorien", "Ausgabekategorien"},
       {"Income categories", "Costs categories"}},
      {"GUI_Windows_vars", "prgrsswin_dataxprt_err7",
       {"Datenaufbereitung abgebrochen",
        "Der Excelexport konnte nicht abgeschlossen werden (Err07)."},
       {"Data processing interrupted", "The Excelexport could not be completed (Err07)."}},
      {"GUI_Windows_vars", "prgrsswin_datavis_err8",
       {"Datenvisualisierung abgebrochen",
        "Die Diagrammvorverarbeitung konnte nicht abgeschlossen werden (Err08)."},
       {"Data visualization interrupted",
        "The plotting preprocessing could not be completed (Err08)."}},
      {"GUI_Windows_vars", "prgrsswin_datavis_err9",
       {"Datenvisualisierung abgebrochen", "Diagramme konnten nicht erstellt werden (Err09)."},
       {"Data visualization interrupted", "Diagrams could not be created (Err09)."}},
      {"Main_Func_vars", "filtereddicts_condname",
       {"Sparcents", "Haushaltsbuch"},
       {"Roundies", "Cashbook"}},
      {"Classifier_vars", "machine_maincat",
       {"Vorgeschlagene\nKategorien", ""},
       {"Category proposed\nby machine", ""}},
      {"Classifier_vars", "noncategory",
       {"Sonstiges", "Unbestimmte\nKategorie"},
       {"Other", "Undefined\ncategory"}},
      {"Classifier_vars", "acctransfer",
       {"Kreditkarten-\nübertrag", "Sonstige\nEinnahmen"},
       {"Account transfer", "Other income"}},
      {"DataPreparation_vars", "accname_labels",
       {"Kontozuordnung", "Nicht zugeordnet"},
       {"Account assignment", "Not assigned"}},
      {"DataPreparation_vars", "longterm_name", {"Langzeit_", ""}, {"Long-term_", ""}},
      {"DataPreparation_vars", "cashbookvars_name",
       {"Haushaltsbuch", "Bargeldzahlung\n(Haushaltsbuch)"},
       {"Cashbook", "Cash payment\n(Cashbook)"}},
      {"DataPreparation_vars", "holidayvars_name",
       {"Urlaube", "Urlaubsauswertung"},
       {"Vacations", "Vacations_results"}},
      {"DataPreparation_vars", "holiday_searchwords",
       {"Urlaub &\nReisen", ""},
       {"Vacations &\nTravel", ""}},
      {"DataPreparation_vars", "dataname_roundies", {"Sparcents", ""}, {"Roundies", ""}},
      {"DataPreparation_vars", "cashbook_sumconsidered",
       {"Summe der berücksichtigten Haushaltsbuchkosten in der Periode", ""},
       {"Sum of cash payments taken into account", ""}},
      {"DataFile_Handler_vars", "lang_used", {"German", ""}, {"English", ""}},
      {"DataFile_Handler_vars", "act_value", {"Kreditkartentransaktion", ""}, {"Credit card", ""}},
      {"DataFile_Handler_vars", "accname_labels",
       {"Kontozuordnung", "Nicht zugeordnet"},
       {"Account assignment", "Not assigned"}},
      {"DataFile_Handler_vars", "cashbookvars_name",
       {"Haushaltsbuch", "Bargeldzahlung\n(Haushaltsbuch)"},
       {"Cashbook", "Cash payment\n(Cashbook)"}},
      {"DataExport_vars", "balance_normal",
       {"Gesamtsaldo\nder Periode", "", "", ""},
       {"Total balance\nin period", "", "", ""}},
      {"DataExport_vars", "balance_holiday",
       {"Summe aller\nUrlaubsausgaben", "", "", ""},
       {"Total expenses\nvacations", "", "", ""}},
      {"DataExport_vars", "balance_roundies",
       {"Gesamtsumme der\nSparcents", "", "", ""},
       {"Total roundies", "", "", ""}},
      {"DataExport_vars", "balance_cashbook",
       {"Gesamtsumme der\nBargeldzahlungen", "", "", ""},
       {"Total sum of\ncash payments", "", "", ""}},
      {"DataExport_vars", "rsltfile_pre_suffix",
       {"Ergebnisse_", "_Auswertung"},
       {"Results_", "_evaluated"}},
      {"DataExport_vars", "sheetname_rawdata", {"Rohdaten", ""}, {"Raw data", ""}},
      {"DataExport_vars", "sheetname_basis",
       {"Aufbereitete Daten",
        Texts{"Buchungstag", "Wertstellung (Valuta)", "Monat", "Vorgang",
              "Buchungsinformationen", "Umsatzbetrag", "Kategorie", "Hauptkategorie",
              "Kontozuordnung"},
        "", ""},
       {"Processed Data",
        Texts{"Booking date", "Valuta date", "Month", "Act", "Transction info", "Value",
              "Category", "Main category", "Account assignment"},
        "", ""}},
      {"DataExport_vars", "sheetname_maincatdata",
       {"Aufstellung Hauptkategorien",
        Texts{"Hauptkategorie", "Kumulierte Absolutbeträge",
              "Durchschnittliche Absolutbeträge pro Monat"},
        "", ""},
       {"Listing by main categories",
        Texts{"Main category", "Total sum", "Average value per month"}, "", ""}},
      {"DataExport_vars", "sheetname_catdata",
       {"Aufstellung Kategorien",
        Texts{"Hauptkategorie", "Kategorie", "Kumulierte Absolutbeträge",
              "Durchschnittliche Absolutbeträge pro Monat"},
        "", ""},
       {"Listing by categories",
        Texts{"Main category", "Category", "Total sum", "Average value per month"}, "", ""}},
      {"DataExport_vars", "sheetname_holidaycatdata",
       {"Aufstellung Kategorien",
        Texts{"Kategorie", "Kumulierte Absolutbeträge",
              "Durchschnittliche Absolutbeträge pro Monat"},
        "", ""},
       {"Listing by categories", Texts{"Category", "Total sum", "Average value per month"}, "",
        ""}},
      {"DataExport_vars", "sheetnames_roundies1",
       {"Aufbereitete Daten",
        Texts{"Buchungstag", "Wertstellung (Valuta)", "Monat", "Vorgang",
              "Buchungsinformationen", "Umsatzbetrag", "Kategorie", "Hauptkategorie",
              "Sparcents", "Herkunft Sparcent"},
        "", ""},
       {"Processed Data",
        Texts{"Booking date", "Valuta date", "Month", "Act", "Transaction info", "Value",
              "Category", "Main category", "Roundies", "Roundies origin"},
        "", ""}},
      {"DataExport_vars", "sheetnames_roundies2",
       {"Monatliche Sparcents", Texts{"Monat", "Sparcents"}, "", ""},
       {"Roundies by month", Texts{"Month", "Roundies"}, "", ""}},
      {"DataExport_vars", "sheetnames_roundies3",
       {"Sparcents nach Konto-Herkunft",
        Texts{"Herkunft Sparcent", "Kumulierte Sparcents",
              "Durchschnittliche Sparcents pro Monat"},
        "", ""},
       {"Roundies by origin",
        Texts{"Origin of Roundies", "Total Roundies", "Average value per month"}, "", ""}},
      {"DataExport_vars", "sheetnames_cashbook1",
       {"Aufbereitete Daten",
        Texts{"Buchungstag", "Wertstellung (Valuta)", "Monat", "Vorgang",
              "Buchungsinformationen", "Umsatzbetrag", "Kategorie", "Hauptkategorie", "Konto",
              "Bargeldbezeichnung"},
        "", ""},
       {"Processed Data",
        Texts{"Booking date", "Valuta date", "Month", "Act", "Transction info", "Value",
              "Category", "Main category", "Account", "Cash category name"},
        "", ""}},
      {"DataExport_vars", "sheetnames_cashbook2",
       {"Aufstellung Kategorien",
        Texts{"Kategorie", "Kumulierte Absolutbeträge",
              "Durchschnittliche Absolutbeträge pro Monat"},
        "", ""},
       {"Listing by categories", Texts{"Category", "Total sum", "Average value per month"}, "",
        ""}},
      {"DataExport_vars", "sheetnames_cashbook3",
       {"Aufstellung Bargeldherkunft",
        Texts{"Bargeldherkunft Kontoname", "Kumulierte Absolutbeträge",
              "Durchschnittliche Absolutbeträge pro Monat"},
        "", ""},
       {"Listing by cash origin",
        Texts{"Account name cash origin", "Total sum", "Average value per month"}, "", ""}},
      {"DataExport_vars", "overviewplot_searchwords",
       {"Wohnen & gr.\nAnschaffungen", "Gesamtsaldo\nder Periode",
        "Investments &\nAltersvorsorge", ""},
       {"Living & Big\npurchases", "Total balance\nin period", "Investments &\nRetirement prov.",
        ""}},
      {"DataExport_vars", "overviewplot_newnames",
       {"Einkünfte inkl.\nInvestergebnis", "Restliche Kosten-\npositionen", "", ""},
       {"Revenues incl.\ninvestment balance", "Remaining costs", "", ""}},
      {"DataExport_vars", "piechart_2%name",
       {"Restliche mit <2,5%", "", "", ""},
       {"Remaining stakes <2.5%", "", "", ""}},
      {"DataExport_vars", "cost_piechart_adjust",
       {"Urlaub &\nReisen", "Vorgeschlagene\nKategorien", "", ""},
       {"Vacations &\nTravel", "Category proposed\nby machine", "", ""}},
      {"DataExport_vars", "boxsplit_partname", {" Teil ", "", "", ""}, {" part ", "", "", ""}},
      {"DataExport_vars", "costplot_search",
       {"Urlaub|Gesamtsaldo|Bargeldzahlung", "no_cat_vio", "", ""},
       {"Vacations|Total|Cash payment", "no_cat_vio", "", ""}},
      {"DataExport_vars", "revenues_adjust_words1",
       {"Lohn|Gehalt|", "", ""},
       {"Salary|Wage", "", ""}},
      {"Plotting_vars", "pieplot_wordsexcl",
       {"Urlaub &\nReisen", "Vorgeschlagene\nKategorien"},
       {"Vacations &\nTravel", "Category proposed\nby machine"}},
      {"Plotting_vars", "monthplot_axes",
       {"Saldo je Monat", "Monate"},
       {"Balance per month", "Months"}},
      {"Zunadash_vars", "date_picker",
       {"Zeitraum auswählen:", "DD.MM.YYYY"},
       {"Select time period:", "YYYY-MM-DD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // Whole entries are compared with ==, which checks the number of elements, their kinds and
    // each string byte by byte. A blank in place of a line feed is enough to fail.
    EXPECT_EQ(entry(section(dictionary().lang_deu, c.section), c.key), c.deu);
    EXPECT_EQ(entry(section(dictionary().lang_eng, c.section), c.key), c.eng);
  }
}

TEST(LanguageDictionary, ChartFileNamesStandAtTheirPosition) {
  struct ChartFileCase {
    const char* key;
    std::size_t position;
    const char* deu;
    const char* eng;
  };
  // The file name does not always sit at the same position. It is at 2 in the costplot and
  // monthplot entries for roundies, holiday, cashbook and basis, at 3 in overviewplot_plotinfo,
  // and at 1 in the pie chart, income, box plot and violin plot entries. Code that reads the name
  // has to use the position that belongs to its key.
  const ChartFileCase cases[] = {
      {"costplot_roundies", 2, "Übersicht Sparcents.png", "Overview roundies.png"},
      {"monthplot_roundies", 2, "Monatliche Sparcents.png", "Monthly roundies.png"},
      {"costplot_holiday", 2, "Übersicht Urlaubskosten.png", "Vacations overview.png"},
      {"monthplot_holiday", 2, "Monatsaufstellung Urlaube.png", "Vacations monthly overview.png"},
      {"costplot_cashbook1", 2, "Kategorieübersicht Bargeldzahlungen.png",
       "Category overview cash payments.png"},
      {"costplot_cashbook2", 2, "Kontoübersicht Bargeldzahlungen.png",
       "Cash payments by account.png"},
      {"monthplot_cashbook", 2, "Monatsaufstellung Bargeldzahlungen.png",
       "Cash payments monthly overview.png"},
      {"costplot_basis_subcats", 2, "Komplettübersicht Einzelkostenkategorien.png",
       "Overview all cost categories.png"},
      {"costplot_basis_maincats", 2, "Übersicht Hauptkostenkategorien.png",
       "Overview main cost categories.png"},
      {"monthplot_basis", 2, "Monatsaufstellung.png", "Monthly cost overview.png"},
      {"overviewplot_plotinfo", 3, "TOP-Übersicht.png", "Total Overview.png"},
      {"costs_piechart_main", 1, "Tortendiagramm Hauptkostenbereiche.png", "Pie chart costs.png"},
      {"revenues_costplot", 1, "Einkommensübersicht.png", "Income overview.png"},
      {"revenues_piechart_main", 1, "Tortendiagramm Einkommensquellen.png",
       "Pie chart income.png"},
      {"boxplot_info", 1, "Boxplot.png", "Boxplot.png"},
      {"vioplot_info", 1, "Violinplot.png", "Violinplot.png"},
  };
  // All cases belong to this one section, so it is looked up once for each language.
  const auto& deu = section(dictionary().lang_deu, "DataExport_vars");
  const auto& eng = section(dictionary().lang_eng, "DataExport_vars");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(text(deu, c.key, c.position), c.deu);
    EXPECT_EQ(text(eng, c.key, c.position), c.eng);
  }
}

// Consumers replace these placeholders and interpret nothing else, so a brace elsewhere or a
// missing placeholder in a title would show up in a chart.
TEST(LanguageDictionary, PlaceholdersAppearOnlyInChartTitles) {
  struct PlaceholderCase {
    const char* key;
    std::size_t position;
    const char* placeholder;
  };
  // Lists each place that needs a placeholder; any other text of the dictionary must hold no brace
  // at all. The places are the same in both languages, and costs_piechart_sub needs its
  // placeholder at three positions.
  const PlaceholderCase cases[] = {
      {"costplot_roundies", 1, "{filename}"},       {"monthplot_roundies", 1, "{filename}"},
      {"costplot_basis_subcats", 1, "{filename}"},  {"costplot_basis_maincats", 1, "{filename}"},
      {"monthplot_basis", 1, "{filename}"},         {"overviewplot_plotinfo", 0, "{filename}"},
      {"costs_piechart_main", 0, "{filename}"},     {"revenues_costplot", 0, "{filename}"},
      {"revenues_piechart_main", 0, "{filename}"},  {"boxplot_info", 0, "{filename}"},
      {"vioplot_info", 0, "{filename}"},            {"costs_piechart_sub", 1, "{top3_maincatname}"},
      {"costs_piechart_sub", 2, "{top3_maincatname}"},
      {"costs_piechart_sub", 3, "{top3_maincatname}"},
  };
  for (const auto& language : both_languages()) {
    std::map<Place, std::string> expected;
    // Keyed by place, so that each text found in the dictionary can look up whether it needs a
    // placeholder and which one.
    for (const auto& c : cases) expected[{"DataExport_vars", c.key, c.position}] = c.placeholder;
    for (const auto& placed : all_texts(language.lang)) {
      SCOPED_TRACE(std::string(language.name) + " " + describe(placed.place));
      const auto wanted = expected.find(placed.place);
      if (wanted == expected.end()) {
        EXPECT_EQ(placed.text.find_first_of("{}"), std::string::npos);
        continue;
      }
      const std::string& placeholder = wanted->second;
      const auto at = placed.text.find(placeholder);
      // Has to stop here on a missing placeholder, because erase() below throws std::out_of_range
      // when it is given npos.
      ASSERT_NE(at, std::string::npos);
      std::string rest = placed.text;
      // Removes the first occurrence from a copy and searches the remainder. A second placeholder,
      // or a brace left from a misspelled one, is still there and fails, so the placeholder must
      // occur exactly once.
      rest.erase(at, placeholder.size());
      EXPECT_EQ(rest.find_first_of("{}"), std::string::npos);
    }
  }
}

TEST(LanguageDictionary, MonthChartTitleQuotesTheDatasetName) {
  for (const auto& language : both_languages()) {
    SCOPED_TRACE(language.name);
    // PlaceholdersAppearOnlyInChartTitles already requires {filename} in this title. Here the
    // double quotes directly around it are checked too, so they must survive any rewording.
    const std::string& title =
        text(section(language.lang, "DataExport_vars"), "monthplot_basis", 1);
    EXPECT_NE(title.find("\"{filename}\""), std::string::npos);
  }
}

// Line breaks in data words are real line feeds; only the help text on category names shows
// the two characters a user types for one.
TEST(LanguageDictionary, OnlyTheCategoryHelpTextHoldsABackslash) {
  const Place help = {"GUI_Windows_vars", "adaptcats_infodialog_cats", 1};
  for (const auto& language : both_languages()) {
    std::set<Place> with_backslash;
    for (const auto& placed : all_texts(language.lang)) {
      // '\\' is a single backslash character. A line feed written as \n in a source string holds
      // none and is not collected.
      if (placed.text.find('\\') != std::string::npos) with_backslash.insert(placed.place);
    }
    SCOPED_TRACE(language.name);
    EXPECT_EQ(with_backslash, std::set<Place>{help});
    // The set above shows where the backslash stands, and this shows what follows it: "\\n" is a
    // backslash and the letter n, two characters.
    EXPECT_NE(text(section(language.lang, "GUI_Windows_vars"), "adaptcats_infodialog_cats", 1)
                  .find("\\n"),
              std::string::npos);
  }
}

// Names are compared exactly, so stray white space at either end would break a match.
TEST(LanguageDictionary, OnlyIntendedTextsStartOrEndWithWhiteSpace) {
  // " Teil " in boxsplit_partname is one of them: its blanks separate it from what is put around
  // it. Trimming such a text fails the test just as a new stray blank does.
  const std::set<Place> expected = {
      {"DataExport_vars", "boxsplit_partname", 0},
      {"GUI_Windows_vars", "adaptcats_selecttitle", 0},
      {"Plotting_vars", "monthplot_extralabel", 0},
  };
  // Only blank, line feed and tab count here. Other white space, such as a no-break space, would
  // not be noticed.
  const auto is_space = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
  for (const auto& language : both_languages()) {
    std::set<Place> padded;
    for (const auto& placed : all_texts(language.lang)) {
      const std::string& t = placed.text;
      // The check for an empty string comes first because front() and back() are undefined on one,
      // and the dictionary holds many empty fillers.
      if (!t.empty() && (is_space(t.front()) || is_space(t.back()))) padded.insert(placed.place);
    }
    SCOPED_TRACE(language.name);
    EXPECT_EQ(padded, expected);
  }
}

TEST(LanguageDictionary, LookupsReturnTheStoredElement) {
  const auto& gui = section(dictionary().lang_deu, "GUI_Windows_vars");
  EXPECT_EQ(text(gui, "mainwin_strtbtn", 0), "Daten auswerten");
  EXPECT_EQ(text(gui, "mainwin_strtbtn", 1), "Fortfahren");
  // Index 9 is the last of the ten column heads. at() throws if the list is shorter, where []
  // would read past its end.
  EXPECT_EQ(texts(gui, "mainwin_rightpaned_colhead", 0).at(9), "Bargeldbezeichnung");
  EXPECT_EQ(entry(gui, "mainwin_strtbtn").size(), 2U);
}

TEST(LanguageDictionary, MissingLookupsThrowLogicError) {
  const auto& lang = dictionary().lang_eng;
  const auto& gui = section(lang, "GUI_Windows_vars");
  // The lookup functions return different types, so each call is wrapped in a lambda that drops
  // its result. named is the part of the request that the error message has to repeat.
  struct FailingCase {
    const char* what;
    std::function<void()> lookup;
    const char* named;
  };
  // Names are matched with their exact case. A pair has positions 0 and 1, so 2 is the first that
  // must fail, and the case with 1000 requires the position itself in the message. Asking for the
  // wrong kind fails too, even for the empty string at position 1 of mainwin_rightpaned_colhead:
  // it is an empty text, not an empty list.
  const FailingCase cases[] = {
      {"unknown section", [&] { section(lang, "Nonexistent_vars"); }, "Nonexistent_vars"},
      {"section name in other case", [&] { section(lang, "gui_windows_vars"); },
       "gui_windows_vars"},
      {"unknown key", [&] { entry(gui, "mainwin_nokey"); }, "mainwin_nokey"},
      {"unknown key for a text", [&] { text(gui, "mainwin_nokey", 0); }, "mainwin_nokey"},
      {"unknown key for a list", [&] { texts(gui, "mainwin_nokey", 0); }, "mainwin_nokey"},
      {"position past a pair", [&] { text(gui, "mainwin_strtbtn", 2); }, "mainwin_strtbtn"},
      {"position far out", [&] { text(gui, "mainwin_strtbtn", 1000); }, "1000"},
      {"list position past the entry", [&] { texts(gui, "mainwin_rightpaned_colhead", 2); },
       "mainwin_rightpaned_colhead"},
      {"text asked of a list", [&] { text(gui, "mainwin_rightpaned_colhead", 0); },
       "mainwin_rightpaned_colhead"},
      {"list asked of a text", [&] { texts(gui, "mainwin_strtbtn", 0); }, "mainwin_strtbtn"},
      {"empty list element asked as list", [&] { texts(gui, "mainwin_rightpaned_colhead", 1); },
       "mainwin_rightpaned_colhead"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Written as try and catch because the message is checked as well as the type. Classes derived
    // from std::logic_error are accepted, while an exception of another type leaves the test and
    // is reported by GoogleTest.
    try {
      c.lookup();
      // Reached only if the lookup returned. ADD_FAILURE records this and lets the remaining cases
      // run.
      ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

TEST(LanguageDictionary, LanguageCodeEngSelectsEnglishAndAnythingElseGerman) {
  struct CodeCase {
    const char* code;
    const DictLanguage* expected;
  };
  const auto& dict = dictionary();
  // Only the exact code "eng" gives English. A shorter code, capitals or a trailing blank give
  // German without any error, so a caller has to pass the code in exactly this form.
  const CodeCase cases[] = {
      {"eng", &dict.lang_eng}, {"deu", &dict.lang_deu}, {"", &dict.lang_deu},
      {"en", &dict.lang_deu},  {"ENG", &dict.lang_deu}, {"eng ", &dict.lang_deu},
      {"fra", &dict.lang_deu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.code + "'");
    // Compares addresses, so language() has to return a reference to the stored member. A copy
    // with equal content would fail.
    EXPECT_EQ(&dict.language(c.code), c.expected);
  }
  // The address check cannot tell whether the two members were filled the wrong way round. This
  // reads a text that names its own language, and that name is English in both.
  EXPECT_EQ(text(section(dict.language("eng"), "DataFile_Handler_vars"), "lang_used", 0),
            "English");
  EXPECT_EQ(text(section(dict.language("deu"), "DataFile_Handler_vars"), "lang_used", 0),
            "German");
}

}  // namespace
}  // namespace zuna::core
