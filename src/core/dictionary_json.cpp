/*
 * Converts dictionary sections to JSON and back, the language functions applying the section
 * functions to each named section. The kind of an element survives the round trip as its JSON
 * type: a text is a string, a list of texts an array.
 */
#include "core/dictionary_json.hpp"

namespace zuna::core {

nlohmann::json section_to_json(const DictSection& section) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, entry] : section) {
    // Starting from an array makes an entry without elements come out as [] and not as null.
    auto elements = nlohmann::json::array();
    for (const auto& element : entry) std::visit([&](const auto& value) { elements.push_back(value); }, element);
    out[key] = std::move(elements);
  }
  return out;
}

DictSection section_from_json(const nlohmann::json& document) {
  DictSection section;
  for (const auto& [key, elements] : document.items()) {
    DictEntry entry;
    for (const auto& element : elements) {
      // Anything but an array must be a string; get() throws for a number or null.
      if (element.is_array()) {
        entry.emplace_back(element.get<std::vector<std::string>>());
      } else {
        entry.emplace_back(element.get<std::string>());
      }
    }
    section[key] = std::move(entry);
  }
  return section;
}

nlohmann::json dictionary_to_json(const DictLanguage& language) {
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [section_name, section] : language) document[section_name] = section_to_json(section);
  return document;
}

DictLanguage dictionary_from_json(const nlohmann::json& document) {
  DictLanguage language;
  for (const auto& [section_name, section] : document.items()) language[section_name] = section_from_json(section);
  return language;
}

}  // namespace zuna::core
