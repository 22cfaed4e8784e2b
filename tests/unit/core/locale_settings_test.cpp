/*
 * Checks how locale names are built, read and installed. Plain tables drive the pure functions: a
 * short name becomes a platform name, and a full name yields a working language or a short choice.
 * The fixture tests then call set_process_locale, which changes state shared by the whole process,
 * and compare what it reports with what setlocale says afterwards. They need the German, both
 * English and the C.UTF-8 locales installed on the machine.
 */
#include "core/locale_settings.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace zuna::core {
namespace {

// The fr_FR and de_AT rows pin the default: on Windows a name without its own entry gives "Uk",
// even Austrian German, while elsewhere the codeset is simply appended.
TEST(LocaleNameFor, MapsShortLocalesPerPlatform) {
  struct Case {
    const char* short_locale;
    bool windows;
    const char* expected;
  };
  const Case CASES[] = {
      {"de_DE", false, "de_DE.utf-8"}, {"de_DE", true, "German"},
      {"en_US", false, "en_US.utf-8"}, {"en_US", true, "American"},
      {"en_GB", false, "en_GB.utf-8"}, {"en_GB", true, "Uk"},
      {"fr_FR", false, "fr_FR.utf-8"}, {"fr_FR", true, "Uk"},
      {"de_AT", false, "de_AT.utf-8"}, {"de_AT", true, "Uk"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(std::string(c.short_locale) + (c.windows ? " on Windows" : " elsewhere"));
    EXPECT_EQ(locale_name_for(c.short_locale, c.windows), c.expected);
  }
}

TEST(WorkingLanguage, IsGermanOnlyForGermanLanguageParts) {
  struct Case {
    const char* locale_name;
    const char* expected;
  };
  const Case CASES[] = {
      {"German", "deu"},
      {"German_Germany.1252", "deu"},
      {"de_DE.utf-8", "deu"},
      {"de_DE.UTF-8", "deu"},
      {"de_DE", "deu"},
      {"de_DE@euro", "deu"},
      {"Uk", "eng"},
      {"English_United Kingdom.1252", "eng"},
      {"en_GB.utf-8", "eng"},
      {"American", "eng"},
      {"en_US.utf-8", "eng"},
      {"C", "eng"},
      {"C.UTF-8", "eng"},
      {"", "eng"},
      // Only the language part counts, not a codeset or modifier that happens to match.
      {"en_US.de_DE", "eng"},
      {"en_GB@German", "eng"},
      // Mixed categories: the character category decides.
      {"LC_CTYPE=de_DE.utf-8;LC_NUMERIC=C;LC_TIME=C", "deu"},
      {"LC_CTYPE=C.UTF-8;LC_NUMERIC=de_DE.utf-8;LC_TIME=de_DE.utf-8", "eng"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.locale_name);
    EXPECT_EQ(working_language(c.locale_name), c.expected);
  }
}

// Both platform spellings must lead to the same short name. Names without a match, such as C.UTF-8
// or fr_FR.utf-8, end at en_GB.
TEST(ShortLocaleFor, PreselectsTheBasicSettingsChoice) {
  struct Case {
    const char* locale_name;
    const char* expected;
  };
  const Case CASES[] = {
      {"German_Germany.1252", "de_DE"},
      {"de_DE.utf-8", "de_DE"},
      {"English_United States.1252", "en_US"},
      {"en_US.utf-8", "en_US"},
      {"English_United Kingdom.1252", "en_GB"},
      {"en_GB.utf-8", "en_GB"},
      {"C.UTF-8", "en_GB"},
      {"fr_FR.utf-8", "en_GB"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.locale_name);
    EXPECT_EQ(short_locale_for(c.locale_name), c.expected);
  }
}

// Each test leaves the process locale as it found it.
class ProcessLocaleTest : public ::testing::Test {
 protected:
  // Held as a string of its own, because the buffer setlocale returns may be overwritten by a
  // later call.
  void SetUp() override { saved_ = process_locale_name(); }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(ProcessLocaleTest, InstalledLocaleIsSetForAllCategories) {
  struct Case {
    const char* name;
    const char* language;
  };
  const Case CASES[] = {
      {"de_DE.utf-8", "deu"},
      {"en_US.utf-8", "eng"},
      {"en_GB.utf-8", "eng"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    // Starting from "C" each round keeps the locale of the previous round from satisfying the
    // checks below.
    std::setlocale(LC_ALL, "C");
    const LocaleSetting setting = set_process_locale(c.name);
    EXPECT_EQ(setting.requested, c.name);
    EXPECT_EQ(setting.applied, c.name);
    EXPECT_FALSE(setting.fell_back);
    for (const int category : {LC_CTYPE, LC_NUMERIC, LC_MONETARY, LC_TIME, LC_COLLATE}) {
      // A null name only queries. Asking category by category shows one that was left behind.
      EXPECT_STREQ(std::setlocale(category, nullptr), c.name) << "category " << category;
    }
    EXPECT_EQ(working_language(setting.applied), c.language);
  }
}

TEST_F(ProcessLocaleTest, MissingLocaleFallsBackAndSaysSo) {
  // "German" and "Uk" are the Windows names from the table above, so this list expects a platform
  // that does not know them.
  const char* const MISSING[] = {"xx_XX.utf-8", "German", "Uk", "no such locale"};
  for (const char* name : MISSING) {
    SCOPED_TRACE(name);
    // A failed setlocale leaves the locale unchanged. Starting in German therefore shows whether
    // the fallback was really installed: without it the process name would still be de_DE.utf-8.
    std::setlocale(LC_ALL, "de_DE.utf-8");
    ::testing::internal::CaptureStderr();
    const LocaleSetting setting = set_process_locale(name);
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(setting.fell_back);
    EXPECT_EQ(setting.requested, name);
    EXPECT_EQ(setting.applied, "C.UTF-8");
    EXPECT_EQ(process_locale_name(), "C.UTF-8");
    EXPECT_NE(warning.find(name), std::string::npos) << warning;
    EXPECT_NE(warning.find("C.UTF-8"), std::string::npos) << warning;
    EXPECT_EQ(working_language(setting.applied), "eng");
  }
}

TEST_F(ProcessLocaleTest, InstalledLocaleWarnsNothing) {
  ::testing::internal::CaptureStderr();
  set_process_locale("de_DE.utf-8");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace zuna::core
