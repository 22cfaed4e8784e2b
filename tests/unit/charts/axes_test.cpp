/*
 * Checks that an axis with more categories than it has room for leaves names out instead of
 * letting them overlap. Each case fills an axis with equal names, asks for the fitted labels and
 * walks through them, tracking the first slot that is free again after the last written name.
 */
#include "charts/axes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart_test_texts.hpp"
#include "charts/category_labels.hpp"
#include "charts/figure.hpp"

namespace zuna::charts {
namespace {

using chart_tests::long_name;

TEST(CategoryNamesTest, AnAxisWritesNoMoreNamesThanItsSlotsHold) {
  const ChartStyle style;
  const Figure figure(15.0, 20.0, style);
  const TextPainter& text = figure.text();
  struct Case {
    const char* what;
    ValueDirection direction;
    std::size_t count;
    std::string name;
    TextStyle label;
    Rect area;
  };
  const Case cases[] = {
      {"235 names beside boxes", ValueDirection::Right, 235, "Kategorie", side_category_style(style),
       {300, 100, 1100, 1800}},
      {"22 long names beside boxes", ValueDirection::Right, 22, long_name(200), side_category_style(style),
       {300, 100, 1100, 1200}},
      {"18 long names under bars", ValueDirection::Up, 18, long_name(80), upright_category_style(style),
       {150, 100, 1100, 600}},
      {"120 month names", ValueDirection::Up, 120, "Jan\n2015", Axes(ValueDirection::Up, 1, style).tick_style(),
       {150, 100, 1100, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Axes axes(c.direction, c.count, style);
    axes.set_category_labels(std::vector<std::string>(c.count, c.name), c.label, 4.0);
    axes.set_area(c.area);
    const std::vector<std::string> fitted = axes.fitted_category_labels(text);
    ASSERT_EQ(fitted.size(), c.count);
    std::size_t written = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
      // A name left out comes back as an empty string in its slot, so indexes still match the
      // categories.
      if (fitted[i].empty()) continue;
      ++written;
      EXPECT_GE(i, next) << "names closer than the room they take";
      // Names under upright bars stand side by side and compete for width; names beside boxes are
      // stacked and compete for height.
      const double extent = c.direction == ValueDirection::Up ? text.width(fitted[i], c.label)
                                                              : text.height(fitted[i], c.label);
      // A 50 px name on 20 px slots takes 2.5 slots, so the next may come three slots later. The
      // 0.05 forgives a tiny overlap: 40.8 px still counts as two slots.
      next = i + static_cast<std::size_t>(std::ceil(extent / axes.slot_px() - 0.05));
    }
    // Without this, an axis that drops every name would pass.
    EXPECT_GT(written, 0u);
  }
}

}  // namespace
}  // namespace zuna::charts
