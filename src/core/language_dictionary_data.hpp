#pragma once

#include <string>
#include <vector>

#include "core/language_dictionary.hpp"

// The data of each language lives in its own source file so that the two can be compared
// side by side; only language_dictionary.cpp includes this.
namespace zuna::core::detail {

using Texts = std::vector<std::string>;

DictLanguage make_lang_deu();
DictLanguage make_lang_eng();

}  // namespace zuna::core::detail
