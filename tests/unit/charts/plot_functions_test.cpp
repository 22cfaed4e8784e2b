/*
 * Draws charts of each kind to PNG files, reads them back with cairo and checks size, border and
 * colours, so the tests see what a user would see. A PlotFunctions object is built per language
 * with the resolution that pixels() also uses, which keeps expected and real sizes in step. Each
 * plotter call must come before read_png on its path. The remaining tests look at the axis limits
 * passed from one chart part to the next, at a pie figure that grows, and at charts that must fail
 * without leaving a file.
 */
#include "charts/plot_functions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "chart_samples.hpp"
#include "charts/cairo_handles.hpp"
#include "charts/chart_error.hpp"
#include "charts/distribution_panel.hpp"
#include "charts/month_chart.hpp"
#include "charts/pie_chart.hpp"
#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"
#include "support/temp_dir.hpp"

namespace zuna::charts {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The dictionary is built on the first call and lives until the program ends, so references to its
// languages stay valid in all tests.
const core::LanguageDictionary& dictionary() {
  static const core::LanguageDictionary dict;
  return dict;
}

struct Language {
  std::string code;
  std::string locale;
};

// The order matters: tests that need one language take index 0 for German and index 1 for English.
const Language LANGUAGES[] = {{"deu", "de_DE.utf-8"}, {"eng", "en_US.utf-8"}};

// ZUNA_CHART_PREVIEW_PPI renders the previews at another resolution, for example smaller ones
// for the documentation.
double pixels_per_inch() {
  double ppi = ChartStyle{}.pixels_per_inch;
  // from_chars leaves ppi as it was when the text does not start with a number, so "abc" keeps the
  // style's default. It stops at the first character that does not fit, so "72dpi" gives 72.
  if (const char* text = std::getenv("ZUNA_CHART_PREVIEW_PPI")) {
    const std::string_view value(text);
    std::from_chars(value.data(), value.data() + value.size(), ppi);
  }
  return ppi;
}

// The style gets its resolution from pixels_per_inch(), the same source pixels() uses. If the two
// differed, the size checks would fail although the charts were right.
PlotFunctions plotter_for(const Language& language) {
  ChartStyle style;
  style.pixels_per_inch = pixels_per_inch();
  return PlotFunctions(dictionary().language(language.code), core::LocaleFormat(language.locale),
                       style);
}

// Rounds to the nearest pixel, halves away from zero: 13 inches at 72.5 pixels per inch are 942.5,
// which gives 943.
int pixels(double inches) { return static_cast<int>(std::lround(inches * pixels_per_inch())); }

// Written as alpha, red, green, blue from the highest byte down, the way cairo lays out a 32-bit
// pixel. They are compared exactly, so alpha must be FF.
constexpr std::uint32_t DARK_GREEN = 0xFF006400u;
constexpr std::uint32_t RED = 0xFFFF0000u;

// The defaults describe a picture that could not be read: size 0 and no white border, so a missing
// file fails the size checks instead of passing unnoticed.
struct Picture {
  int width = 0;
  int height = 0;
  bool border_is_white = false;
  bool has_ink = false;
  int dark_green_pixels = 0;
  int red_pixels = 0;
};

// Reads a written chart back as the PNG decoder sees it.
Picture read_png(const fs::path& path) {
  SurfacePtr surface(cairo_image_surface_create_from_png(path.c_str()));
  // cairo reports a missing or broken file through the surface's status and not through a null
  // pointer, so the status has to be checked before size or data are used.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  Picture picture;
  picture.width = cairo_image_surface_get_width(surface.get());
  picture.height = cairo_image_surface_get_height(surface.get());
  // A row may be padded beyond width * 4 bytes, so the address of a pixel has to be built from the
  // stride.
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  };
  constexpr std::uint32_t WHITE = 0xFFFFFFFFu;
  constexpr int BORDER = 4;
  // Starts as true and is cleared by the first non-white pixel within four pixels of an edge. In a
  // picture 1080 wide these are the columns 0 to 3 and 1076 to 1079.
  picture.border_is_white = true;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const bool in_border =
          x < BORDER || y < BORDER || x >= picture.width - BORDER || y >= picture.height - BORDER;
      const std::uint32_t colour = pixel(x, y);
      // Counts exact matches, so pixels blended at the smoothed edge of a bar are left out. The
      // tests therefore ask for zero or more than zero and not for an exact number.
      picture.dark_green_pixels += colour == DARK_GREEN ? 1 : 0;
      picture.red_pixels += colour == RED ? 1 : 0;
      if (colour == WHITE) continue;
      if (in_border) picture.border_is_white = false;
      picture.has_ink = true;
    }
  }
  return picture;
}

// Charts go to a temporary folder, or to ZUNA_CHART_PREVIEW_DIR to be looked at.
class PlotFunctionsTest : public ::testing::Test {
 protected:
  fs::path output_dir() const {
    if (const char* preview = std::getenv("ZUNA_CHART_PREVIEW_DIR")) {
      // Creating a folder that already exists is not an error, so every call may repeat this.
      fs::create_directories(preview);
      return preview;
    }
    return temp_.path();
  }

  // GoogleTest builds a new fixture object for each test, so each test has its own TempDir and
  // finds no files of another one there.
  test::TempDir temp_;
};

// One row of the table that drives the size test: the file name, the expected figure size in
// inches, and a function that draws the chart to a given path. The string passed to draw is the
// language code, which selects the sample data.
struct ChartKind {
  std::string file;
  double width_in;
  double height_in;
  std::function<void(const PlotFunctions&, const core::DictLanguage&, const std::string&,
                     const fs::path&)>
      draw;
};

std::vector<ChartKind> every_chart_kind() {
  using namespace samples;
  return {
      {"month.png", 15, 13,
       [](const PlotFunctions& plot, const core::DictLanguage& lang, const std::string&,
          const fs::path& path) {
         // The table is passed twice on purpose: once as the bars to draw and once as the full
         // month data, which may be longer than the part drawn.
         const MonthTable table = month_table(14);
         plot.monthplotter({table, title(lang, "monthplot_basis", 1), path},
                           AxisInstruction<AxisLimits>::getval(), table);
       }},
      {"cost.png", 15, 15,
       [](const PlotFunctions& plot, const core::DictLanguage& lang, const std::string& code,
          const fs::path& path) {
         plot.costplotter({cost_categories(code), title(lang, "costplot_basis_subcats", 1), path},
                          AxisInstruction<CostAxisLimits>::getval(), month_table(14));
       }},
      {"box.png", 15, 20,
       [](const PlotFunctions& plot, const core::DictLanguage& lang, const std::string& code,
          const fs::path& path) {
         // 22 categories are as many as one part of a split chart holds, so this is the fullest
         // chart that a split produces.
         plot.boxplotter({values_by_category(bookings(code, 22)), title(lang, "boxplot_info", 0), path},
                         AxisInstruction<AxisLimits>::getval(), month_table(14));
       }},
      {"violin.png", 17, 20,
       [](const PlotFunctions& plot, const core::DictLanguage& lang, const std::string& code,
          const fs::path& path) {
         plot.violinplotter({values_by_category(bookings(code, 22)), title(lang, "vioplot_info", 0), path},
                            AxisInstruction<AxisLimits>::getval(), month_table(14));
       }},
      {"overview.png", 14, 13,
       [](const PlotFunctions& plot, const core::DictLanguage& lang, const std::string& code,
          const fs::path& path) {
         const core::DictSection& vars = core::section(lang, "DataExport_vars");
         plot.overviewplot(
             overview_left(code), overview_right(code), month_table(14),
             {title(lang, "overviewplot_plotinfo", 0), core::text(vars, "overviewplot_plotinfo", 1),
              core::text(vars, "overviewplot_plotinfo", 2), path});
       }},
      {"pie.png", 18, 15,
       [](const PlotFunctions& plot, const core::DictLanguage& lang, const std::string& code,
          const fs::path& path) {
         const bool de = is_german(code);
         const std::string breakdown = de ? "Aufgliederung für " : "Breakdown for ";
         PieChartEntry entry;
         entry.tables = {cost_shares(code), breakdown_shares(code, 0), breakdown_shares(code, 1),
                         breakdown_shares(code, 2)};
         // Two rows make room for four pies, and the four subtitles are in the order of the four
         // tables: the overview first, then its three breakdowns.
         entry.info = {
             title(lang, "costs_piechart_main", 0),
             2,
             path,
             {de ? "Anteilsübersicht Hauptkostenkategorien" : "Overview of main cost stakes",
              breakdown + (de ? "\"Wohnen & gr. Anschaffungen\"" : "\"Living & Big purchases\""),
              breakdown + (de ? "\"Lebensmittel & Drogerie\"" : "\"Groceries & drugstore\""),
              breakdown + (de ? "\"Mobilität\"" : "\"Mobility\"")}};
         plot.pieplotter(entry, month_table(14));
       }},
  };
}

TEST_F(PlotFunctionsTest, EveryChartKindIsWrittenAtItsFigureSizeWithNothingRunningOffTheEdge) {
  for (const Language& language : LANGUAGES) {
    const PlotFunctions plot = plotter_for(language);
    const core::DictLanguage& lang = dictionary().language(language.code);
    for (const ChartKind& kind : every_chart_kind()) {
      SCOPED_TRACE(language.code + " " + kind.file);
      // The language code leads the file name, as in "deu_month.png" and "eng_month.png", so both
      // languages can share one folder without overwriting each other.
      const fs::path path = output_dir() / (language.code + "_" + kind.file);
      kind.draw(plot, lang, language.code, path);
      const Picture picture = read_png(path);
      EXPECT_EQ(picture.width, pixels(kind.width_in));
      EXPECT_EQ(picture.height, pixels(kind.height_in));
      // A white border shows that nothing ran off the edge. A blank page would pass that check
      // too, which is why ink is asked for as well.
      EXPECT_TRUE(picture.border_is_white);
      EXPECT_TRUE(picture.has_ink);
    }
  }
}

TEST_F(PlotFunctionsTest, SplitPartsShareTheFirstPartsValueAxis) {
  using namespace samples;
  const PlotFunctions plot = plotter_for(LANGUAGES[0]);
  const core::DictLanguage& lang = dictionary().language("deu");
  const fs::path dir = output_dir();

  // Month chart: the second part holds a month far beyond the first part's range.
  const MonthTable all = month_table(20);
  const MonthTable first(all.begin(), all.begin() + 18);
  // The 20 months are split into 18 and 2. The value of 25000 is set in the copy alone, so "all",
  // and with it the average, stays the same for both parts.
  MonthTable second(all.begin() + 18, all.end());
  second[0].val = 25000.0;
  // With getval the plotter works out the limits itself and returns them; with setval it draws on
  // the limits given and returns those. A split chart relies on this to carry the first part's
  // axis to the later parts.
  const AxisLimits month_limits = plot.monthplotter({first, "Teil I", dir / "shared_month_I.png"},
                                                    AxisInstruction<AxisLimits>::getval(), all);
  for (const MonthRow& row : first) {
    EXPECT_LE(month_limits.low, row.val);
    EXPECT_GE(month_limits.high, row.val);
  }
  // The average is taken over all months, not just those in this part, and it has to lie within
  // the axis too.
  EXPECT_LE(month_limits.low, month_average(all));
  EXPECT_EQ(plot.monthplotter({second, "Teil II", dir / "shared_month_II.png"},
                              AxisInstruction<AxisLimits>::setval(month_limits), all),
            month_limits);
  // The same part with free limits must give another range. Without this check, the equality above
  // could hold just because both parts happened to need the same axis.
  EXPECT_NE(plot.monthplotter({second, "frei", dir / "free_month.png"},
                              AxisInstruction<AxisLimits>::getval(), all),
            month_limits);

  // Cost chart: both panels keep their own limits of the first part.
  const BarTable costs = cost_categories("deu");
  const BarTable cost_first(costs.begin(), costs.begin() + 3);
  const BarTable cost_second(costs.begin() + 10, costs.end());
  const CostAxisLimits cost_limits =
      plot.costplotter({cost_first, "Teil I", dir / "shared_cost_I.png"},
                       AxisInstruction<CostAxisLimits>::getval(), all);
  // The two panels have separate limits. The monthly one covers the first row's monthly value but
  // ends below its total, which shows that it was not scaled by the total panel.
  EXPECT_GE(cost_limits.total.high, costs[0].val);
  EXPECT_GE(cost_limits.monthly.high, costs[0].val_month);
  EXPECT_LT(cost_limits.monthly.high, costs[0].val);
  EXPECT_EQ(plot.costplotter({cost_second, "Teil II", dir / "shared_cost_II.png"},
                             AxisInstruction<CostAxisLimits>::setval(cost_limits), all),
            cost_limits);

  // Box and violin charts: 23 categories give parts of 22 and 1.
  const std::vector<CategoryValues> categories = values_by_category(bookings("deu", 23));
  const std::vector<CategoryValues> box_first(categories.begin(), categories.end() - 1);
  const std::vector<CategoryValues> box_second(categories.end() - 1, categories.end());
  for (const bool violin : {false, true}) {
    SCOPED_TRACE(violin ? "violin" : "box");
    // Box and violin charts take the same entry and axis types, so one function runs both through
    // the same checks. The second chart overwrites the files of the first, which is harmless here
    // because only the returned limits are compared.
    const auto draw = [&](const std::vector<CategoryValues>& part, const std::string& name,
                          const AxisInstruction<AxisLimits>& axis) {
      const BookingChartEntry entry{part, title(lang, "boxplot_info", 0), dir / name};
      return violin ? plot.violinplotter(entry, axis, all) : plot.boxplotter(entry, axis, all);
    };
    const AxisLimits limits =
        draw(box_first, "shared_dist_I.png", AxisInstruction<AxisLimits>::getval());
    for (const CategoryValues& category : box_first) {
      for (const double value : category.values) {
        EXPECT_LE(limits.low, value);
        EXPECT_GE(limits.high, value);
      }
    }
    EXPECT_EQ(draw(box_second, "shared_dist_II.png", AxisInstruction<AxisLimits>::setval(limits)),
              limits);
  }
}

TEST_F(PlotFunctionsTest, MonthBarsAreDrawnInTheirColours) {
  const PlotFunctions plot = plotter_for(LANGUAGES[1]);
  const auto draw = [&](const MonthTable& table) {
    // Both calls write to the same file, so each picture has to be read back before the next one
    // is drawn. It stays in the temporary folder even when a preview folder is set.
    const fs::path path = temp_.path() / "month.png";
    plot.monthplotter({table, "Months", path}, AxisInstruction<AxisLimits>::getval(), table);
    return read_png(path);
  };
  const auto month = [](int m, double val) {
    return MonthRow{sys_days(2023y / std::chrono::month(static_cast<unsigned>(m)) / 1), val};
  };
  // The colour changes just above 0: a balance of 0.0 must not turn green, while 0.01 in the
  // second picture must not turn red.
  const Picture losses = draw({month(1, 0.0), month(2, -250.0), month(3, -0.5)});
  EXPECT_EQ(losses.dark_green_pixels, 0);
  EXPECT_GT(losses.red_pixels, 0);
  const Picture gains = draw({month(1, 0.01), month(2, 250.0)});
  EXPECT_GT(gains.dark_green_pixels, 0);
  EXPECT_EQ(gains.red_pixels, 0);
}

TEST_F(PlotFunctionsTest, UnusualDataStillDrawsInsideTheFigure) {
  using namespace samples;
  const fs::path dir = output_dir();
  for (const Language& language : LANGUAGES) {
    const PlotFunctions plot = plotter_for(language);
    const std::string& code = language.code;
    const MonthTable one_month{{sys_days(2023y / May / 1), 0.0}};
    // Reads the file that the plotter call just before it wrote, so each check has to follow its
    // own drawing. The name given here must match the end of the path used there.
    const auto check = [&](const std::string& name, double width_in, double height_in) {
      SCOPED_TRACE(code + " " + name);
      const Picture picture = read_png(dir / (code + "_" + name));
      EXPECT_EQ(picture.width, pixels(width_in));
      EXPECT_EQ(picture.height, pixels(height_in));
      EXPECT_TRUE(picture.border_is_white);
    };

    // One month of balance 0: a red bar of no height, the average on the zero line.
    plot.monthplotter({one_month, "Ein Monat", dir / (code + "_one_month.png")},
                      AxisInstruction<AxisLimits>::getval(), one_month);
    check("one_month.png", 15, 13);

    // A later part drawn on the first part's range: its bars are cut at the panel's edge.
    plot.monthplotter({month_table(4), "Teil III", dir / (code + "_cut_month.png")},
                      AxisInstruction<AxisLimits>::setval({-500.0, 500.0}), month_table(40));
    check("cut_month.png", 15, 13);

    // A cost chart of one row with a long name and no line break.
    plot.costplotter({{{"Eine sehr lange Kategorie ohne Zeilenumbruch, die umbrochen werden muss",
                        -250.0, -20.83}},
                      "Nur eine Kategorie",
                      dir / (code + "_one_cost.png")},
                     AxisInstruction<CostAxisLimits>::getval(), month_table(12));
    check("one_cost.png", 15, 15);

    // No income rows: the separator stands left of the first bar.
    BarTable left = overview_left(code);
    // The first three rows of the sample are the income rows. Removing them leaves expenses alone,
    // so no bar stands before the separator.
    left.erase(left.begin(), left.begin() + 3);
    plot.overviewplot(
        left, overview_right(code), month_table(3),
        {"Überblick", "links", "rechts\nzweite Zeile", dir / (code + "_no_income.png")});
    check("no_income.png", 14, 13);

    // An income pie figure of one row whose right table is empty.
    PieChartEntry income;
    // The shares add up to 100 in the left pie, while the right one has a subtitle but no rows.
    // The figure must still come out at full size.
    income.tables = {ShareTable{{"Lohn / Gehalt", 91.4}, {"Kindergeld", 8.6}}, {}, {}, {}};
    income.info = {
        "Einkommensquellen",
        1,
        dir / (code + "_income_pie.png"),
        {"Anteilsübersicht mit Lohn / Gehalt", "Anteilsübersicht ohne Lohn / Gehalt", "", ""}};
    plot.pieplotter(income, month_table(12));
    check("income_pie.png", 18, 15);

    // A box chart of more categories than a part of a split chart holds.
    plot.boxplotter({values_by_category(bookings(code, 30)), "30 Kategorien", dir / (code + "_box_30.png")},
                    AxisInstruction<AxisLimits>::getval(), month_table(12));
    check("box_30.png", 15, 20);

    // One category of one booking: a violin collapses to a line.
    core::TransactionTable single(1);
    single[0].cat = "Miete";
    single[0].val = -900.0;
    // With a single value there is no spread from which a density curve could be estimated, so
    // this case needs its own path through the drawing.
    plot.violinplotter({values_by_category(single), "Eine Buchung", dir / (code + "_one_violin.png")},
                       AxisInstruction<AxisLimits>::getval(), month_table(1));
    check("one_violin.png", 17, 20);
  }
}

TEST_F(PlotFunctionsTest, APieFigureWhoseNamesNeedMoreRoomGrowsAndCutsNothing) {
  const PlotFunctions plot = plotter_for(LANGUAGES[0]);
  ShareTable crowded;
  for (int i = 0; i < 36; ++i) {
    crowded.push_back({"Kategorie mit einem recht langen Namen Nummer " + std::to_string(i), 100.0 / 36});
  }
  const ShareTable two{{"Wohnen", 60.0}, {"Essen", 40.0}};
  PieChartEntry entry;
  entry.tables = {two, crowded, two, two};
  entry.info = {"Viele Namen", 2, output_dir() / "deu_crowded_pie.png", {"a", "b", "c", "d"}};
  // Built from the plotter's own texts and style and the same month table as the drawing below, so
  // its size can be compared with the file. Another style would give another layout.
  const PieLayout layout = pie_layout(entry, samples::month_table(3), plot.texts(), plot.style());
  plot.pieplotter(entry, samples::month_table(3));
  const Picture picture = read_png(entry.info.png_path);
  EXPECT_GT(picture.height, pixels(15.0));
  EXPECT_EQ(picture.width, pixels(layout.width_in));
  EXPECT_EQ(picture.height, pixels(layout.height_in));
  EXPECT_TRUE(picture.border_is_white);
}

TEST_F(PlotFunctionsTest, AChartThatCannotBeDrawnThrowsNamingItsFileAndWritesNothing) {
  const PlotFunctions plot = plotter_for(LANGUAGES[0]);
  const fs::path path = temp_.path() / "Tortendiagramm.png";
  // Runs one drawing and accepts nothing but a ChartError whose message names the file. An
  // exception of another type leaves the function and fails the test.
  const auto expect_failure = [&](const std::function<void()>& draw) {
    try {
      draw();
      ADD_FAILURE() << "no ChartError";
    } catch (const ChartError& error) {
      EXPECT_NE(std::string(error.what()).find("Tortendiagramm.png"), std::string::npos)
          << error.what();
    }
    // The folder must be empty after each failure, so a half-drawn file counts as an error too.
    // This is why the paths below use temp_ and not output_dir(), where a preview folder may hold
    // older charts.
    EXPECT_TRUE(fs::is_empty(temp_.path()));
  };

  struct PieCase {
    const char* what;
    ShareTable table;
    int rows;
  };
  // Each case has one fault. The last one has a valid table and fails by its row count alone.
  const PieCase cases[] = {
      {"negative share", {{"Miete", 80.0}, {"Erstattung", -5.0}}, 1},
      {"not a number", {{"Miete", std::nan("")}}, 1},
      {"shares summing to 0", {{"Miete", 0.0}, {"Strom", 0.0}}, 1},
      {"three rows", {{"Miete", 100.0}}, 3},
  };
  for (const PieCase& c : cases) {
    SCOPED_TRACE(c.what);
    PieChartEntry entry;
    // The first pie is valid and the bad table comes second, so a fault found late must still
    // leave no file behind.
    entry.tables = {ShareTable{{"Lohn", 100.0}}, c.table, {}, {}};
    entry.info = {"Torte", c.rows, path, {"links", "rechts", "", ""}};
    expect_failure([&] { plot.pieplotter(entry, samples::month_table(3)); });
  }
  {
    SCOPED_TRACE("folder missing");
    PieChartEntry entry;
    entry.tables = {ShareTable{{"Lohn", 100.0}}, {}, {}, {}};
    // The subfolder does not exist, and the check for an empty folder also shows that the plotter
    // did not create it.
    entry.info = {"Torte", 1, temp_.path() / "fehlt" / "Tortendiagramm.png", {"a", "b", "", ""}};
    expect_failure([&] { plot.pieplotter(entry, samples::month_table(3)); });
  }
  {
    SCOPED_TRACE("month balance not a number");
    MonthTable months = samples::month_table(3);
    months[1].val = std::nan("");
    expect_failure([&] {
      plot.monthplotter({months, "Monate", path}, AxisInstruction<AxisLimits>::getval(), months);
    });
  }
  {
    SCOPED_TRACE("booking amount not a number");
    // Infinity is not NaN, so std::isnan alone would let it pass. It stands after a normal amount,
    // so looking at the first value is not enough.
    const std::vector<CategoryValues> categories{{"Miete", {-900.0, std::numeric_limits<double>::infinity()}}};
    expect_failure([&] {
      plot.violinplotter({categories, "Violinen", path}, AxisInstruction<AxisLimits>::getval(),
                         samples::month_table(3));
    });
  }
}

}  // namespace
}  // namespace zuna::charts
