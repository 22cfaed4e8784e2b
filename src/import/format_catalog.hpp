#pragma once

#include <string>
#include <vector>

#include "import/recognizer_set.hpp"

namespace zuna::importer {

// A layout a recognizer reads: the recognizer's name and its variant's name.
struct LayoutName {
  std::string recognizer;
  std::string variant;
  bool operator==(const LayoutName&) const = default;
};

// An account type a set can import, with its full name and the layouts it comes from.
struct SupportedAccountType {
  std::string account_type;
  std::string full_name;
  std::vector<LayoutName> layouts;
};

// Every account type of the set that some layout leads to, in the order of the full-name
// table; a type whose bank is told apart from a shared layout lists that layout too.
std::vector<SupportedAccountType> supported_account_types(const RecognizerSet& set);

}  // namespace zuna::importer
