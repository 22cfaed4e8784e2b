/*
 * Holds the texts of both languages and looks them up by section, key and position. The path runs
 * from language() through section() to text() or texts(), which share element() for the key and
 * range checks and then check the kind. Results are references into the maps, so they live no
 * longer than the dictionary they came from.
 */
#include "core/language_dictionary.hpp"

#include <stdexcept>

#include "core/language_dictionary_data.hpp"

namespace zuna::core {

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view key, std::size_t position) {
  throw std::logic_error("language dictionary: " + std::string(what) + " '" + std::string(key) +
                         "' position " + std::to_string(position));
}

// entry() reports a missing key, so what is left to check here is the position: an entry with two
// elements accepts 0 and 1.
const DictElement& element(const DictSection& section, std::string_view key,
                           std::size_t position) {
  const DictEntry& found = entry(section, key);
  if (position >= found.size()) fail("no element at key", key, position);
  return found[position];
}

}  // namespace

LanguageDictionary::LanguageDictionary()
    : lang_deu(detail::make_lang_deu()), lang_eng(detail::make_lang_eng()) {}

const DictLanguage& LanguageDictionary::language(std::string_view language_code) const {
  return language_code == "eng" ? lang_eng : lang_deu;
}

const DictSection& section(const DictLanguage& lang, std::string_view section_name) {
  // The maps compare with std::less<>, so the string_view is looked up without building a
  // std::string.
  const auto found = lang.find(section_name);
  if (found == lang.end()) {
    throw std::logic_error("language dictionary: no section '" + std::string(section_name) + "'");
  }
  return found->second;
}

const DictEntry& entry(const DictSection& section, std::string_view key) {
  const auto found = section.find(key);
  if (found == section.end()) {
    throw std::logic_error("language dictionary: no key '" + std::string(key) + "'");
  }
  return found->second;
}

const std::string& text(const DictSection& section, std::string_view key, std::size_t position) {
  // get_if gives null for the other kind of element, which lets fail() name the key and position
  // where std::get would throw a bare bad_variant_access.
  const auto* found = std::get_if<std::string>(&element(section, key, position));
  if (found == nullptr) fail("list instead of text at key", key, position);
  return *found;
}

const std::vector<std::string>& texts(const DictSection& section, std::string_view key,
                                      std::size_t position) {
  const auto* found = std::get_if<std::vector<std::string>>(&element(section, key, position));
  if (found == nullptr) fail("text instead of list at key", key, position);
  return *found;
}

}  // namespace zuna::core
