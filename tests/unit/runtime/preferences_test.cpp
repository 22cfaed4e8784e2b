/*
 * Round-trips a JSON preferences file through Preferences and compares the text on disk byte for
 * byte. A test puts raw text down with the fixture's write, loads it with Preferences::read, may
 * change members, saves, and looks at the result with the fixture's read, which goes around
 * Preferences. Member order, spacing and escaping therefore belong to the tested contract. Further
 * tests cover values that count as a pair, members of older installations, and input that must
 * raise PreferencesError.
 */
#include "runtime/preferences.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  // Has to stay above file, whose initializer calls dir.path().
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "prefs.json";

  // The temporary stream dies at the end of the statement, which flushes and closes the file
  // before a test goes on to read it.
  void write(const std::string& content) { std::ofstream(file, std::ios::binary) << content; }
  std::string read() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Written exactly as save lays text out, on one line with a space after each colon and comma; a
// differently spaced literal would fail the unchanged-save test.
const std::string INSTALLED =
    R"({"startcount": 0, "devel_mode": false, "accnames": [], "classdir": "", "plot_selection": "all_plots", )"
    R"("donpopup": true, "locale": "de_DE.utf-8", "resdir": {"win": "", "lin": "", "mac": ""}, )"
    R"("lastusedir": {"win": "", "lin": "", "mac": ""}})";

TEST_F(PreferencesTest, SavesOneLineInReadOrderWithEscapesAndReadsItBack) {
  // The input is compact, lacks plot_selection and donpopup, has an object as classdir and an
  // unknown member extra, so the save has to respace, complete and preserve.
  write(R"({"locale":"de_DE.utf-8","startcount":3,"devel_mode":false,"accnames":["Giro","Gemeinschaftskonto Müller"],)"
        R"("classdir":{"x":[1,2]},"resdir":{"win":"","lin":"/home/ö","mac":""},"extra":null,)"
        R"("lastusedir":{"win":"","lin":"","mac":""}})");
  auto prefs = Preferences::read(file);
  EXPECT_EQ(prefs.accnames.at(1), "Gemeinschaftskonto Müller");
  prefs.startcount = 7;
  prefs.set_folder("lastusedir", "/tmp/Ä");
  prefs.save(file);
  EXPECT_EQ(read(),
            R"({"locale": "de_DE.utf-8", "startcount": 7, "devel_mode": false, )"
            R"("accnames": ["Giro", "Gemeinschaftskonto M\u00fcller"], "classdir": {"x": [1, 2]}, )"
            R"("resdir": {"win": "", "lin": "/home/\u00f6", "mac": ""}, "extra": null, )"
            R"("lastusedir": {"win": "", "lin": "/tmp/\u00c4", "mac": ""}, )"
            R"("plot_selection": "all_plots", "donpopup": true})");
  const auto again = Preferences::read(file);
  EXPECT_EQ(again.accnames.at(1), "Gemeinschaftskonto Müller");
  EXPECT_EQ(again.folder("lastusedir"), "/tmp/Ä");
}

TEST_F(PreferencesTest, InstalledPreferencesSaveUnchanged) {
  write(INSTALLED);
  Preferences::read(file).save(file);
  EXPECT_EQ(read(), INSTALLED);
}

TEST_F(PreferencesTest, PlotSelectionAndDonationPopupAreReadAsAPair) {
  struct Case {
    const char* members;
    const char* plot_selection;
    bool donpopup;
  };
  // One half of the pair alone is ignored: "donpopup": false without a plot_selection still yields
  // all_plots and true.
  const Case cases[] = {
      {R"("plot_selection": "no_cat_vio", "donpopup": false)", "no_cat_vio", false},
      {R"("plot_selection": "no_cat_vio")", "all_plots", true},
      {R"("donpopup": false)", "all_plots", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    write(std::string(R"({"startcount": 0, "devel_mode": false, "accnames": [], "classdir": "", "locale": "C", )") +
          R"("resdir": {"win": "", "lin": "", "mac": ""}, "lastusedir": {"win": "", "lin": "", "mac": ""}, )" +
          c.members + "}");
    const auto prefs = Preferences::read(file);
    EXPECT_EQ(prefs.plot_selection, c.plot_selection);
    EXPECT_EQ(prefs.donpopup, c.donpopup);
  }
}

TEST_F(PreferencesTest, LegacyMembersMarkAPredatabaseInstallationAndVanishAtSave) {
  write(R"({"startcount": 4, "devel_mode": true, "accnames": ["Giro"], "classdir": "x", "currency_set": "EUR", )"
        R"("lang_set": "English", "resdir": {"win": "", "lin": "", "mac": ""}, )"
        R"("lastusedir": {"win": "", "lin": "", "mac": ""}})");
  auto prefs = Preferences::read(file);
  EXPECT_TRUE(prefs.predatabase);
  prefs.locale = "de_DE.utf-8";
  prefs.save(file);
  const auto saved = read();
  EXPECT_EQ(saved.find("currency_set"), std::string::npos);
  EXPECT_EQ(saved.find("lang_set"), std::string::npos);
  EXPECT_NE(saved.find(R"("locale": "de_DE.utf-8")"), std::string::npos);
  // The first save dropped both legacy members, so the second read finds nothing that marks an old
  // installation.
  EXPECT_FALSE(Preferences::read(file).predatabase);
}

TEST_F(PreferencesTest, BrokenFilesAreErrors) {
  // From no JSON at all, through an array and an object lacking members, to one that has the names
  // but text as startcount.
  const std::string cases[] = {"", "{not json", "[1, 2]", R"({"startcount": 0})",
                               R"({"startcount": "x", "devel_mode": false, "accnames": [], "classdir": "", )"
                               R"("locale": "C", "resdir": {}, "lastusedir": {}})"};
  for (const auto& content : cases) {
    SCOPED_TRACE(content);
    write(content);
    EXPECT_THROW(Preferences::read(file), PreferencesError);
  }
  EXPECT_THROW(Preferences::read(dir.path() / "missing.json"), PreferencesError);
}

}  // namespace
}  // namespace zuna::runtime
