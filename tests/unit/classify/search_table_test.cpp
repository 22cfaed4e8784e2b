/*
 * Checks a list of (key, category) entries that is searched for keys occurring anywhere inside a
 * text. find_first() returns the matching entry that stands earliest in the list, not the one that
 * starts earliest in the text, and nullptr if no key occurs.
 */
#include "classify/search_table.hpp"

#include <gtest/gtest.h>

namespace zuna::classify {
namespace {

std::string first_category(const SearchTable& table, std::string_view text) {
  const auto* entry = table.find_first(text);
  return entry ? entry->category : "<none>";
}

TEST(SearchTable, EarliestKeyInOrderWinsWhereverItOccurs) {
  const SearchTable table({{"markt", "A"}, {"edekamarkt", "B"}, {"ede", "C"}, {"ka", "D"}});
  struct Case {
    std::string_view text;
    const char* category;
  };
  const Case cases[] = {
      {"edekamarktberlin", "A"},  // "markt" is earlier in order though it starts later in the text
      {"edekacenter", "C"},
      {"kaufland", "D"},
      {"aldi", "<none>"},
      {"", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(first_category(table, c.text), c.category);
  }
}

TEST(SearchTable, OverlappingAndNestedKeysAreAllFound) {
  const SearchTable table({{"abcd", "long"}, {"bc", "inner"}, {"cab", "overlap"}});
  EXPECT_EQ(first_category(table, "xabcdx"), "long");
  // "abc" begins the key "abcd" but breaks off at the x; the shorter key inside it must still be
  // found.
  EXPECT_EQ(first_category(table, "xabcx"), "inner");
  EXPECT_EQ(first_category(table, "abcab"), "inner");
  EXPECT_EQ(first_category(table, "acabd"), "overlap");
}

TEST(SearchTable, ARepeatedKeyKeepsItsPlaceAndTakesTheLaterCategory) {
  const SearchTable table({{"amazon", "first"}, {"prime", "prime"}, {"amazon", "last"}});
  ASSERT_EQ(table.entries().size(), 2u);
  // Both keys occur, so a repeated key that moved to the end would let "prime" win.
  EXPECT_EQ(first_category(table, "amazonprime"), "last");
}

TEST(SearchTable, AnEmptyKeyOccursInEveryText) {
  const SearchTable table({{"rewe", "Supermarkt"}, {"", "Rest"}, {"aral", "Tanken"}});
  EXPECT_EQ(first_category(table, "rewe"), "Supermarkt");
  // The empty key stands before "aral" and matches first, so entries after it are never reached.
  EXPECT_EQ(first_category(table, "aral"), "Rest");
  EXPECT_EQ(first_category(table, ""), "Rest");
}

TEST(SearchTable, MultiByteCharactersMatchWhole) {
  // ä and ü share their first UTF-8 byte, so only whole sequences may match.
  const SearchTable table({{"bäcker", "Bäckerei"}, {"ü", "U"}});
  EXPECT_EQ(first_category(table, "drewesbäckerei"), "Bäckerei");
  EXPECT_EQ(first_category(table, "baecker"), "<none>");
  EXPECT_EQ(first_category(table, "münchen"), "U");
}

TEST(SearchTable, EmptyTableFindsNothing) { EXPECT_EQ(SearchTable().find_first("x"), nullptr); }

}  // namespace
}  // namespace zuna::classify
