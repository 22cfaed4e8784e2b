#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zuna::core {

// An element is a text or, for column headers, a list of texts.
using DictElement = std::variant<std::string, std::vector<std::string>>;
using DictEntry = std::vector<DictElement>;
using DictSection = std::map<std::string, DictEntry, std::less<>>;
using DictLanguage = std::map<std::string, DictSection, std::less<>>;

// The fixed two-language texts and data words. Looking up a key that does not exist is a
// programming error and throws std::logic_error.
class LanguageDictionary {
 public:
  LanguageDictionary();

  DictLanguage lang_deu;
  DictLanguage lang_eng;

  // "eng" selects lang_eng, anything else lang_deu.
  const DictLanguage& language(std::string_view language_code) const;
};

// Look-ups; each throws std::logic_error naming section, key or position when the wanted
// element is absent or of the other kind.
const DictSection& section(const DictLanguage& lang, std::string_view section_name);
const DictEntry& entry(const DictSection& section, std::string_view key);
const std::string& text(const DictSection& section, std::string_view key, std::size_t position);
const std::vector<std::string>& texts(const DictSection& section, std::string_view key,
                                      std::size_t position);

}  // namespace zuna::core
