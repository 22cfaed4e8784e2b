/*
 * Turns the text typed for a name into the stored form and refuses it when it is blank or already
 * in use. Refusals leave as SettingsRefusal, carrying entries 0 and 1 of the window text for that
 * case.
 */
#include "runtime/name_check.hpp"

#include <algorithm>

#include "runtime/settings_refusal.hpp"

namespace zuna::runtime {
namespace {

// A name of blanks alone shows as nothing in every list, so it counts as no name.
bool is_blank(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

[[noreturn]] void refuse(SettingsRefusal::Reason reason, const core::DictSection& texts, std::string_view key) {
  throw SettingsRefusal(reason, core::text(texts, key, 0), core::text(texts, key, 1));
}

}  // namespace

std::string typed_name(std::string_view typed) {
  std::string name;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    // Typing a\nb, four characters, gives three with a line break in the middle. A backslash at
    // the very end stays as it is.
    if (typed[i] == '\\' && i + 1 < typed.size() && typed[i + 1] == 'n') {
      name += '\n';
      ++i;
    } else {
      name += typed[i];
    }
  }
  return name;
}

std::string checked_name(std::string_view typed, const std::vector<std::string>& refused,
                         const core::DictSection& window_texts) {
  auto name = typed_name(typed);
  // Checked after the conversion, so a typed \n alone also counts as blank.
  if (is_blank(name)) refuse(SettingsRefusal::Reason::NoName, window_texts, "alteraccscats_errnoname");
  if (std::find(refused.begin(), refused.end(), name) != refused.end())
    refuse(SettingsRefusal::Reason::NameTaken, window_texts, "alteraccscats_errname");
  return name;
}

}  // namespace zuna::runtime
