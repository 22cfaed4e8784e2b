/*
 * Checks the choice of datasets to join: how many groups are shown, which of them are open, and
 * whether the ticks and names give valid joins. A choice is built from the offered dataset names
 * and, if wanted, a test for names taken elsewhere; it then judges ticks and names passed in with
 * each call. The last test compares its verdicts with the joining step on a real database, so that
 * both keep the same rules.
 */
#include "runtime/concat_choice.hpp"

#include <gtest/gtest.h>

#include "prepare/preparation_error.hpp"
#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

using Access = ConcatChoice::GroupAccess;
using Refusal = ConcatChoice::Refusal;
using Names = std::vector<std::string>;

// Short names for ticked and not ticked, so that each group below reads like a row of boxes in the
// order of FOUR.
constexpr bool X = true;
constexpr bool o = false;

const Names FOUR = {"giro", "karte", "depot", "bar"};

TEST(ConcatChoiceTest, TheNumberOfGroupsFollowsTheNumberOfOfferedDatasets) {
  // The expected numbers equal the possible pairs of datasets, capped at six: 3 datasets give 3
  // pairs, 4 give 6, and 9 would give 36 but stay at 6.
  const std::pair<std::size_t, std::size_t> cases[] = {{2, 1}, {3, 3}, {4, 6}, {9, 6}};
  for (const auto& [offered, groups] : cases) {
    SCOPED_TRACE(offered);
    EXPECT_EQ(ConcatChoice::group_count(offered), groups);
  }
}

TEST(ConcatChoiceTest, AGroupOpensOnlyWhileEveryGroupBeforeItHoldsTwoDatasets) {
  struct Case {
    const char* what;
    ConcatChoice::Ticks ticks;
    std::vector<Access> access;
  };
  // The first flag says whether a group's boxes can be ticked, the second whether its name can be
  // entered. A group with ticks can thus be closed and still keep its name, as {false, true}.
  const Access closed{false, false};
  const Access open{true, false};
  const Access named{true, true};
  // Each row gives one entry per group. A later group opens when the group directly before it has
  // two ticks, unless some earlier group has exactly one. In the last row group 1 is empty, so
  // group 2 is closed, but the two ticks of group 2 still open group 3.
  const Case cases[] = {
      {"nothing ticked", {{o, o, o, o}, {o, o, o, o}, {o, o, o, o}}, {named, closed, closed}},
      {"one in group 1", {{X, o, o, o}, {o, o, o, o}, {o, o, o, o}}, {named, closed, closed}},
      {"two in group 1", {{X, X, o, o}, {o, o, o, o}, {o, o, o, o}}, {named, open, closed}},
      {"group 2 used too", {{X, X, o, o}, {o, X, X, o}, {o, o, o, o}}, {named, named, open}},
      // Group 1 back to one tick: group 2 closes and keeps its name only until its ticks are gone.
      {"group 1 unticked to one", {{X, o, o, o}, {o, X, X, o}, {o, o, o, o}}, {named, {false, true}, closed}},
      {"an early group with one tick", {{X, o, o, o}, {X, X, o, o}, {X, X, o, o}}, {named, {false, true}, {false, true}}},
      {"an empty early group does not close", {{o, o, o, o}, {X, X, o, o}, {o, o, o, o}}, {named, {false, true}, open}},
  };
  // One constant object serves all rows, so the result depends on the ticks passed in and not on
  // an earlier call.
  const ConcatChoice choice(FOUR);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(choice.check_columns(c.ticks), c.access);
  }
}

TEST(ConcatChoiceTest, AcceptingGivesTheUsedGroupsOrTheReasonOfTheLastFailingGroup) {
  struct Case {
    const char* what;
    ConcatChoice::Ticks ticks;
    Names names;
    std::optional<Refusal> refusal;
    std::vector<prepare::DataPreparation::Join> joins;
  };
  // The ticks o, X, o, X give karte and bar, in offered order. A later group with one tick is
  // ignored even if it has a name, but one tick in group 1 alone is no selection. With several
  // failing groups the last one counts: the taken name giro in group 1 gives way to the missing
  // name in group 2. "Giro " passes because case and spaces are compared as typed.
  const Case cases[] = {
      {"one group in offered order", {{o, X, o, X}, {o, o, o, o}}, {"Alles", ""}, std::nullopt, {{"Alles", {"karte", "bar"}}}},
      {"two groups, the unused third ignored",
       {{X, X, o, o}, {X, o, X, X}, {o, X, o, o}},
       {"Eins", "Zwei", "Drei"},
       std::nullopt,
       {{"Eins", {"giro", "karte"}}, {"Zwei", {"giro", "depot", "bar"}}}},
      {"nothing ticked", {{o, o, o, o}}, {"Alles"}, Refusal::NoSelection, {}},
      {"one tick in group 1", {{X, o, o, o}, {o, o, o, o}}, {"Alles", ""}, Refusal::NoSelection, {}},
      {"group 1 without a name, group 2 named", {{X, X, o, o}, {o, o, X, X}}, {"", "Rest"}, Refusal::NoName, {}},
      {"a name of an offered dataset", {{X, X, o, o}}, {"depot"}, Refusal::TakenName, {}},
      {"the same name twice", {{X, X, o, o}, {o, o, X, X}}, {"Alles", "Alles"}, Refusal::TakenName, {}},
      {"the last failing group decides", {{X, X, o, o}, {o, o, X, X}}, {"giro", ""}, Refusal::NoName, {}},
      {"a name taken elsewhere", {{X, X, o, o}}, {"Langzeit_Giro"}, Refusal::TakenName, {}},
      {"names compared as they are", {{X, X, o, o}}, {"Giro "}, std::nullopt, {{"Giro ", {"giro", "karte"}}}},
  };
  // The function stands for names used outside the offered list, so Langzeit_Giro is refused
  // although it is not among the four.
  const ConcatChoice choice(FOUR, [](const std::string& name) { return name == "Langzeit_Giro"; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto verdict = choice.proceed_analysis(c.ticks, c.names);
    EXPECT_EQ(verdict.refusal, c.refusal);
    // Stops the test if the sizes differ, because the loop below indexes both lists up to the
    // expected size.
    ASSERT_EQ(verdict.joins.size(), c.joins.size());
    for (std::size_t i = 0; i < c.joins.size(); ++i) {
      EXPECT_EQ(verdict.joins[i].name, c.joins[i].name);
      EXPECT_EQ(verdict.joins[i].datasets, c.joins[i].datasets);
    }
  }
}

TEST(ConcatChoiceTest, EveryRefusalHasItsMessage) {
  EXPECT_EQ(ConcatChoice::message_key(Refusal::NoSelection), "concatwin_errselect");
  EXPECT_EQ(ConcatChoice::message_key(Refusal::NoName), "concatwin_errnoname");
  EXPECT_EQ(ConcatChoice::message_key(Refusal::TakenName), "concatwin_errname");
}

// A name the choice accepts must be one the joining step accepts, or the analysis would fail after
// the user was told the choice succeeded.
TEST(ConcatChoiceTest, TheChoiceRefusesExactlyTheNamesTheJoiningStepRefuses) {
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  storage::create_tables(conn);
  // Langzeit_Giro and Haushaltsbuch are stored but not offered to the choice, so it can know them
  // just through the function built from the database.
  for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
           {"giro", "session"}, {"karte", "session"}, {"Langzeit_Giro", "longterm"}, {"Haushaltsbuch", "cashbook"}})
    storage::add_datafile(conn, {0, name, "Giro", std::nullopt, type});
  const core::LanguageDictionary dictionary;
  const prepare::DataPreparation preparation("deu", dictionary.language("deu"));
  const ConcatChoice choice({"giro", "karte"}, ConcatChoice::names_taken_in(conn, preparation));

  // Mixes a new name with offered, stored and special ones and with near misses such as "Urlaube2"
  // and "langzeit_x", where a difference between the two checks would show.
  for (const std::string name : {"Neu", "giro", "Langzeit_Giro", "Langzeit_Neu", "Haushaltsbuch", "Urlaube",
                                 "Sparcents", "Urlaube2", "langzeit_x"}) {
    SCOPED_TRACE(name);
    const auto verdict = choice.proceed_analysis({{true, true}}, {name});
    // The joining step reports a refusal by an exception, the choice by a filled optional. The
    // flag brings both to the same form for the comparison.
    bool joining_refuses = false;
    try {
      preparation.check_joins(conn, {{name, {"giro", "karte"}}});
    } catch (const prepare::PreparationError&) {
      joining_refuses = true;
    }
    // Compares just whether both refuse, so the test needs no list of expected verdicts and still
    // holds if the naming rules change on both sides.
    EXPECT_EQ(verdict.refusal.has_value(), joining_refuses);
  }
}

}  // namespace
}  // namespace zuna::runtime
