// Edge-case datasets exported with their charts into a folder of the build tree, to be looked
// at: one booking, only income, 300 categories, names of 80 characters and ten years.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "charts/cairo_handles.hpp"
#include "export_fixture.hpp"

namespace zuna::exporter::testing {
namespace {

namespace fs = std::filesystem;

// Whether a PNG has nothing but white in a few pixels along its edges, so nothing is cut there.
bool border_is_white(const fs::path& path) {
  // The pointer owns the surface. On failure cairo returns a surface in an error state, not null,
  // hence the status check before the pixels are read.
  charts::SurfacePtr surface(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  const int width = cairo_image_surface_get_width(surface.get());
  const int height = cairo_image_surface_get_height(surface.get());
  // Bytes from one row to the next, which can be more than width * 4, so rows have to be addressed
  // through it.
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  constexpr int BORDER = 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Skips the inside of the picture; what remains is a frame 4 pixels wide.
      if (x >= BORDER && y >= BORDER && x < width - BORDER && y < height - BORDER) continue;
      // Reads the 4 bytes of a pixel as one number. Opaque white has all bits set, so the byte
      // order does not matter.
      if (*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) != 0xFFFFFFFFu) return false;
    }
  }
  return true;
}

// Chart files per dataset folder name.
std::map<std::string, std::vector<std::string>> charts_by_dataset(const fs::path& root) {
  std::map<std::string, std::vector<std::string>> charts;
  for (const auto& file : fs::recursive_directory_iterator(root)) {
    if (file.path().extension() == ".png") {
      charts[file.path().parent_path().filename().string()].push_back(file.path().filename().string());
    }
  }
  return charts;
}

std::size_t count_starting_with(const std::vector<std::string>& files, const std::string& prefix) {
  return static_cast<std::size_t>(std::count_if(files.begin(), files.end(),
                                                [&](const std::string& file) { return file.starts_with(prefix); }));
}

// Pads to three digits, 7 to "007" and 42 to "042", so that names sort alphabetically as they do
// by number. The min keeps the unsigned subtraction from wrapping when a number has more than
// three digits.
std::string numbered(const char* name, int number) {
  std::string text = std::to_string(number);
  return name + std::string(3 - std::min<std::size_t>(3, text.size()), '0') + text;
}

// Each method below adds one dataset and collects the category rules it needs; the test then
// stores the rules of all datasets together.
class ChartGalleryTest : public ExportTest {
 protected:
  // One list for all datasets. Categories used in several of them, such as Gehalt and Miete, have
  // the same main category each time.
  std::vector<storage::Categories> rules;

  void add_rule(const std::string& cat, const std::string& main, bool income = false) {
    rules.push_back(rule("such " + cat, cat, main, income));
  }

  // The smallest case, with a single row to draw from. It adds no rule itself; the one for
  // Lebensmittel comes from ten_years.
  void one_booking() {
    add_dataset("Eine Buchung", "Girokonto", "session",
                {account_row(2024y / January / 15d, -12.5, "Lebensmittel", "Lebenshaltung", "EDEKA")});
  }

  // Four categories over six months give 24 rows, none of them negative, so the cost charts have
  // nothing to show.
  void only_income() {
    const std::vector<std::pair<std::string, double>> income{
        {"Gehalt", 2480.0}, {"Mieteinnahmen", 650.0}, {"Kindergeld", 250.0}, {"Zinsen", 3.5}};
    std::vector<storage::Account_data> rows;
    for (const auto& [cat, amount] : income) {
      add_rule(cat, "Einkommen", true);
      for (unsigned month = 1; month <= 6; ++month) {
        rows.push_back(account_row(2024y / std::chrono::month(month) / 28d, amount, cat, "Einkommen", cat));
      }
    }
    add_dataset("Nur Einnahmen", "Girokonto", "session", rows);
  }

  // Later categories spend far more, so that parts drawn on the first part's range lose them.
  void three_hundred_categories() {
    add_rule("Gehalt", "Einkommen", true);
    std::vector<storage::Account_data> rows;
    for (unsigned month = 1; month <= 12; ++month) {
      rows.push_back(account_row(2023y / std::chrono::month(month) / 28d, 5200.0, "Gehalt", "Einkommen", "Lohn"));
    }
    // Makes 300 categories in 20 main categories, with 750 cost bookings in all.
    for (int c = 1; c <= 300; ++c) {
      const std::string cat = numbered("Kategorie ", c);
      // Fifteen categories share a main category: 1 to 15 give "Bereich 001", 16 starts "Bereich
      // 002" and 300 falls into "Bereich 020".
      const std::string main = numbered("Bereich ", (c - 1) / 15 + 1);
      add_rule(cat, main);
      // One to four bookings per category, so the box and violin plots also meet categories with a
      // single value.
      for (int b = 0; b < 1 + c % 4; ++b) {
        // The last term makes the spending grow with the number: category 1 starts at -(4 + 7 + 3)
        // = -14, category 300 at -(4 + 0 + 900) = -904.
        const double amount = -(4.0 + (c * 7 + b * 13) % 60 + c * 3.0);
        // The remainder plus 1 stays within 1 to 12, so the month is valid for any c and b: 12 + 0
        // gives January, 11 + 0 December.
        rows.push_back(account_row(2023y / std::chrono::month(static_cast<unsigned>(1 + (c + b) % 12)) / 10d,
                                   amount, cat, main, cat));
      }
    }
    add_dataset("300 Kategorien", "Girokonto", "session", rows);
  }

  void long_names() {
    const std::string long_main = "Versicherungen, Vorsorge, Beiträge an Verbände und sonstige regelmäßige Abgaben";
    // The order matters: the loop below picks the main category by index, 4 for Miete and 5 for
    // Kfz-Versicherung. The first four share the long main category.
    const std::vector<std::pair<std::string, double>> costs{
        {"Haftpflicht-, Hausrat-, Rechtsschutz- und Berufsunfähigkeitsversicherung (jährlich)", -1450.0},
        {"Wohnungseigentümergemeinschaft_Hausgeld_Rücklage_Sonderumlage_Nachzahlung_2024_X", -980.0},
        {"Mitgliedsbeiträge für Sportverein, Gewerkschaft, Automobilclub und Tierschutzbund", -310.0},
        {"Spenden an gemeinnützige Organisationen, Kirchengemeinde und Nachbarschaftshilfe e.V.", -45.0},
        {"Miete", -850.0},
        {"Kfz-Versicherung", -60.0}};
    add_rule("Gehalt", "Einkommen", true);
    std::vector<storage::Account_data> rows;
    for (unsigned month = 1; month <= 3; ++month) {
      const auto day = 2024y / std::chrono::month(month) / 15d;
      rows.push_back(account_row(day, 3100.0, "Gehalt", "Einkommen", "Lohn"));
      for (std::size_t i = 0; i < costs.size(); ++i) {
        const std::string main = i == 4 ? "Wohnen & gr.\nAnschaffungen" : i == 5 ? "Mobilität" : long_main;
        // The rules do not depend on the month, so they are added in the first one and not three
        // times.
        if (month == 1) add_rule(costs[i].first, main);
        // The factor is 0.9, 1.0 and 1.1 for the three months, so -1450 becomes -1305, -1450 and
        // -1595 and the amounts are not all equal.
        rows.push_back(account_row(day, costs[i].second * (0.8 + 0.1 * month), costs[i].first, main, costs[i].first));
      }
    }
    add_dataset("Lange Namen", "Girokonto", "session", rows);
  }

  void ten_years() {
    const std::vector<std::tuple<std::string, std::string, double>> monthly{
        {"Gehalt", "Einkommen", 2900.0},      {"Miete", "Wohnen & gr.\nAnschaffungen", -950.0},
        {"Lebensmittel", "Lebenshaltung", -420.0}, {"Strom", "Wohnen & gr.\nAnschaffungen", -75.0},
        {"Tanken", "Mobilität", -140.0},       {"Restaurant", "Freizeit", -90.0}};
    // The sign of the amount gives the income flag, which makes Gehalt the one income here.
    for (const auto& [cat, main, amount] : monthly) add_rule(cat, main, amount > 0);
    std::vector<storage::Account_data> rows;
    for (int m = 0; m < 120; ++m) {
      // Adding months carries into the year: m = 13 is February 2016 and m = 119 is December 2024.
      const auto month = 2015y / January + std::chrono::months(m);
      for (std::size_t i = 0; i < monthly.size(); ++i) {
        const auto& [cat, main, amount] = monthly[i];
        // The remainder minus 5 lies between -5 and 5, so the factor stays between 0.85 and 1.15.
        // For m = 0 and i = 0 it is 0.85, which turns 2900 into 2465. No random numbers are used,
        // so each run draws the same data.
        const double wobble = 1.0 + 0.15 * (((m * 7 + static_cast<int>(i) * 5) % 11) - 5) / 5.0;
        // The index moves each category to its own day, from the 3rd to the 8th.
        rows.push_back(account_row(sys_days(month / 3d) + days(static_cast<int>(i)), amount * wobble, cat, main, cat));
      }
      // Month 6 counted from 0 is July, so each of the ten years gets one large holiday booking.
      if (m % 12 == 6) rows.push_back(account_row(sys_days(month / 20d), -2400.0, "Urlaub", "Freizeit", "Reise"));
    }
    add_rule("Urlaub", "Freizeit");
    add_dataset("Zehn Jahre", "Girokonto", "session", rows);
  }
};

TEST_F(ChartGalleryTest, EdgeCaseDatasetsDrawEveryRowAndNothingRunsOffThePicture) {
  out = ZUNA_CHART_GALLERY_DIR;
  // Clears the pictures of an earlier run, which would otherwise be counted and checked along with
  // the new ones.
  fs::remove_all(out);
  one_booking();
  only_income();
  three_hundred_categories();
  long_names();
  ten_years();
  // Comes after the dataset methods, which fill the list, and before the export.
  storage::add_categories(conn, rules);

  DataExport data_export =
      export_workbooks({"Eine Buchung", "Nur Einnahmen", "300 Kategorien", "Lange Namen", "Zehn Jahre"});
  expect_success(data_export.output_data(ExportStage::PreparePlots, conn));
  expect_success(data_export.output_data(ExportStage::OutputPlots, conn));

  const auto charts = charts_by_dataset(out);
  for (const auto& [dataset, files] : charts) {
    for (const std::string& file : files) {
      // Names the dataset and the file in a failure message, as the check itself reports just true
      // or false.
      SCOPED_TRACE(dataset + "/" + file);
      EXPECT_TRUE(border_is_white(data_export.dataset_dir(dataset) / file));
    }
  }
  // Every row is drawn: 300 cost rows in parts of 18, 300 categories in parts of 22, 120 months.
  const auto& many = charts.at("300 Kategorien");
  // 16 parts of 18 hold 288 rows, and the remaining 12 need a 17th.
  EXPECT_EQ(count_starting_with(many, "Komplettübersicht Einzelkostenkategorien_"), 17u);
  // 13 parts of 22 hold 286 categories, and the remaining 14 need a 14th; the violin plots are
  // split the same way.
  EXPECT_EQ(count_starting_with(many, "Boxplot_"), 14u);
  EXPECT_EQ(count_starting_with(many, "Violinplot_"), 14u);
  EXPECT_EQ(count_starting_with(charts.at("Zehn Jahre"), "Monatsaufstellung_"), 7u);
  // The pie chart has to be drawn even though its labels include the very long main category.
  EXPECT_THAT(charts.at("Lange Namen"), ::testing::Contains("Tortendiagramm Hauptkostenbereiche.png"));
}

}  // namespace
}  // namespace zuna::exporter::testing
