#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dashboard/page_element.hpp"

namespace zuna::dashboard {

class ElementTree;

// A property of an element on the page, e.g. {"account-picker", "value"}.
struct PropertyRef {
  std::string id;
  std::string property;
};

// Gets the current values of its inputs, in the order of `inputs`, and returns one value per
// output, in the order of `outputs`. Throwing means failure: the outputs stay as they were.
using HandlerFunction = std::function<std::vector<Json>(const std::vector<Json>& inputs)>;
// As HandlerFunction, for a handler whose state belongs to the browser page that calls it.
using PageHandlerFunction =
    std::function<std::vector<Json>(const std::string& page_id, const std::vector<Json>& inputs)>;

// Exactly one of `run` and `run_in_page` is set.
struct Handler {
  std::string name;
  std::vector<PropertyRef> inputs;
  std::vector<PropertyRef> outputs;
  HandlerFunction run;
  PageHandlerFunction run_in_page = nullptr;
};

class HandlerFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A one-page application: the element tree shown when the page loads and the handlers bound
// to element properties. Every loaded page (browser tab) gets its own page id and sends it
// with each handler call, so handlers that keep state keep it per page; when a page is gone
// its state is dropped through the closed-page callback.
class Page {
 public:
  Page(std::string title, Json layout);

  void add_handler(Handler handler);

  const std::string& title() const { return title_; }
  // The language of charts and calendars: {"name": "de", "months": [12 full names],
  // "shortMonths": [12 abbreviations], "decimal", "thousands"}; without it the browser's defaults.
  void set_locale(Json locale) { locale_ = std::move(locale); }
  // {"title", "layout", "handlers": [{"name", "inputs": [[id, property]...], "outputs": [...]}]},
  // and "locale" when one is set.
  Json describe() const;
  // The description as the page shows it once every handler a freshly loaded page would run has
  // run for `page_id`, with "page_id" and "settled": true; the browser then starts no handler
  // before the user acts, and draws the page without a round trip.
  Json describe_settled(const std::string& page_id) const;
  // Runs the named handler. Throws HandlerFailed when it is unknown, gets the wrong number of
  // inputs, fails, or returns the wrong number of outputs. Safe to call from several threads
  // when the handlers are.
  std::vector<Json> run(const std::string& name, const std::vector<Json>& inputs,
                        const std::string& page_id = {}) const;

  void on_page_closed(std::function<void(const std::string& page_id)> callback);
  void close_page(const std::string& page_id) const;

 private:
  void settle(ElementTree& tree, const std::string& page_id) const;
  enum class Readiness { Ready, Wait, Drop };
  Readiness readiness(std::size_t index, const std::set<std::size_t>& pending, const ElementTree& tree) const;
  std::optional<std::size_t> next_ready(std::set<std::size_t>& pending, const ElementTree& tree) const;
  void apply_outputs(const Handler& handler, const std::vector<Json>& outputs, ElementTree& tree,
                     std::set<std::size_t>& pending) const;
  void fire(const std::string& id, const std::string* property, std::set<std::size_t>& pending) const;

  std::string title_;
  Json layout_;
  Json locale_;
  std::map<std::string, Handler, std::less<>> handlers_;
  std::vector<std::string> order_;
  std::function<void(const std::string&)> page_closed_;
};

}  // namespace zuna::dashboard
