#include "dashboard/dash_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <iostream>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "dashboard/request_head.hpp"

namespace zuna::dashboard {

namespace {

constexpr const char* JSON_TYPE = "application/json; charset=utf-8";

// httplib closes its listening socket only when it stops listening; a server that was bound
// but never listened would keep its socket open.
class LoopbackServer : public httplib::Server {
 public:
  ~LoopbackServer() override {
    const auto sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) ::close(sock);
  }
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool is_loopback_host(const std::string& host_header) {
  const auto host = lower(host_header);
  for (const std::string name : {"localhost", "127.0.0.1", "[::1]"}) {
    if (host == name) return true;
    if (host.size() > name.size() + 1 && host.starts_with(name) && host[name.size()] == ':' &&
        std::all_of(host.begin() + static_cast<std::ptrdiff_t>(name.size()) + 1, host.end(),
                    [](unsigned char c) { return std::isdigit(c) != 0; }))
      return true;
  }
  return false;
}

std::string html_escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// JSON inside a script element: "<" only occurs in strings, where \u003c reads the same and no
// text can close the element.
std::string script_safe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (const char c : json) {
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  return out;
}

std::string dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

void reply_json(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(dump(body), JSON_TYPE);
}

void reply_error(httplib::Response& res, int status, const std::string& text) {
  reply_json(res, status, Json{{"error", text}});
}

std::set<std::string, std::less<>> handler_names_of(const Page& page) {
  std::set<std::string, std::less<>> names;
  const auto description = page.describe();
  for (const auto& handler : description.at("handlers")) names.insert(handler.at("name").get<std::string>());
  return names;
}

// A response of known length goes out as it is: httplib would otherwise compress every text
// file again on every request, seconds of work for the plotly bundle, pointless on loopback.
void send_uncompressed(httplib::Response& res, std::shared_ptr<const std::string> body, const std::string& type) {
  const auto size = body->size();
  res.set_content_provider(size, type, [body = std::move(body)](std::size_t offset, std::size_t length,
                                                                 httplib::DataSink& sink) {
    return sink.write(body->data() + offset, length);
  });
}

// Any web page the user visits can make the browser post here; only the dashboard's own page may
// run a handler. A call without either header does not come from a web page.
bool from_own_page(const httplib::Request& req) {
  if (req.has_header("Origin"))
    return lower(req.get_header_value("Origin")) == "http://" + lower(req.get_header_value("Host"));
  if (req.has_header("Sec-Fetch-Site")) return req.get_header_value("Sec-Fetch-Site") == "same-origin";
  return true;
}

// A page of another site can send a form or plain text without asking first, but not JSON.
bool has_json_body(const httplib::Request& req) {
  const auto type = lower(req.get_header_value("Content-Type"));
  return type.rfind("application/json", 0) == 0;
}

// Unguessable, so that no page can act for another.
std::string new_page_id() {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::random_device random;
  std::string id;
  for (int i = 0; i < 32; ++i) id += DIGITS[random() % 16];
  return id;
}

std::vector<std::string> style_sheets_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".css") names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

DashServer::DashServer(const Page& page, std::filesystem::path assets_folder)
    : page_(page),
      static_files_(std::move(assets_folder)),
      handler_names_(handler_names_of(page)),
      server_(std::make_unique<LoopbackServer>()) {
  // Only the request gate talks to httplib, over a Unix socket in a folder of this user's own.
  server_->set_address_family(AF_UNIX);
  server_->set_payload_max_length(RequestHead::MAX_BODY_BYTES);
  register_routes();
}

DashServer::~DashServer() = default;

void DashServer::register_routes() {
  server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Host") && is_loopback_host(req.get_header_value("Host")))
      return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content("Forbidden: the dashboard answers only to localhost.\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  server_->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown error";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::cerr << "dashboard: " << req.method << ' ' << req.path << " failed: " << what << '\n';
    reply_error(res, 500, "internal error: the dashboard's standard error names it");
  });
  server_->Get("/", [this](const httplib::Request&, httplib::Response& res) { serve_shell(res); });
  server_->Get("/_page", [this](const httplib::Request&, httplib::Response& res) { serve_page(res); });
  server_->Post("/_page/close", [this](const httplib::Request& req, httplib::Response& res) { close_page(req, res); });
  server_->Post("/_handler/([^/]+)",
                [this](const httplib::Request& req, httplib::Response& res) { serve_handler(req, res); });
  server_->Get("/assets/(.+)", [this](const httplib::Request& req, httplib::Response& res) { serve_asset(req, res); });
}

void DashServer::bind(int port) {
  gate_.bind(port);
  port_ = gate_.port();
  // httplib asks for a port even for a Unix socket and ignores it.
  if (!server_->bind_to_port(gate_.server_socket().string(), 80))
    throw std::runtime_error("dashboard: cannot listen on " + gate_.server_socket().string());
}

void DashServer::listen() {
  std::atomic<bool> server_ended = false;
  std::thread server([this, &server_ended] {
    server_->listen_after_bind();
    server_ended = true;
  });
  gate_.serve();
  // httplib ignores stop() until its loop runs.
  while (!server_ended && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
  server.join();
}

void DashServer::stop() { gate_.stop(); }

void DashServer::serve_shell(httplib::Response& res) const {
  res.set_header("Cache-Control", "no-store");
  send_uncompressed(res, std::make_shared<const std::string>(html_shell(page_.describe_settled(new_page_id()))),
                    "text/html; charset=utf-8");
}

// The page travels with its HTML, drawn as it is after its first handlers: the browser shows it
// without asking the server again.
std::string DashServer::html_shell(const Json& settled_page) const {
  std::string html =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      html_escape(page_.title()) + "</title>\n";
  std::vector<std::string> sheets{"vendor/flatpickr.min.css"};
  for (auto& name : style_sheets_in(static_files_.folder())) sheets.push_back(std::move(name));
  for (const auto& sheet : sheets)
    html += "<link rel=\"stylesheet\" href=\"" + html_escape(asset_url(sheet)) + "\">\n";
  // de.js: flatpickr's German calendar texts.
  for (const char* script : {"vendor/plotly-basic.min.js", "vendor/flatpickr.min.js", "vendor/de.js", "zuna_page.js"})
    html += "<script src=\"" + html_escape(asset_url(script)) + "\" defer></script>\n";
  html += "<script type=\"application/json\" id=\"zuna-page\">" + script_safe(dump(settled_page)) + "</script>\n";
  html += "</head>\n<body>\n<div id=\"zuna-root\"></div>\n</body>\n</html>\n";
  return html;
}

// Every page gets an id of its own, under which the server keeps that page's state.
void DashServer::serve_page(httplib::Response& res) const {
  auto description = page_.describe();
  description["page_id"] = new_page_id();
  reply_json(res, 200, description);
}

bool DashServer::refuse_foreign_call(const httplib::Request& req, httplib::Response& res) const {
  if (!from_own_page(req)) {
    reply_error(res, 403, "handlers answer only to the dashboard's own page");
    return true;
  }
  if (!has_json_body(req)) {
    reply_error(res, 415, "a handler takes a JSON body (application/json)");
    return true;
  }
  return false;
}

void DashServer::close_page(const httplib::Request& req, httplib::Response& res) const {
  if (refuse_foreign_call(req, res)) return;
  const auto body = Json::parse(req.body, nullptr, false);
  if (body.is_object() && body.contains("page_id") && body["page_id"].is_string())
    page_.close_page(body["page_id"].get<std::string>());
  res.status = 204;
}

void DashServer::serve_handler(const httplib::Request& req, httplib::Response& res) const {
  if (refuse_foreign_call(req, res)) return;
  const std::string name = req.matches[1];
  if (!handler_names_.contains(name)) return reply_error(res, 404, "unknown handler " + name);
  const auto body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("inputs") || !body["inputs"].is_array() ||
      (body.contains("page_id") && !body["page_id"].is_string()))
    return reply_error(res, 400, name + ": the request body must be {\"inputs\": [...]}");
  // Callers other than a page (scripts, benchmarks) share the state kept without a page id.
  const auto page_id = body.value("page_id", std::string());
  try {
    const auto outputs = page_.run(name, body["inputs"].get<std::vector<Json>>(), page_id);
    reply_json(res, 200, Json{{"outputs", outputs}});
  } catch (const HandlerFailed& e) {
    // The reason may name files or data; the page learns only that the handler failed.
    std::cerr << "dashboard: " << e.what() << '\n';
    reply_error(res, 500, name + " failed: the dashboard's standard error tells why");
  }
}

// A versioned address names one content for ever, so the browser keeps it without asking
// again; a plain address is checked against its ETag.
std::string DashServer::asset_url(const std::string& relative) const {
  const auto file = static_files_.get(relative);
  return "/assets/" + relative + (file ? "?v=" + file->version : "");
}

void DashServer::serve_asset(const httplib::Request& req, httplib::Response& res) const {
  const auto file = static_files_.get(req.matches[1]);
  if (!file) {
    res.status = 404;
    return;
  }
  const auto etag = "\"" + file->version + "\"";
  res.set_header("ETag", etag);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Cache-Control", req.get_param_value("v") == file->version ? "public, max-age=31536000, immutable"
                                                                             : "no-cache");
  if (req.get_header_value("If-None-Match").find(etag) != std::string::npos) {
    res.status = 304;
    return;
  }
  send_uncompressed(res, std::shared_ptr<const std::string>(file, &file->content), file->content_type);
}

}  // namespace zuna::dashboard
