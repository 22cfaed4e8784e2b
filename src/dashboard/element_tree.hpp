#pragma once

#include <map>
#include <string>
#include <vector>

#include "dashboard/page_element.hpp"

namespace zuna::dashboard {

// The elements of a page layout by id, as the browser's page runtime sees them: only elements
// whose kind draws its children count as their hosts, so the Tab elements inside a Tabs are
// not elements of their own.
class ElementTree {
 public:
  explicit ElementTree(Json layout);

  const Json& layout() const { return layout_; }
  bool has(const std::string& id) const { return paths_.contains(id); }
  // Null for a property the element does not have.
  Json property(const std::string& id, const std::string& property) const;
  // Whether element `inner` lies inside element `host` (not the host itself).
  bool contains(const std::string& host, const std::string& inner) const;

  struct Change {
    bool changed = false;
    std::vector<std::string> created;  // ids of the elements new children brought
  };
  // Sets the property of an element there is; an absent element is left alone.
  Change set_property(const std::string& id, const std::string& property, const Json& value);

 private:
  void index();
  void index_children(const Json& children, const Json::json_pointer& at);

  Json layout_;
  std::map<std::string, Json::json_pointer, std::less<>> paths_;
};

}  // namespace zuna::dashboard
