/*
 * Turns short locales into names that setlocale takes, and reads the working language and the
 * short locale back out of the name the platform reports. Both readings cut that name down to its
 * language part first, so an encoding or another category cannot sway them. process_locale_name
 * and set_process_locale work on the C library's global locale; the other functions depend on
 * their arguments alone.
 */
#include "core/locale_settings.hpp"

#include <clocale>
#include <iostream>

namespace zuna::core {
namespace {

// The language part of a locale name: "de_DE" of "de_DE.utf-8@euro", "German_Germany" of
// "German_Germany.1252". A mixed-category name ("LC_CTYPE=...;LC_NUMERIC=...") counts by its
// character category, as the platform's own language query does.
std::string_view language_part(std::string_view name) {
  constexpr std::string_view CTYPE_KEY = "LC_CTYPE=";
  if (const auto at = name.find(CTYPE_KEY); at != std::string_view::npos) {
    // "LC_CTYPE=de_DE.UTF-8;LC_NUMERIC=C" becomes "de_DE.UTF-8" here and "de_DE" at the return.
    // With no ';' after the key, find gives npos and substr keeps the rest.
    name.remove_prefix(at + CTYPE_KEY.size());
    name = name.substr(0, name.find(';'));
  }
  return name.substr(0, name.find_first_of(".@"));
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

std::string locale_name_for(std::string_view short_locale, bool windows) {
  if (short_locale == "de_DE") return windows ? "German" : "de_DE.utf-8";
  if (short_locale == "en_US") return windows ? "American" : "en_US.utf-8";
  return windows ? "Uk" : std::string(short_locale) + ".utf-8";
}

std::string working_language(std::string_view process_locale_name) {
  const auto language = language_part(process_locale_name);
  return contains(language, "German") || contains(language, "de_DE") ? "deu" : "eng";
}

std::string short_locale_for(std::string_view process_locale_name) {
  const auto language = language_part(process_locale_name);
  if (contains(language, "German") || contains(language, "de_DE")) return "de_DE";
  if (contains(language, "United States") || contains(language, "en_US")) return "en_US";
  return "en_GB";
}

std::string process_locale_name() {
  // A null name only queries. The text belongs to the C library and a later setlocale may
  // overwrite it, hence the copy into a std::string.
  const char* name = std::setlocale(LC_ALL, nullptr);
  return name != nullptr ? name : "C";
}

LocaleSetting set_process_locale(const std::string& locale_name) {
  LocaleSetting setting{locale_name, {}, false};
  // A failed setlocale leaves the former locale in force, so without the fallbacks the process
  // would keep that one.
  if (std::setlocale(LC_ALL, locale_name.c_str()) == nullptr) {
    setting.fell_back = true;
    for (const char* fallback : FALLBACK_LOCALE_NAMES) {
      if (std::setlocale(LC_ALL, fallback) != nullptr) break;
    }
    setting.applied = process_locale_name();
    std::cerr << "ZUNA: the locale \"" << locale_name << "\" is not available here; using \""
              << setting.applied << "\" instead.\n";
    return setting;
  }
  setting.applied = process_locale_name();
  return setting;
}

}  // namespace zuna::core
