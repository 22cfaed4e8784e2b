#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace zuna::core {

// Hashes any string by its characters, so that a map or set keyed by std::string is searched with
// a std::string_view without building a string (with std::equal_to<> as its comparison).
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}  // namespace zuna::core
