#pragma once

// Texts and names shared by the chart layout tests.

#include <string>

#include "charts/chart_texts.hpp"
#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"

namespace zuna::charts::chart_tests {

inline const ChartTexts& german_texts() {
  static const core::LanguageDictionary dictionary;
  static const ChartTexts texts(core::section(dictionary.lang_deu, "Plotting_vars"),
                                core::LocaleFormat("de_DE.utf-8"));
  return texts;
}

// Words up to the given length (whole characters), as a user might name a category.
inline std::string long_name(std::size_t length) {
  const std::string words = "Beiträge für Hausrat Haftpflicht Rechtsschutz und Berufsunfähigkeit ";
  std::string name;
  while (name.size() < length) name += words;
  name.resize(length);
  while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
  if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  return name;
}

}  // namespace zuna::charts::chart_tests
