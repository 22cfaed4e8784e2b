/*
 * Builds the JSON of one element; props that are no object become empty.
 */
#include "dashboard/page_element.hpp"

namespace zuna::dashboard {

Json element(std::string_view type, Json props) {
  if (!props.is_object()) props = Json::object();
  return Json{{"type", std::string(type)}, {"props", std::move(props)}};
}

}  // namespace zuna::dashboard
