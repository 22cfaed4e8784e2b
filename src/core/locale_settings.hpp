#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zuna::core {

// Tried in this order when a wanted locale is not installed; "C" always exists.
inline constexpr std::array<const char*, 2> FALLBACK_LOCALE_NAMES{"C.UTF-8", "C"};

// The process locale name (LOCALE_SET) for a short locale of the basic settings: "de_DE",
// "en_US", "en_GB"; any other short locale is treated like "en_GB".
std::string locale_name_for(std::string_view short_locale, bool windows);

// "deu" when the language part of the locale name contains "German" or "de_DE", else "eng".
std::string working_language(std::string_view process_locale_name);

// The short locale that the basic settings preselect for a process locale name.
std::string short_locale_for(std::string_view process_locale_name);

// The name the platform reports for the current process locale (all categories).
std::string process_locale_name();

struct LocaleSetting {
  std::string requested;  // the name asked for
  std::string applied;    // the name the platform reports after setting
  bool fell_back = false;
};

// Sets the process locale for all categories. A locale that is not installed is replaced by
// the first working one of FALLBACK_LOCALE_NAMES, with a warning on stderr; never throws.
// Not thread-safe: call it before other threads format anything.
LocaleSetting set_process_locale(const std::string& locale_name);

}  // namespace zuna::core
