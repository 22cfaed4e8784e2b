/*
 * Checks how a click in a category chart becomes the data of the next chart. prepare_clicked_data
 * gets the bookings, the click, the open tab and the category table, and answers with names,
 * amounts, shares, hover texts and a title. The label of the clicked point decides between the
 * overview of main categories and the detail of one of them.
 */
#include "dashboard/clicked_data.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dashboard_test_data.hpp"

namespace zuna::dashboard {
namespace {

using namespace std::chrono;
using test_data::booking;
using ::testing::ElementsAre;

// Has the shape of a Plotly click event: a list of points, of which the first carries the label.
Json click_on(const std::string& label) { return {{"points", Json::array({{{"label", label}, {"x", 1}}})}}; }

class ClickedDataTest : public ::testing::Test {
 protected:
  core::LocaleFormat locale{"de_DE.UTF-8"};
  // The last value of a row marks income. It is set for Einkommen alone, which is why the income
  // tab shows just that one.
  CategoryTable categories{{"gehalt", "Gehalt", "Einkommen", true},
                           {"rewe", "Lebensmittel", "Lebenshaltung", false},
                           // A category named like a main category.
                           {"bahn", "Mobilität", "Lebenshaltung", false},
                           {"auto", "Tanken", "Mobilität", false},
                           {"strom", "Strom &<br>Gas", "Wohnen &<br>Energie", false},
                           {"wasser", "Wasser", "Wohnen <br>Nebenkosten", false}};
  core::TransactionTable subset{booking(2024y / May / 9, 3000.0, "Einkommen", "Gehalt"),
                                booking(2024y / May / 8, -80.0, "Lebenshaltung", "Lebensmittel"),
                                booking(2024y / May / 7, -20.0, "Lebenshaltung", "Mobilität"),
                                booking(2024y / May / 6, -50.0, "Mobilität", "Tanken"),
                                booking(2024y / May / 5, -90.0, "Wohnen &<br>Energie", "Strom &<br>Gas"),
                                booking(2024y / May / 4, -30.0, "Wohnen <br>Nebenkosten", "Wasser")};

  // Reads the fixture's current subset, so a test may replace the bookings before it clicks.
  ClickedData click(const Json& data, const std::string& tab = "cost-data") const {
    return prepare_clicked_data(subset, data, tab, categories, test_data::texts(), locale);
  }
};

// The call is not told which view was open, so the label alone must decide. Lebensmittel is no
// main category and leads back to the overview. Mobilität is both a category and a main category,
// and there the main category wins.
TEST_F(ClickedDataTest, ClicksMoveBetweenOverviewAndDetail) {
  struct Case {
    const char* what;
    Json click_data;
    bool detail;
    const char* title;
  };
  const Case cases[] = {
      {"a new chart", nullptr, false, "<b>Hauptkategorien</b>"},
      {"click data without points", Json{{"points", Json::array()}}, false, "<b>Hauptkategorien</b>"},
      {"a point without a text label", Json{{"points", Json::array({{{"label", 5}}})}}, false,
       "<b>Hauptkategorien</b>"},
      {"a main category", click_on("Lebenshaltung"), true, "<b>Kategorien in Lebenshaltung</b>"},
      {"a category of a detail view", click_on("Lebensmittel"), false, "<b>Hauptkategorien</b>"},
      {"a category named like a main category", click_on("Mobilität"), true, "<b>Kategorien in Mobilität</b>"},
      {"a break right after a character stays", click_on("Wohnen &<br>Energie"), true,
       "<b>Kategorien in Wohnen &<br>Energie</b>"},
      {"a blank before a break becomes one blank", click_on("Wohnen <br>Nebenkosten"), true,
       "<b>Kategorien in Wohnen Nebenkosten</b>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = click(c.click_data);
    EXPECT_EQ(result.detail, c.detail);
    EXPECT_EQ(result.title, c.title);
  }
}

TEST_F(ClickedDataTest, DetailListsTheCategoriesOfTheMainCategory) {
  const auto result = click(click_on("Lebenshaltung"));
  // Names run from the smallest amount to the largest. Amounts lose their sign for drawing, and
  // the shares are 20 and 80 of 100; the hover text keeps the minus.
  EXPECT_THAT(result.names, ElementsAre("Mobilität", "Lebensmittel"));
  EXPECT_THAT(result.amounts, ElementsAre(20.0, 80.0));
  EXPECT_THAT(result.shares, ElementsAre(0.2, 0.8));
  EXPECT_EQ(result.hovertexts[1], "<b>Lebensmittel</b><br><br>Betrag: -80,00 €<br>Anteil: 80,00 %");
}

TEST_F(ClickedDataTest, IncomeTabShowsIncomeWithPlusSign) {
  const auto result = click(nullptr, "income-data");
  EXPECT_THAT(result.names, ElementsAre("Einkommen"));
  EXPECT_EQ(result.hovertexts[0], "<b>Einkommen</b><br><br>Betrag: +3 000,00 €<br>Anteil: 100,00 %");
}

TEST_F(ClickedDataTest, EnglishHoverUsesTheLocalesFormats) {
  core::LocaleFormat english("en_US.UTF-8");
  const auto result = prepare_clicked_data(subset, click_on("Lebenshaltung"), "cost-data", categories,
                                           test_data::texts("eng"), english);
  EXPECT_EQ(result.title, "<b>Categories in Lebenshaltung</b>");
  // The language changes the captions and the locale changes the numbers, but category names stay
  // as they are stored.
  EXPECT_EQ(result.hovertexts[1], "<b>Lebensmittel</b><br><br>Amount: -$80.00<br>Proportion: 80.00 %");
}

// Dividing by a total of zero would give NaN, so the share has to be 0. The minus in the hover
// text shows that the sign comes from the tab and not from the amount.
TEST_F(ClickedDataTest, AllZeroAmountsHaveZeroShares) {
  subset = {booking(2024y / May / 9, 0.0, "Lebenshaltung", "Lebensmittel")};
  const auto result = click(nullptr);
  EXPECT_THAT(result.shares, ElementsAre(0.0));
  EXPECT_EQ(result.hovertexts[0], "<b>Lebenshaltung</b><br><br>Betrag: -0,00 €<br>Anteil: 0,00 %");
}

}  // namespace
}  // namespace zuna::dashboard
