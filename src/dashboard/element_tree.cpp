/*
 * Pairs a JSON layout with a map from element id to the JSON pointer of that element, so reads and
 * writes go straight to a node instead of searching the tree. One recursive walk fills the map,
 * and it is filled anew whenever a children property is set, because pointers below that element
 * may then lead elsewhere. Elements without a string id are walked through but cannot be
 * addressed.
 */
#include "dashboard/element_tree.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace zuna::dashboard {

namespace {

// Kinds the page runtime draws without their children.
bool draws_children(const Json& element) {
  static constexpr std::array<std::string_view, 7> CHILDLESS = {"Tabs",     "Img",      "Interval", "Dropdown",
                                                                "Checklist", "DatePickerRange", "Graph"};
  const auto type = element.value("type", std::string());
  return std::find(CHILDLESS.begin(), CHILDLESS.end(), type) == CHILDLESS.end();
}

bool is_element(const Json& value) {
  return value.is_object() && value.contains("type") && value["type"].is_string();
}

std::string id_of(const Json& element) {
  const auto props = element.find("props");
  if (props == element.end() || !props->is_object()) return {};
  const auto id = props->find("id");
  return id != props->end() && id->is_string() ? id->get<std::string>() : std::string();
}

}  // namespace

ElementTree::ElementTree(Json layout) : layout_(std::move(layout)) { index(); }

void ElementTree::index() {
  paths_.clear();
  index_children(layout_, Json::json_pointer());
}

void ElementTree::index_children(const Json& children, const Json::json_pointer& at) {
  if (children.is_array()) {
    // A list adds its index to the path, a lone element adds nothing: the second of several
    // children of the root is at /props/children/1, a single one at /props/children.
    for (std::size_t i = 0; i < children.size(); ++i) index_children(children[i], at / i);
    return;
  }
  if (!is_element(children)) return;
  const auto id = id_of(children);
  if (!id.empty()) paths_[id] = at;  // the last of two equal ids wins, as in the browser
  const auto props = children.find("props");
  if (props != children.end() && props->is_object() && props->contains("children") && draws_children(children))
    index_children((*props)["children"], at / "props" / "children");
}

Json ElementTree::property(const std::string& id, const std::string& property) const {
  const auto found = paths_.find(id);
  if (found == paths_.end()) return nullptr;
  // An id is read from props, so an indexed element has a props object and at() finds it.
  const auto& props = layout_.at(found->second).at("props");
  const auto value = props.find(property);
  return value == props.end() ? Json(nullptr) : *value;
}

bool ElementTree::contains(const std::string& host, const std::string& inner) const {
  const auto host_path = paths_.find(host);
  const auto inner_path = paths_.find(inner);
  if (host_path == paths_.end() || inner_path == paths_.end() || host == inner) return false;
  // The closing slash keeps siblings apart: /props/children/1 is a text prefix of
  // /props/children/10, /props/children/1/ is not.
  const auto prefix = host_path->second.to_string() + "/";
  return inner_path->second.to_string().starts_with(prefix);
}

ElementTree::Change ElementTree::set_property(const std::string& id, const std::string& property, const Json& value) {
  const auto found = paths_.find(id);
  if (found == paths_.end()) return {};
  auto& props = layout_.at(found->second).at("props");
  Change change;
  // Presence is tested first, since operator[] on a missing key would insert a null, and setting
  // null would then look like no change.
  change.changed = !props.contains(property) || props[property] != value;
  props[property] = value;
  if (property != "children") return change;
  index();
  // Every indexed id now below the element is reported, also one the old children already had.
  for (const auto& [known, path] : paths_)
    if (contains(id, known)) change.created.push_back(known);
  return change;
}

}  // namespace zuna::dashboard
