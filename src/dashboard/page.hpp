#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "dashboard/page_element.hpp"

namespace zuna::dashboard {

// A property of an element on the page, e.g. {"account-picker", "value"}.
struct PropertyRef {
  std::string id;
  std::string property;
};

// Gets the current values of its inputs, in the order of `inputs`, and returns one value per
// output, in the order of `outputs`. Throwing means failure: the outputs stay as they were.
using HandlerFunction = std::function<std::vector<Json>(const std::vector<Json>& inputs)>;

struct Handler {
  std::string name;
  std::vector<PropertyRef> inputs;
  std::vector<PropertyRef> outputs;
  HandlerFunction run;
};

class HandlerFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A one-page application: the element tree shown when the page loads and the handlers bound
// to element properties. The browser keeps the page's state and asks the server to run
// handlers; the server keeps no per-browser state, so several tabs may use one page.
class Page {
 public:
  Page(std::string title, Json layout);

  void add_handler(Handler handler);

  const std::string& title() const { return title_; }
  // {"title", "layout", "handlers": [{"name", "inputs": [[id, property]...], "outputs": [...]}]}
  Json describe() const;
  // Runs the named handler. Throws HandlerFailed when it is unknown, gets the wrong number of
  // inputs, fails, or returns the wrong number of outputs. Safe to call from several threads
  // when the handlers are.
  std::vector<Json> run(const std::string& name, const std::vector<Json>& inputs) const;

 private:
  std::string title_;
  Json layout_;
  std::map<std::string, Handler, std::less<>> handlers_;
  std::vector<std::string> order_;
};

}  // namespace zuna::dashboard
