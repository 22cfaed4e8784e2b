#pragma once

#include <string>
#include <vector>

namespace zuna::gui {

// "• " followed by the items joined with "\n• "; an empty list gives "• " alone.
inline std::string bullet_list(const std::vector<std::string>& items) {
  std::string list = "• ";
  for (std::size_t i = 0; i < items.size(); ++i) list += (i ? "\n• " : "") + items[i];
  return list;
}

}  // namespace zuna::gui
