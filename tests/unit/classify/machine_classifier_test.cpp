/*
 * Trains MachineClassifier on small (text, category) lists and checks its categories, scores and
 * predictions, then lets it fill in rows of a booking table. The expected numbers fit a naive
 * Bayes model over tf-idf weights: a score is the log prior of a category plus the weighted logs
 * of its smoothed word shares, and predict() takes the highest. Training comes first, from a list
 * with train() or from the database with train_machinemodel(), because predict() throws Error on
 * an untrained classifier. machine_categorizer() then rewrites cat in the rows that hold SENTINEL,
 * using the same predictions.
 */
#include "classify/machine_classifier.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::classify {
namespace {

using ::testing::ElementsAre;
using Examples = std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>;

const std::filesystem::path SUPPLDATA = ZUNA_SUPPLDATA_DIR_FOR_TESTS;
constexpr const char* SENTINEL = "signformachineclassifier";

MachineClassifier trained(const Examples& examples, const char* language = "deu") {
  MachineClassifier classifier(language, SUPPLDATA);
  classifier.train(examples);
  return classifier;
}

// Builds a table row. std::nullopt stands for a missing value, which is not the same as an empty
// string, and val is equal in all rows.
core::Booking booking(std::optional<std::string> act, std::optional<std::string> text,
                      std::optional<std::string> cat, std::optional<std::string> main_cat = std::nullopt) {
  core::Booking row;
  row.act = std::move(act);
  row.text = std::move(text);
  row.cat = std::move(cat);
  row.main_cat = std::move(main_cat);
  row.val = -12.5;
  return row;
}

// The two texts share no word, so one known word is enough to decide. "Lohn/Gehalt" is learned as
// the single word "lohngehalt", since punctuation is removed without leaving a gap.
const Examples SEED = {
    {"Lastschrift Edeka", "Supermarkt"},
    {"Überweisung Lohn/Gehalt", "Lohn / Gehalt"},
};

TEST(MachineClassifierTest, LearnsTheSeedExample) {
  const auto classifier = trained(SEED);
  ASSERT_TRUE(classifier.is_trained());
  EXPECT_THAT(classifier.categories(), ElementsAre("Lohn / Gehalt", "Supermarkt"));
  EXPECT_EQ(classifier.predict("Lastschrift EDEKA Center"), "Supermarkt");
  // The hyphen goes just as the slash did in training, so LOHN-GEHALT also becomes "lohngehalt".
  // Juni is unknown and adds nothing.
  EXPECT_EQ(classifier.predict("Überweisung LOHN-GEHALT Juni"), "Lohn / Gehalt");

  auto with_hornbach = SEED;
  with_hornbach.emplace_back("Lastschrift Hornbach", "Möbel & Wohn-\nbedarf");
  const auto three = trained(with_hornbach);
  EXPECT_EQ(three.predict("Lastschrift EDEKA Center"), "Supermarkt");
  // Only hornbach is a known word here. The category name comes back unchanged, line feed
  // included.
  EXPECT_EQ(three.predict("Kartenzahlung HORNBACH Baumarkt"), "Möbel & Wohn-\nbedarf");
}

// Expected scores from an independent dense implementation of the same formulas (Python,
// double precision), run once over these texts.
TEST(MachineClassifierTest, ScoresMatchAnIndependentComputation) {
  const auto classifier = trained({
      {"Kartenzahlung REWE Markt GmbH Berlin", "Supermarkt"},
      {"Kartenzahlung EDEKA Center Hamburg", "Supermarkt"},
      {"Lastschrift Stadtwerke Strom Abschlag", "Strom"},
      {"Lastschrift Vattenfall Strom 06/2024", "Strom"},
      {"Lastschrift Stadtwerke Gas-Abschlag und Strom", "Gas / Heizung"},
      {"Lastschrift GASAG Gas, Heizung", "Gas / Heizung"},
      {"Gutschrift LOHN/GEHALT 06/2024 Muster GmbH", "Lohn / Gehalt"},
      {"Gutschrift Lohn/Gehalt 07/2024 Muster GmbH", "Lohn / Gehalt"},
      {"Kartenzahlung Bäckerei Müller Berlin Berlin", "Bäckerei"},
  });
  // scores() follows the order of categories(), so the expected columns below only line up if this
  // order holds.
  ASSERT_THAT(classifier.categories(),
              ElementsAre("Bäckerei", "Gas / Heizung", "Lohn / Gehalt", "Strom", "Supermarkt"));
  struct ScoreCase {
    const char* text;
    const char* category;
    std::vector<double> scores;
  };
  // A prior can outweigh a telling word: "Bäckerei Berlin Berlin" goes to Supermarkt (two of nine
  // texts) at -5.769, not to Bäckerei (one of nine) at -6.003. Repeated words count, so "Strom
  // Strom Gas" and "Strom Gas Gas" score differently. The last text has no known word: four
  // categories tie at ln(2/9) = -1.504 and Gas / Heizung is the first of them by name.
  const ScoreCase cases[] = {
      {"Kartenzahlung REWE Berlin", "Supermarkt",
       {-7.3472691336202285, -7.226546783332097, -7.2576919803574445, -7.226624304225567, -6.484489473201812}},
      {"Lastschrift Stadtwerke Strom", "Strom",
       {-7.801533234473483, -6.476606111093517, -7.27025514307172, -6.310403319411547, -7.254574238137302}},
      {"Lastschrift Stadtwerke Gas", "Gas / Heizung",
       {-7.751695295969199, -6.403511611500823, -7.218977736792773, -6.687887620966922, -7.203436278848809}},
      {"Gutschrift Muster GmbH", "Lohn / Gehalt",
       {-7.822437513427454, -7.260433569971674, -6.216771059253045, -7.260511549921157, -7.108428663486645}},
      {"Bäckerei Berlin Berlin", "Supermarkt",
       {-6.00277995322648, -6.066380747027575, -6.091211607122133, -6.066442551435443, -5.768704804634337}},
      {"Lastschrift", "Strom",
       {-5.451656127638019, -4.27612176336139, -4.852506601918893, -4.250180202009205, -4.843400673805734}},
      {"Strom Strom Gas", "Gas / Heizung",
       {-6.718903135477252, -5.581297338186399, -6.156355469406975, -5.601449030327794, -6.143703773015503}},
      {"Strom Gas Gas", "Gas / Heizung",
       {-6.37396935726067, -5.244611539603284, -5.801458978585567, -5.557338916636272, -5.78977240994058}},
      {"06/2024 GmbH", "Lohn / Gehalt",
       {-6.7885081407073, -6.202399715089497, -5.564236776886199, -5.888207261399838, -6.005162921170298}},
      {"völlig unbekannt", "Gas / Heizung",
       {-2.1972245773362196, -1.5040773967762742, -1.5040773967762742, -1.5040773967762742, -1.5040773967762742}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto scores = classifier.scores(c.text);
    ASSERT_EQ(scores.size(), c.scores.size());
    for (std::size_t k = 0; k < scores.size(); ++k) EXPECT_NEAR(scores[k], c.scores[k], 1e-12) << k;
    EXPECT_EQ(classifier.predict(c.text), c.category);
  }
}

// Both categories learn the same text, so their scores are equal for any input and only the name
// decides. In the last case a line feed (0x0A) sorts before a space (0x20).
TEST(MachineClassifierTest, EqualScoresGoToTheFirstNameInCodePointOrder) {
  struct TieCase {
    const char* first;
    const char* second;
    const char* winner;
  };
  const TieCase cases[] = {
      {"b", "a", "a"},
      {"apotheke", "Zeitung", "Zeitung"},  // 'Z' is below 'a', whatever a locale says
      {"Ärzte", "Zoo", "Zoo"},             // U+00C4 is above 'Z'
      {"Öl", "Ärzte", "Ärzte"},            // U+00C4 before U+00D6
      {"Kino &\nKultur", "Kino & Kultur", "Kino &\nKultur"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    const auto classifier = trained({{"Lastschrift Edeka", c.first}, {"Lastschrift Edeka", c.second}});
    EXPECT_EQ(classifier.predict("Lastschrift Edeka"), c.winner);
    EXPECT_EQ(classifier.predict("etwas ganz anderes"), c.winner);
  }
}

// Supermarkt has two of the four texts, so its prior ln(2/4) beats the ln(1/4) of the others. This
// must also hold for texts that keep no word at all and so have no weights to scale.
TEST(MachineClassifierTest, UnknownWordsLeaveTheMostFrequentCategory) {
  const auto classifier = trained({
      {"Lastschrift Edeka", "Supermarkt"},
      {"Kartenzahlung Edeka Berlin", "Supermarkt"},
      {"Überweisung Miete", "Wohnen"},
      {"Kartenzahlung Apotheke", "Apotheke"},
  });
  const char* texts[] = {"Zahnarzt Dr. Weiß", "", "und der die", "!!! ---", "Zahnarzt Zahnarzt Zahnarzt"};
  for (const auto* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(classifier.predict(text), "Supermarkt");
  }
  // Unknown words add nothing: a known word scores the same with or without them.
  EXPECT_EQ(classifier.scores("Miete Zahnarzt Praxis"), classifier.scores("Miete"));
}

TEST(MachineClassifierTest, SingleCategoryPredictsItForEverything) {
  const auto classifier = trained({{"Lastschrift Edeka", "Supermarkt"}, {"Kartenzahlung REWE", "Supermarkt"}});
  for (const auto* text : {"Lastschrift Edeka", "Überweisung Miete", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(classifier.predict(text), "Supermarkt");
  }
}

TEST(MachineClassifierTest, NothingToLearnFromLeavesItUntrained) {
  struct UntrainedCase {
    const char* what;
    Examples examples;
  };
  // The second case names three categories, but no text keeps a word, so there is no vocabulary.
  // In the third, each row lacks one half.
  const UntrainedCase cases[] = {
      {"no rows", {}},
      {"only stop words and punctuation", {{"und der die", "Sonstiges"}, {" - / ", "Miete"}, {"", "Leer"}}},
      {"texts or categories missing", {{std::nullopt, "Supermarkt"}, {"Lastschrift Edeka", std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MachineClassifier classifier("deu", SUPPLDATA);
    // A model is in place first, so the case shows that training on nothing removes it. A fresh
    // classifier would be untrained anyway.
    classifier.train(SEED);
    ASSERT_TRUE(classifier.is_trained());
    classifier.train(c.examples);
    EXPECT_FALSE(classifier.is_trained());
    EXPECT_THROW(classifier.predict("Lastschrift Edeka"), Error);
  }
}

// Skipped means not counted at all. The priors must stay ln(1/2); counting the three gap rows
// would make them ln(1/5), and the row without a category would raise the number of texts that
// hold edeka.
TEST(MachineClassifierTest, RowsWithoutTextOrCategoryAreSkipped) {
  auto with_gaps = SEED;
  with_gaps.emplace_back(std::nullopt, "Miete");
  with_gaps.emplace_back("Lastschrift Edeka Edeka", std::nullopt);
  with_gaps.emplace_back(std::nullopt, std::nullopt);
  const auto classifier = trained(with_gaps);
  const auto reference = trained(SEED);
  EXPECT_EQ(classifier.categories(), reference.categories());
  for (const auto* text : {"Lastschrift EDEKA Center", "Lohn", "Miete"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(classifier.scores(text), reference.scores(text));
  }
}

TEST(MachineClassifierTest, TextWithoutWordsStillCountsAsATrainingText) {
  // "und" keeps no word, yet it is one of n = 3 texts (priors, idf) and gives Sonstiges a prior.
  // Expected values from the independent computation; skipping it would give Supermarkt -0.98611.
  const auto classifier =
      trained({{"Lastschrift Edeka", "Supermarkt"}, {"Kartenzahlung Edeka", "Supermarkt"}, {"und", "Sonstiges"}});
  EXPECT_THAT(classifier.categories(), ElementsAre("Sonstiges", "Supermarkt"));
  EXPECT_THAT(classifier.scores("Apotheke"), ElementsAre(std::log(1.0 / 3.0), std::log(2.0 / 3.0)));
  const auto scores = classifier.scores("Edeka");
  ASSERT_EQ(scores.size(), 2u);
  // Sonstiges has no words, yet add-one smoothing gives each of the three vocabulary words the
  // share (0 + 1) / (0 + 3), so the score is ln(1/3) + ln(1/3).
  EXPECT_NEAR(scores[0], -2.1972245773362196, 1e-12);
  // The idf is ln((1 + n) / (1 + texts with the word)) + 1, so edeka gets ln(4/3) + 1 = 1.2877 and
  // the other words ln(4/2) + 1 = 1.6931. Scaled to length one, each Supermarkt text weighs edeka
  // 0.6053 and its other word 0.7960. The share of edeka is (1 + 1.2107) / (3 + 2.8026) = 0.38098,
  // and ln(2/3) + ln(0.38098) is about -1.3705.
  EXPECT_NEAR(scores[1], -1.3704664624958114, 1e-12);
}

TEST(MachineClassifierTest, RetrainingReplacesTheModel) {
  MachineClassifier classifier("deu", SUPPLDATA);
  classifier.train(SEED);
  classifier.train({{"Kartenzahlung Apotheke", "Apotheke"}, {"Überweisung Miete", "Wohnen"}});
  EXPECT_THAT(classifier.categories(), ElementsAre("Apotheke", "Wohnen"));
  // Neither word is in the new model, so the priors tie and Apotheke comes first by name.
  // Supermarkt would mean that the first training was still there.
  EXPECT_EQ(classifier.predict("Lastschrift Edeka"), "Apotheke");
}

TEST(MachineClassifierTest, LanguageSelectsTheStopWords) {
  const Examples examples = {{"the shop", "Shopping"}, {"rent", "Housing"}};
  // English: "the" is no word, the equal priors tie and Housing sorts first.
  EXPECT_EQ(trained(examples, "eng").predict("the"), "Housing");
  // German: "the" is a word of Shopping.
  EXPECT_EQ(trained(examples, "deu").predict("the"), "Shopping");
  EXPECT_THAT(trained(examples, "eng").text_preprocess("The Rent"), ElementsAre("rent"));
  EXPECT_THAT(trained(examples, "deu").text_preprocess("The Rent"), ElementsAre("the", "rent"));
}

TEST(MachineClassifierTest, CategorizerChangesOnlyTheSentinelRowsCategory) {
  const auto classifier = trained(SEED);
  // The last row holds the sentinel plus a space and must stay, as the match is exact. The fourth
  // row lacks kind and text, which is allowed because it is not to be predicted.
  core::TransactionTable table = {
      booking("Lastschrift", "EDEKA Center", SENTINEL, "Vorgeschlagene\nKategorien"),
      booking("Lastschrift", "EDEKA Center", "Miete", "Wohnen"),
      booking("Überweisung", "Lohn/Gehalt Juni", SENTINEL, "Vorgeschlagene\nKategorien"),
      booking(std::nullopt, std::nullopt, std::nullopt),
      booking("Lastschrift", "Edeka", std::string(SENTINEL) + " "),
  };
  auto expected = table;
  expected[0].cat = "Supermarkt";
  expected[2].cat = "Lohn / Gehalt";

  classifier.machine_categorizer(table, SENTINEL);

  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].act, expected[i].act);
    EXPECT_EQ(table[i].text, expected[i].text);
    EXPECT_EQ(table[i].cat, expected[i].cat);
    EXPECT_EQ(table[i].main_cat, expected[i].main_cat);
    EXPECT_EQ(table[i].val, expected[i].val);
  }
}

TEST(MachineClassifierTest, CategorizerPredictsFromKindSpaceText) {
  // Each wrong way of forming the text (text only, kind only, the two glued) predicts another category.
  const auto classifier = trained(
      {{"Lastschrift Edeka", "Supermarkt"}, {"Edeka Edeka", "Nur Text"}, {"Lastschrift Lastschrift", "Nur Art"}});
  // These asserts secure the setup: if a wrongly formed text predicted Supermarkt, the last check
  // would prove nothing. The glued word is unknown, so the tied priors leave Nur Art, the first
  // name.
  ASSERT_EQ(classifier.predict("Edeka"), "Nur Text");
  ASSERT_EQ(classifier.predict("Lastschrift"), "Nur Art");
  ASSERT_EQ(classifier.predict("LastschriftEdeka"), "Nur Art");
  core::TransactionTable table = {booking("Lastschrift", "Edeka", SENTINEL)};
  classifier.machine_categorizer(table, SENTINEL);
  // Both words weigh 0.7071. Supermarkt has share 1/2 for each, giving 1.4142 * ln(1/2) = -0.980;
  // the other two have 2/3 and 1/3, giving 0.7071 * (ln(2/3) + ln(1/3)) = -1.064. The prior is the
  // same for all three.
  EXPECT_EQ(table[0].cat, "Supermarkt");
}

TEST(MachineClassifierTest, LargeTableGetsTheSamePredictionsAsOneByOne) {
  // Large tables are predicted in two halves on two threads; every row must still get its own text's category.
  const auto classifier = trained({{"Kartenzahlung REWE Markt", "Supermarkt"},
                                   {"Lastschrift Stadtwerke Strom", "Strom"},
                                   {"Gutschrift Lohn/Gehalt", "Lohn / Gehalt"},
                                   {"Kartenzahlung Apotheke", "Apotheke"},
                                   {"Dauerauftrag Miete", "Wohnen"}});
  const std::pair<const char*, const char*> texts[] = {{"Kartenzahlung", "REWE"},  {"Lastschrift", "Strom"},
                                                        {"Gutschrift", "Lohn"},    {"Kartenzahlung", "Apotheke"},
                                                        {"Dauerauftrag", "Miete"}, {"Lastschrift", "Apotheke"},
                                                        {"Überweisung", "Miete"}};
  core::TransactionTable table;
  // An odd row count cannot be split evenly. Stepping by 3 visits all seven texts, as 3 and 7
  // share no factor, so neighbouring rows differ. Every fourth row already has a category and must
  // be passed over. The appended number is an unknown word and leaves the scores alone.
  for (int i = 0; i < 10'001; ++i) {
    const auto& [act, text] = texts[static_cast<std::size_t>(i * 3) % std::size(texts)];
    table.push_back(booking(act, text + std::string(" ") + std::to_string(i), i % 4 == 3 ? "Miete" : SENTINEL));
  }
  auto expected = table;
  for (auto& row : expected) {
    if (row.cat == SENTINEL) row.cat = classifier.predict(*row.act + " " + *row.text);
  }
  classifier.machine_categorizer(table, SENTINEL);
  for (std::size_t i = 0; i < table.size(); ++i) {
    ASSERT_EQ(table[i].cat, expected[i].cat) << "row " << i;
  }
}

TEST(MachineClassifierTest, CategorizerFailsWholeOnASentinelRowWithoutKindOrText) {
  const auto classifier = trained(SEED);
  struct MissingCase {
    const char* what;
    core::Booking row;
  };
  const MissingCase cases[] = {
      {"kind missing", booking(std::nullopt, "EDEKA Center", SENTINEL)},
      {"text missing", booking("Lastschrift", std::nullopt, SENTINEL)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The complete row comes first, so a categorizer that wrote as it went would already have
    // changed it when the second row fails.
    core::TransactionTable table = {booking("Lastschrift", "Edeka", SENTINEL), c.row};
    EXPECT_THROW(classifier.machine_categorizer(table, SENTINEL), Error);
    EXPECT_EQ(table[0].cat, SENTINEL);  // nothing written before the failure
  }
  core::TransactionTable other = {booking(std::nullopt, std::nullopt, "Miete")};
  EXPECT_NO_THROW(classifier.machine_categorizer(other, SENTINEL));
}

// Without a sentinel row no model is needed, so the call does nothing. With one, the error must
// come before the row is touched.
TEST(MachineClassifierTest, UntrainedCategorizerFailsOnlyWhenThereIsSomethingToPredict) {
  const MachineClassifier classifier("deu", SUPPLDATA);
  core::TransactionTable nothing = {booking("Lastschrift", "Edeka", "Miete")};
  EXPECT_NO_THROW(classifier.machine_categorizer(nothing, SENTINEL));
  core::TransactionTable something = {booking("Lastschrift", "Edeka", SENTINEL)};
  EXPECT_THROW(classifier.machine_categorizer(something, SENTINEL), Error);
  EXPECT_EQ(something[0].cat, SENTINEL);
}

TEST(MachineClassifierTest, MissingStopWordListThrows) {
  const test::TempDir empty;
  EXPECT_THROW(MachineClassifier("deu", empty.path()), Error);
}

TEST(MachineClassifierTest, TrainsFromTheTrainingTableOfItsLanguage) {
  const test::TempDir dir;
  storage::Connection conn(dir.path() / "zuna.db", storage::PassPhrase("machine-classifier-test"));
  storage::create_tables(conn);
  // The eng row holds edeka twice and would change the German weights if it were read too. The two
  // rows that lack a text or category are stored but must not count in training.
  storage::write_csv_training_data_to_db(conn, {
                                                   {0, "Lastschrift Edeka", "Supermarkt", "deu"},
                                                   {0, "Überweisung Lohn/Gehalt", "Lohn / Gehalt", "deu"},
                                                   {0, "Card payment Edeka Edeka", "Groceries", "eng"},
                                                   {0, std::nullopt, "Miete", "deu"},
                                                   {0, "Lastschrift Vermieter", std::nullopt, "deu"},
                                               });
  MachineClassifier german("deu", SUPPLDATA);
  german.train_machinemodel(conn);
  EXPECT_THAT(german.categories(), ElementsAre("Lohn / Gehalt", "Supermarkt"));
  EXPECT_EQ(german.scores("Lastschrift EDEKA Center"), trained(SEED).scores("Lastschrift EDEKA Center"));

  MachineClassifier english("eng", SUPPLDATA);
  english.train_machinemodel(conn);
  EXPECT_THAT(english.categories(), ElementsAre("Groceries"));

  const test::TempDir other;
  storage::Connection empty_db(other.path() / "zuna.db", storage::PassPhrase("machine-classifier-test"));
  storage::create_tables(empty_db);
  // german still holds a model here. An empty table reads without error and counts as training on
  // nothing, so that model is dropped.
  german.train_machinemodel(empty_db);
  EXPECT_FALSE(german.is_trained());
}

TEST(MachineClassifierTest, ManyTrainingTextsEachReachTheirOwnCategory) {
  // Enough texts to pass through many batches and both counting threads: each number occurs in
  // one text only, so it must predict that text's category, wherever the text was counted.
  constexpr int TEXTS = 30'000;
  // First seen in another order than their names sort in.
  const char* const categories[] = {"Supermarkt", "Miete", "Strom"};
  Examples examples;
  // 7 is 1 modulo 3, so the category changes with each i, and i / 1000 shifts the cycle at every
  // thousand: text 999 goes to Supermarkt and text 1000 to Strom, where the plain cycle would give
  // Miete. Each category ends up with 10,000 texts, so the priors are equal.
  for (int i = 0; i < TEXTS; ++i) {
    examples.emplace_back("Buchung " + std::to_string(i), categories[(i * 7 + i / 1000) % 3]);
  }
  const auto classifier = trained(examples);
  ASSERT_THAT(classifier.categories(), ElementsAre("Miete", "Strom", "Supermarkt"));
  for (int i = 0; i < TEXTS; ++i) {
    // A number lost in counting would leave only the tied priors, and Miete would win by name.
    // Lost words therefore show in the texts of the other two categories.
    ASSERT_EQ(classifier.predict(std::to_string(i)), categories[(i * 7 + i / 1000) % 3]) << "text " << i;
  }

  const test::TempDir dir;
  storage::Connection conn(dir.path() / "zuna.db", storage::PassPhrase("machine-classifier-test"));
  storage::create_tables(conn);
  std::vector<storage::Machine_Traindata> rows;
  for (const auto& [text, category] : examples) rows.push_back({0, text, category, "deu"});
  storage::write_csv_training_data_to_db(conn, rows);
  MachineClassifier from_table("deu", SUPPLDATA);
  from_table.train_machinemodel(conn);
  // Training through the table must give the same doubles, not just near ones. "0 1 2" takes one
  // word from each category, and Buchung occurs in every training text.
  for (const auto* text : {"Buchung 12345", "29999", "0 1 2", "Buchung"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(from_table.scores(text), classifier.scores(text));
  }
}

TEST(MachineClassifierTest, FailedReadingKeepsTheOldModel) {
  const test::TempDir dir;
  storage::Connection conn(dir.path() / "zuna.db", storage::PassPhrase("machine-classifier-test"));
  storage::create_tables(conn);
  MachineClassifier classifier("deu", SUPPLDATA);
  classifier.train(SEED);
  conn.execute("DROP TABLE machine_trainingdata");
  EXPECT_ANY_THROW(classifier.train_machinemodel(conn));
  // The new rows have to be read before the old model is given up, so that an error on the way
  // leaves it usable. An empty table is no error and does clear the model.
  ASSERT_TRUE(classifier.is_trained());
  EXPECT_THAT(classifier.categories(), ElementsAre("Lohn / Gehalt", "Supermarkt"));
}

}  // namespace
}  // namespace zuna::classify
