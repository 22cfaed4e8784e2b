#include "dashboard/page.hpp"

#include <utility>

namespace zuna::dashboard {

namespace {

Json describe_refs(const std::vector<PropertyRef>& refs) {
  Json list = Json::array();
  for (const auto& ref : refs) list.push_back(Json::array({ref.id, ref.property}));
  return list;
}

}  // namespace

Page::Page(std::string title, Json layout) : title_(std::move(title)), layout_(std::move(layout)) {}

void Page::add_handler(Handler handler) {
  const auto name = handler.name;
  if (handlers_.contains(name)) throw std::logic_error("handler registered twice: " + name);
  handlers_.emplace(name, std::move(handler));
  order_.push_back(name);
}

Json Page::describe() const {
  Json handlers = Json::array();
  for (const auto& name : order_) {
    const auto& handler = handlers_.at(name);
    handlers.push_back({{"name", name},
                        {"inputs", describe_refs(handler.inputs)},
                        {"outputs", describe_refs(handler.outputs)}});
  }
  Json description = {{"title", title_}, {"layout", layout_}, {"handlers", std::move(handlers)}};
  if (!locale_.is_null()) description["locale"] = locale_;
  return description;
}

std::vector<Json> Page::run(const std::string& name, const std::vector<Json>& inputs,
                            const std::string& page_id) const {
  const auto found = handlers_.find(name);
  if (found == handlers_.end()) throw HandlerFailed("unknown handler " + name);
  const auto& handler = found->second;
  if (inputs.size() != handler.inputs.size()) throw HandlerFailed(name + ": wrong number of inputs");
  std::vector<Json> outputs;
  try {
    outputs = handler.run_in_page ? handler.run_in_page(page_id, inputs) : handler.run(inputs);
  } catch (const std::exception& e) {
    throw HandlerFailed(name + ": " + e.what());
  }
  if (outputs.size() != handler.outputs.size()) throw HandlerFailed(name + ": wrong number of outputs");
  return outputs;
}

void Page::on_page_closed(std::function<void(const std::string& page_id)> callback) {
  page_closed_ = std::move(callback);
}

void Page::close_page(const std::string& page_id) const {
  if (page_closed_) page_closed_(page_id);
}


}  // namespace zuna::dashboard
