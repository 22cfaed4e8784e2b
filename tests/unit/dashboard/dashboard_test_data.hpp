/*
 * Builds booking rows with fixed filler texts, and hands out one language's section of a
 * dictionary that is created once and then shared.
 */
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/language_dictionary.hpp"
#include "core/transaction_table.hpp"

namespace zuna::dashboard::test_data {

using namespace std::chrono;

inline core::Booking booking(sys_days day, double val, std::string main_cat, std::optional<std::string> cat = {}) {
  core::Booking b;
  b.time1 = day;
  b.time2 = day;
  const year_month_day date(day);
  b.month = sys_days(date.year() / date.month() / 1);
  b.act = "Lastschrift";
  b.text = "Buchung";
  b.val = val;
  // Without a category the main category stands in, copied here because the next line moves
  // main_cat away.
  b.cat = cat ? std::move(cat) : main_cat;
  b.main_cat = std::move(main_cat);
  return b;
}

inline const core::DictSection& texts(const char* language = "deu") {
  static const core::LanguageDictionary dictionary;
  return core::section(dictionary.language(language), "Zunadash_vars");
}

}  // namespace zuna::dashboard::test_data
