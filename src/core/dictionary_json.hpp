#pragma once

#include <nlohmann/json.hpp>

#include "core/language_dictionary.hpp"

namespace zuna::core {

// A language of the dictionary as the data worker receives it: sections of keys whose entries
// are lists of texts and lists of texts.
nlohmann::json dictionary_to_json(const DictLanguage& language);
// One section, as the dashboard worker receives its texts.
nlohmann::json section_to_json(const DictSection& section);
// Throws nlohmann::json::exception for a document of another shape.
DictLanguage dictionary_from_json(const nlohmann::json& document);
DictSection section_from_json(const nlohmann::json& document);

}  // namespace zuna::core
