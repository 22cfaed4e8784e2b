/*
 * Checks how a booking text becomes a list of words: letters are lower-cased, ASCII punctuation is
 * deleted, the rest is split at white space and stop words are dropped. text_preprocess() returns
 * the words, preprocess_into() does the same with a buffer the caller reuses, and search_key()
 * glues them into one string. The stop word list is chosen by the language and has to be present
 * when the preprocessor is constructed.
 */
#include "classify/text_preprocessor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "support/temp_dir.hpp"

namespace zuna::classify {
namespace {

using Words = std::vector<std::string>;

const std::filesystem::path SUPPLDATA = ZUNA_SUPPLDATA_DIR_FOR_TESTS;

struct PreprocessCase {
  const char* what;
  std::string text;
  Words words;
};

TEST(TextPreprocessorTest, GermanTextsBecomeLowerCaseWordsWithoutAsciiPunctuationAndStopWords) {
  const TextPreprocessor german("deu", SUPPLDATA);
  // Deleted punctuation leaves no gap, so "06/2024" becomes "062024" and "Nr.123-45" becomes
  // "nr12345". Stop words are compared after that step and after lower-casing, which is why
  // "(und)" and "UND" are both dropped. The literal "ab\xFF" "cd" is written in two parts because
  // a hex escape would take c and d as further digits.
  const PreprocessCase cases[] = {
      {"slash joins", "Lohn/Gehalt", {"lohngehalt"}},
      {"hyphen joins", "EDEKA-Markt Berlin", {"edekamarkt", "berlin"}},
      {"umlaut lower-cased", "ÜBERWEISUNG Ärzte", {"überweisung", "ärzte"}},
      {"capital sharp s", "STRA\u1E9EE", {"straße"}},
      {"digits stay, punctuation between goes", "06/2024 Nr.123-45", {"062024", "nr12345"}},
      {"every ASCII punctuation character goes", "a!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~b", {"ab"}},
      {"non-ASCII punctuation stays", "Preis 5€ – „Angebot“ «x»", {"preis", "5€", "–", "„angebot“", "«x»"}},
      {"no-break space splits", "REWE\u00A0Markt", {"rewe", "markt"}},
      {"tab, line feed, carriage return split", "Miete\tJuni\nKaltmiete\r\nZahlung",
       {"miete", "juni", "kaltmiete", "zahlung"}},
      {"vertical tab and form feed split", "a1\vb2\fc3", {"a1", "b2", "c3"}},
      {"other Unicode spaces split", "x1\u2009x2\u3000x3\u2028x4\u0085x5\u202Fx6",
       {"x1", "x2", "x3", "x4", "x5", "x6"}},
      {"zero-width space is no white space", "ab\u200Bcd", {"ab\u200Bcd"}},
      {"runs and ends give no empty words", "  \t Miete \u00A0 \n Juni  ", {"miete", "juni"}},
      {"punctuation-only words vanish", "Miete - / Juni ...", {"miete", "juni"}},
      {"stop words dropped", "Einkauf und Lieferung der Ware", {"einkauf", "lieferung", "ware"}},
      {"non-ASCII stop word dropped", "für Familie Müller über", {"familie", "müller"}},
      {"stop word found after lower-casing", "Für UND Der", {}},
      {"stop word found after punctuation removal", "(und) der, Miete", {"miete"}},
      {"stop words compared exactly", "unde derr", {"unde", "derr"}},
      {"English stop words kept in German", "the rent", {"the", "rent"}},
      {"per character: no final-sigma rule", "ΟΔΟΣ", {"οδοσ"}},
      {"bytes that are not UTF-8 kept", "ab\xFF" "cd X\xC3", {"ab\xFF" "cd", "x\xC3"}},
      {"empty", "", {}},
      {"white space only", " \t\n\u00A0", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(german.text_preprocess(c.text), c.words);
  }
}

TEST(TextPreprocessorTest, LanguageSelectsTheStopWordList) {
  struct LanguageCase {
    const char* language;
    const char* text;
    Words words;
  };
  // Only "eng" selects the English list. The unknown code "fra" and the empty code fall back to
  // German, so "und" is dropped and "the" stays.
  const LanguageCase cases[] = {
      {"eng", "Payment for the Rent", {"payment", "rent"}},
      {"eng", "Miete und Strom", {"miete", "und", "strom"}},
      {"deu", "Payment for the Rent", {"payment", "for", "the", "rent"}},
      {"deu", "Miete und Strom", {"miete", "strom"}},
      {"fra", "Miete und the Strom", {"miete", "the", "strom"}},
      {"", "Miete und Strom", {"miete", "strom"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ": " + c.text);
    EXPECT_EQ(TextPreprocessor(c.language, SUPPLDATA).text_preprocess(c.text), c.words);
  }
}

TEST(TextPreprocessorTest, ShippedListsAreTheSnowballListsInLowerCaseUtf8) {
  struct ListCase {
    const char* language;
    std::size_t size;
    std::vector<const char*> samples;
  };
  const ListCase cases[] = {
      {"deu", 231, {"aber", "daß", "für", "können", "über", "während", "würden", "zwischen"}},
      {"eng", 127, {"a", "the", "ourselves", "don", "should", "now"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const TextPreprocessor preprocessor(c.language, SUPPLDATA);
    for (const auto* word : c.samples) EXPECT_TRUE(preprocessor.is_stop_word(word)) << word;
    std::ifstream in(SUPPLDATA / (std::string("stopwords_") + c.language + ".txt"));
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
      // Each line of the file has to vanish when it is preprocessed. An entry with a capital
      // letter or punctuation would not, as the text is changed before it is compared with the
      // list.
      EXPECT_EQ(preprocessor.text_preprocess(line), Words{}) << line;
    }
    // Also catches a file that could not be opened, since the loop then counts no lines.
    EXPECT_EQ(lines, c.size);
  }
}

TEST(TextPreprocessorTest, SearchKeyJoinsTheWordsWithoutSeparator) {
  const TextPreprocessor german("deu", SUPPLDATA);
  // A separator in the text makes no difference: "Edeka Markt" and "EDEKA-Markt" both give
  // "edekamarkt". A text without words gives an empty key, and in a SearchTable an empty key
  // occurs in every text.
  const std::pair<const char*, const char*> cases[] = {
      {"Edeka Markt", "edekamarkt"},
      {"EDEKA-Markt Berlin", "edekamarktberlin"},
      {"Drewes Bäckerei", "drewesbäckerei"},
      {"und", ""},
      {" - ", ""},
  };
  for (const auto& [text, key] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(german.search_key(text), key);
  }
}

TEST(TextPreprocessorTest, ReusedBufferGivesTheSameWordsAsAFreshOne) {
  const TextPreprocessor german("deu", SUPPLDATA);
  WordBuffer buffer;
  // The longest text comes first and leaves six words in the buffer. The shorter ones after it,
  // two of them without any word, would show leftovers.
  const char* texts[] = {"Kartenzahlung REWE Markt GmbH Berlin 2024-06-28", "und", "ÜBER Straße", "a", ""};
  for (const auto* text : texts) {
    SCOPED_TRACE(text);
    const auto& words = german.preprocess_into(text, buffer);
    // The words are copied into strings here, before the next pass reuses the buffer.
    EXPECT_EQ(Words(words.begin(), words.end()), german.text_preprocess(text));
  }
}

// A missing list is an error for either language, not an empty list that would let every stop word
// through.
TEST(TextPreprocessorTest, MissingStopWordListThrows) {
  const test::TempDir empty;
  EXPECT_THROW(TextPreprocessor("deu", empty.path()), Error);
  EXPECT_THROW(TextPreprocessor("eng", empty.path()), Error);
}

}  // namespace
}  // namespace zuna::classify
