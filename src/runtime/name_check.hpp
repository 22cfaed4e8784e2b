#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/language_dictionary.hpp"

namespace zuna::runtime {

// The name as the user meant it: every backslash followed by n becomes a line break.
std::string typed_name(std::string_view typed);

// The name dialog's check: the typed name with its line breaks, or SettingsRefusal (NoName for
// nothing or only white space, NameTaken for one of `refused`, compared as they are) with the
// texts of `window_texts` (the section GUI_Windows_vars).
std::string checked_name(std::string_view typed, const std::vector<std::string>& refused,
                         const core::DictSection& window_texts);

}  // namespace zuna::runtime
