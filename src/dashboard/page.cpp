/*
 * Keeps handlers by name and in order of registration, runs single calls, and works out on the
 * server what a freshly loaded page would show. For that, describe_settled() puts a copy of the
 * layout into an ElementTree and settle() loops over it: next_ready() picks a pending handler,
 * run() calls it, apply_outputs() writes the results and fire() marks the handlers that depend on
 * them. Settling leaves the Page itself unchanged. Pending handlers are indexes into order_, so
 * the set yields them in registration order.
 */
#include "dashboard/page.hpp"

#include <algorithm>
#include <iostream>
#include <utility>

#include "dashboard/element_tree.hpp"

namespace zuna::dashboard {

namespace {

// As in the browser: a handler whose outputs keep firing its own inputs stops after this many runs.
constexpr int MAX_RUNS_PER_HANDLER = 25;

// Also true for a handler without inputs, which therefore runs once when a page settles; fire()
// cannot mark it again.
bool inputs_on_page(const Handler& handler, const ElementTree& tree) {
  return std::all_of(handler.inputs.begin(), handler.inputs.end(), [&](const PropertyRef& in) { return tree.has(in.id); });
}

Json describe_refs(const std::vector<PropertyRef>& refs) {
  Json list = Json::array();
  for (const auto& ref : refs) list.push_back(Json::array({ref.id, ref.property}));
  return list;
}

}  // namespace

Page::Page(std::string title, Json layout) : title_(std::move(title)), layout_(std::move(layout)) {}

void Page::add_handler(Handler handler) {
  // A copy, because order_ needs the name after the handler has been moved into the map.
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

Json Page::describe_settled(const std::string& page_id) const {
  auto description = describe();
  ElementTree tree(std::move(description["layout"]));
  settle(tree, page_id);
  description["layout"] = tree.layout();
  description["page_id"] = page_id;
  description["settled"] = true;
  return description;
}

// Runs the handlers in the order the browser's page runtime would, one after the other.
void Page::settle(ElementTree& tree, const std::string& page_id) const {
  // Starts with the handlers whose inputs are all in the layout; others join through fire() once
  // an output brings their elements.
  std::set<std::size_t> pending;
  for (std::size_t i = 0; i < order_.size(); ++i)
    if (inputs_on_page(handlers_.at(order_[i]), tree)) pending.insert(i);
  std::vector<int> runs(order_.size(), 0);
  while (const auto next = next_ready(pending, tree)) {
    // Taken out before it runs, so that its own outputs can mark it again.
    pending.erase(*next);
    // The 26th turn takes the handler out of the set without running it, so it fires nothing more
    // and a cycle comes to an end.
    if (++runs[*next] > MAX_RUNS_PER_HANDLER) continue;
    const auto& handler = handlers_.at(order_[*next]);
    std::vector<Json> inputs;
    for (const auto& in : handler.inputs) inputs.push_back(tree.property(in.id, in.property));
    try {
      apply_outputs(handler, run(handler.name, inputs, page_id), tree, pending);
    } catch (const HandlerFailed& e) {
      // The page shows that output as it was, as when the browser's call fails.
      std::cerr << "dashboard: " << e.what() << '\n';
    }
  }
}

std::optional<std::size_t> Page::next_ready(std::set<std::size_t>& pending, const ElementTree& tree) const {
  for (auto it = pending.begin(); it != pending.end();) {
    const auto state = readiness(*it, pending, tree);
    if (state == Readiness::Ready) return *it;
    // Dropping a handler during the scan matters to those after it: they no longer wait for its
    // outputs.
    it = state == Readiness::Drop ? pending.erase(it) : std::next(it);
  }
  // Handlers waiting for each other: the first whose inputs are all there goes ahead.
  for (const auto index : pending)
    if (inputs_on_page(handlers_.at(order_[index]), tree)) return index;
  // Whatever is still pending lacks an input element, and no handler able to run is left to create
  // it, so settling ends.
  return std::nullopt;
}

// A handler waits while another one still to run replaces or may create one of its input elements;
// it is dropped when its inputs cannot appear any more.
Page::Readiness Page::readiness(std::size_t index, const std::set<std::size_t>& pending, const ElementTree& tree) const {
  // Only outputs to the children of an element on the page count, as these are the writes that
  // bring or replace elements.
  std::vector<std::string> replaced_hosts;
  for (const auto other : pending) {
    if (other == index) continue;
    for (const auto& out : handlers_.at(order_[other]).outputs)
      if (out.property == "children" && tree.has(out.id)) replaced_hosts.push_back(out.id);
  }
  for (const auto& in : handlers_.at(order_[index]).inputs) {
    // Which ids new children will bring is unknown beforehand, so while any such host remains the
    // missing element may still appear.
    if (!tree.has(in.id)) return replaced_hosts.empty() ? Readiness::Drop : Readiness::Wait;
    // If A writes the children of "panel" and B reads an element inside "panel", B waits for A and
    // so reads the new element, not the one about to be replaced.
    for (const auto& host : replaced_hosts)
      if (tree.contains(host, in.id)) return Readiness::Wait;
  }
  return Readiness::Ready;
}

void Page::apply_outputs(const Handler& handler, const std::vector<Json>& outputs, ElementTree& tree,
                         std::set<std::size_t>& pending) const {
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const auto& out = handler.outputs[k];
    // The element may be gone because an earlier output of this same loop replaced the children
    // that held it.
    if (!tree.has(out.id)) continue;
    const auto change = tree.set_property(out.id, out.property, outputs[k]);
    // New children fire even when equal to the old ones, and each element below them fires
    // handlers on any of its properties. Other properties fire only on a real change, which lets
    // chains of handlers come to rest.
    if (out.property == "children") {
      fire(out.id, &out.property, pending);
      for (const auto& id : change.created) fire(id, nullptr, pending);
    } else if (change.changed) {
      fire(out.id, &out.property, pending);
    }
  }
}

// Marks the handlers with that input (any property of the element when none is named) to run.
void Page::fire(const std::string& id, const std::string* property, std::set<std::size_t>& pending) const {
  // Since `pending` is a set, a handler marked through several of its inputs still runs once.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const auto& inputs = handlers_.at(order_[i]).inputs;
    if (std::any_of(inputs.begin(), inputs.end(),
                    [&](const PropertyRef& in) { return in.id == id && (!property || in.property == *property); }))
      pending.insert(i);
  }
}

std::vector<Json> Page::run(const std::string& name, const std::vector<Json>& inputs,
                            const std::string& page_id) const {
  const auto found = handlers_.find(name);
  if (found == handlers_.end()) throw HandlerFailed("unknown handler " + name);
  const auto& handler = found->second;
  // Checked before the call, so a handler can index its inputs by position.
  if (inputs.size() != handler.inputs.size()) throw HandlerFailed(name + ": wrong number of inputs");
  std::vector<Json> outputs;
  try {
    outputs = handler.run_in_page ? handler.run_in_page(page_id, inputs) : handler.run(inputs);
  } catch (const std::exception& e) {
    // Turns a handler's std::exception into the one type settle() catches, with the handler's name
    // in front.
    throw HandlerFailed(name + ": " + e.what());
  }
  // apply_outputs() indexes handler.outputs by the position of each value and relies on the counts
  // being equal.
  if (outputs.size() != handler.outputs.size()) throw HandlerFailed(name + ": wrong number of outputs");
  return outputs;
}

// Holds a single callback; setting another replaces it, and without one close_page() does nothing.
void Page::on_page_closed(std::function<void(const std::string& page_id)> callback) {
  page_closed_ = std::move(callback);
}

void Page::close_page(const std::string& page_id) const {
  if (page_closed_) page_closed_(page_id);
}


}  // namespace zuna::dashboard
