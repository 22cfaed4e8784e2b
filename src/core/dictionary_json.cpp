#include "core/dictionary_json.hpp"

namespace zuna::core {

nlohmann::json dictionary_to_json(const DictLanguage& language) {
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [section_name, section] : language) {
    auto& out = document[section_name] = nlohmann::json::object();
    for (const auto& [key, entry] : section) {
      auto elements = nlohmann::json::array();
      for (const auto& element : entry) std::visit([&](const auto& value) { elements.push_back(value); }, element);
      out[key] = std::move(elements);
    }
  }
  return document;
}

DictLanguage dictionary_from_json(const nlohmann::json& document) {
  DictLanguage language;
  for (const auto& [section_name, section] : document.items()) {
    auto& out = language[section_name];
    for (const auto& [key, elements] : section.items()) {
      DictEntry entry;
      for (const auto& element : elements) {
        if (element.is_array()) {
          entry.emplace_back(element.get<std::vector<std::string>>());
        } else {
          entry.emplace_back(element.get<std::string>());
        }
      }
      out[key] = std::move(entry);
    }
  }
  return language;
}

}  // namespace zuna::core
