/*
 * Checks the rules behind the options offered before an analysis, without any database. Two static
 * functions give the state of the cash book and long-term options from dataset names, and
 * refusal_key judges the finished choice together with the number of session datasets. Each test
 * walks a table of cases.
 */
#include "runtime/analysis_choice.hpp"

#include <gtest/gtest.h>

namespace zuna::runtime {
namespace {

using Names = std::vector<std::string>;
using State = AnalysisChoice::OptionState;

TEST(AnalysisChoiceTest, TheCashBookIsOfferedOnlyForASessionDatasetOfExactlyItsName) {
  struct Case {
    Names sessions;
    bool offered;
  };
  const Case cases[] = {{{}, false},
                        {{"giro", "Haushaltsbuch"}, true},
                        {{"Haushaltsbuch 2021"}, false},
                        {{"haushaltsbuch"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sessions));
    // The first flag says whether the option is on, the second whether the user may change it. The
    // cash book thus starts switched off even when it is offered, and a difference in case or a
    // suffix in the name is enough to withhold it.
    EXPECT_EQ(AnalysisChoice::cashbook_option(c.sessions, "Haushaltsbuch"), (State{false, c.offered}));
  }
}

TEST(AnalysisChoiceTest, LongTermDataAreOnUnlessThereAreNoneAndFixedWhenALongTermDatasetIsExported) {
  struct Case {
    bool exists;
    Names exported;
    State state;
  };
  // Exporting Langzeit_Giro, recognised by the prefix passed below, gives {true, false}: the
  // option is on and can't be switched off. Without long-term data both flags are false whatever
  // is exported.
  const Case cases[] = {{false, {}, {false, false}},
                        {false, {"giro"}, {false, false}},
                        {true, {}, {true, true}},
                        {true, {"giro"}, {true, true}},
                        {true, {"giro", "Langzeit_Giro"}, {true, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.exported) + (c.exists ? " with long-term data" : ""));
    EXPECT_EQ(AnalysisChoice::longterm_option(c.exists, c.exported, "Langzeit_"), c.state);
  }
}

TEST(AnalysisChoiceTest, AChoiceWithNothingToAnalyseOrNothingToJoinIsRefused) {
  struct Case {
    AnalysisChoice choice;
    std::size_t sessions;
    std::optional<std::string> refusal;
  };
  const AnalysisChoice join{.join = true};
  const AnalysisChoice join_longterm{.join = true, .longterm = true};
  // Long-term data count as one more source: one session with join gives starterr2, but with
  // long-term data added there are two things to join and the choice passes. With no session, join
  // alone gets starterr1, so the check for nothing to analyse takes precedence.
  const Case cases[] = {{{}, 0, "mainwin_analysis_starterr1"},
                        {join, 0, "mainwin_analysis_starterr1"},
                        {AnalysisChoice{.longterm = true}, 0, std::nullopt},
                        {join, 1, "mainwin_analysis_starterr2"},
                        {join_longterm, 1, std::nullopt},
                        {{}, 1, std::nullopt},
                        {join, 2, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sessions) + " sessions, join " + std::to_string(c.choice.join) + ", long-term " +
                 std::to_string(c.choice.longterm));
    EXPECT_EQ(c.choice.refusal_key(c.sessions), c.refusal);
  }
}

}  // namespace
}  // namespace zuna::runtime
