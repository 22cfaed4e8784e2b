/*
 * Tests writing recognizer sets as JSON, reading them back, refusing malformed ones and falling
 * back to the built-in set. Most tests take a new JSON copy of the built-in set, alter one spot in
 * it and pass the dumped text to from_json, so the outcome hangs on that one change. Others read
 * the installed recognizer file and the list of account types beside it, and check that they agree
 * with each other and with the built-in set.
 */
#include "import/recognizer_set.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "import/format_catalog.hpp"
#include "support/temp_dir.hpp"

namespace zuna::importer {
namespace {

using Json = nlohmann::json;

// Reads the whole file as bytes, without converting line ends. A file that cannot be opened gives
// an empty string, not an exception.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// caller goes on.
void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Json builtin_document() { return Json::parse(RecognizerSet::builtin().to_json()); }

// Returns a reference into the document, so assigning to the result changes the document itself;
// it must not outlive it. It gives the recognizer's first variant. A misspelt name throws a
// logic_error, which the tests do not mistake for the RecognizerFileError they expect.
Json& variant_of(Json& document, const std::string& recognizer) {
  for (auto& r : document["recognizers"]) {
    if (r["name"] == recognizer) return r["variants"][0];
  }
  throw std::logic_error("no recognizer " + recognizer);
}

TEST(RecognizerSet, WritingAndReadingKeepsEverything) {
  const RecognizerSet builtin = RecognizerSet::builtin();
  EXPECT_EQ(builtin_document()["version"], 1);
  EXPECT_EQ(RecognizerSet::from_json(builtin.to_json()), builtin);
  const auto installed =
      RecognizerSet::from_json(file_text(std::filesystem::path(ZUNA_SUPPLDATA_DIR_FOR_TESTS) / "accountident.zuna"));
  // The installed set is written as version 2 and the built-in one as version 1, so a set keeps
  // its version through to_json.
  EXPECT_EQ(Json::parse(installed.to_json())["version"], 2);
  EXPECT_EQ(RecognizerSet::from_json(installed.to_json()), installed);
}

TEST(RecognizerSet, VersionOneFilesAreTriedInTheOrderOfTheirNames) {
  Json document = builtin_document();
  // With version 1 the reversed list still reads as equal to the built-in set, so the order in the
  // file has no effect.
  std::reverse(document["recognizers"].begin(), document["recognizers"].end());
  EXPECT_EQ(RecognizerSet::from_json(document.dump()), RecognizerSet::builtin());
  // The same reversed list marked as version 2 keeps its order: standardbank_format2, last in the
  // built-in set, now comes first.
  document["version"] = 2;
  EXPECT_EQ(RecognizerSet::from_json(document.dump()).recognizers().front().name, "standardbank_format2");
}

TEST(RecognizerSet, RefusesAVersionItDoesNotKnowSayingWhichItReads) {
  Json document = builtin_document();
  document["version"] = 3;
  try {
    RecognizerSet::from_json(document.dump());
    FAIL() << "version 3 was read";
  } catch (const RecognizerFileError& e) {
    // The message has to name both the refused version and the range that can be read.
    EXPECT_NE(std::string(e.what()).find("3 is not supported: this ZUNA reads versions 1 to 2"), std::string::npos)
        << e.what();
  }
}

// The installed list is what the account-type update compares and shows: the types that
// `zuna-cli formats` lists from the installed recognizer file, the built-in ones among them.
TEST(RecognizerSet, AccountTypesAreTheSupportedList) {
  const std::filesystem::path suppldata(ZUNA_SUPPLDATA_DIR_FOR_TESTS);
  std::vector<std::string> listed;
  std::stringstream line(file_text(suppldata / "supported_acctypes.txt"));
  // Splits at commas, so the last piece still carries the line end of the file: "a,b\n" gives "a"
  // and "b\n", and the inner loop trims the latter to "b".
  for (std::string type; std::getline(line, type, ',');) {
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r')) type.pop_back();
    listed.push_back(type);
  }
  // The order of the list is not part of the check, so both sides are sorted before they are
  // compared. std::includes below needs sorted ranges as well.
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> installed;
  const auto set = RecognizerSet::from_json(file_text(suppldata / "accountident.zuna"));
  for (const auto& type : supported_account_types(set)) installed.push_back(type.account_type);
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(installed, listed);
  auto builtin = RecognizerSet::builtin().account_types();
  std::sort(builtin.begin(), builtin.end());
  // One direction only: the installed list may hold more types than the built-in set, but has to
  // hold all of the built-in ones.
  EXPECT_TRUE(std::includes(listed.begin(), listed.end(), builtin.begin(), builtin.end()));
}

TEST(RecognizerSet, BuiltInImportInfoMatchesItsRecognizers) {
  const RecognizerSet set = RecognizerSet::builtin();
  for (const auto& recognizer : set.recognizers()) {
    for (const auto& variant : recognizer.variants) {
      SCOPED_TRACE(recognizer.name + " " + variant.name);
      std::string type = variant.result_type;
      for (const auto& mapping : set.result_mappings()) {
        // The first mapping whose text occurs in the result type replaces it. Without the break,
        // later mappings would be matched against the replaced name.
        if (type.find(mapping.contains) != std::string::npos) {
          type = mapping.account_type;
          break;
        }
      }
      EXPECT_TRUE(set.import_infos().contains(type));
      const bool refined = std::any_of(set.bank_refinements().begin(), set.bank_refinements().end(),
                                       [&](const BankRefinement& b) { return b.account_type == type; });
      // The name shown for a type comes either from a bank refinement or from the full names; a
      // type with neither would have none.
      EXPECT_TRUE(refined || set.full_names().contains(type));
    }
  }
}

TEST(RecognizerSet, RejectsFilesThatAreNotADataOnlySetOfThisVersion) {
  struct Case {
    std::string what;
    std::function<void(Json&)> change;
  };
  // The column numbers are chosen to lie outside the built-in layouts they are applied to. If such
  // a layout gains columns, a case here may become valid and then needs a higher number.
  const std::vector<Case> cases = {
      {"unknown step", [](Json& d) { variant_of(d, "fidorbank")["fixup_steps"].push_back("run_script"); }},
      {"unknown variant field", [](Json& d) { variant_of(d, "apobank")["command"] = "rm -rf /"; }},
      {"unknown top-level field", [](Json& d) { d["plugins"] = Json::array(); }},
      {"unknown info field", [](Json& d) { d["import_info"]["dkb_giro"]["extra"] = 1; }},
      {"drop column beyond header", [](Json& d) { variant_of(d, "comdirect")["drop_column"] = 6; }},
      {"date column beyond signature", [](Json& d) { variant_of(d, "fidorbank")["date_columns"] = {0, 4}; }},
      {"check column no date column", [](Json& d) { variant_of(d, "sparkasse")["check_column"] = 3; }},
      {"converter beyond signature", [](Json& d) { variant_of(d, "fyrstbusiness")["amount_converter"]["column"] = 8; }},
      {"join column beyond header", [](Json& d) { d["import_info"]["dkb_giro"]["join_columns"].push_back(12); }},
      {"new order beyond columns", [](Json& d) { d["import_info"]["comdi_giro"]["new_order"] = {5}; }},
      {"negative count", [](Json& d) { variant_of(d, "apobank")["footer_lines"] = -1; }},
      {"unknown encoding", [](Json& d) { variant_of(d, "apobank")["encoding"] = "EBCDIC"; }},
      {"missing signature", [](Json& d) { variant_of(d, "apobank").erase("signature"); }},
      {"older version", [](Json& d) { d["version"] = 0; }},
      {"no recognizers", [](Json& d) { d["recognizers"] = Json::array(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case, so that an earlier change cannot be the cause of a later refusal.
    Json document = builtin_document();
    c.change(document);
    EXPECT_THROW(RecognizerSet::from_json(document.dump()), RecognizerFileError);
  }
  // Text that breaks off in the middle of the JSON has to arrive as a RecognizerFileError too, not
  // as an exception of the JSON library.
  EXPECT_THROW(RecognizerSet::from_json("{\"format\": "), RecognizerFileError);
}

TEST(RecognizerSet, RejectsVersionTwoFieldsThatAreWrongOrInAVersionOneFile) {
  struct Case {
    std::string what;
    int version;
    std::function<void(Json&)> change;
  };
  // The first two cases put a version 2 field into a version 1 file. The others are marked as
  // version 2 and carry a wrong value or a combination that is not allowed.
  const std::vector<Case> cases = {
      {"separator in version 1", 1, [](Json& d) { variant_of(d, "apobank")["separator"] = ","; }},
      {"pending rule in version 1", 1,
       [](Json& d) { d["import_info"]["dkb_giro"]["pending"] = Json::array({{{"column", "Buchungstext"}}}); }},
      {"separator of two signs", 2, [](Json& d) { variant_of(d, "apobank")["separator"] = ";;"; }},
      {"unknown number notation", 2, [](Json& d) { variant_of(d, "apobank")["number_notation"] = "roman"; }},
      {"unknown date format", 2, [](Json& d) { variant_of(d, "apobank")["date_format"] = "us"; }},
      {"empty header prefix", 2, [](Json& d) { variant_of(d, "apobank")["header_prefix"] = ""; }},
      {"amount column beyond signature", 2, [](Json& d) { variant_of(d, "apobank")["amount_columns"] = {7}; }},
      {"headerless with a dropped column", 2, [](Json& d) { variant_of(d, "comdirect")["headerless"] = true; }},
      {"pending column not in the raw header", 2,
       [](Json& d) { d["import_info"]["dkb_giro"]["pending"] = Json::array({{{"column", "Status"}}}); }},
      {"name cell with column and line", 2,
       [](Json& d) { d["bank_refinements"][0]["cell"] = {{"column", "Bankname"}, {"line", 2}}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json document = builtin_document();
    // The built-in document says version 1. Left at that, the version 2 cases would be refused for
    // having the field at all, and its wrong value would go untested.
    document["version"] = c.version;
    c.change(document);
    EXPECT_THROW(RecognizerSet::from_json(document.dump()), RecognizerFileError);
  }
}

TEST(RecognizerSet, LoadFallsBackSilentlyToTheBuiltInSet) {
  Json changed = builtin_document();
  // A name that differs from the built-in one shows which of the two sets load has returned.
  changed["full_names"]["dkb_giro"] = "Deutsche Kreditbank Girokonto";
  struct Case {
    std::string what;
    // No value means that no file is written, which is a different case from a file with unusable
    // content.
    std::optional<std::string> content;
    std::string dkb_name;
  };
  const std::vector<Case> cases = {
      {"missing file", std::nullopt, "DKB Girokonto"},
      {"broken file", std::string("not json at all"), "DKB Girokonto"},
      {"placeholder of an older version", std::string(R"({"format": "zuna-recognizers", "version": 0, "recognizers": []})"),
       "DKB Girokonto"},
      {"valid file", changed.dump(), "Deutsche Kreditbank Girokonto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so the file of one case is not found by the next.
    const test::TempDir userdata;
    if (c.content) write(userdata.path() / "accountident.zuna", *c.content);
    // An exception here would fail the test: an unusable file must lead to the built-in set
    // without an error reaching the caller.
    const RecognizerSet set = RecognizerSet::load(userdata.path());
    EXPECT_EQ(set.full_names().at("dkb_giro"), c.dkb_name);
  }
}

}  // namespace
}  // namespace zuna::importer
