#include "dashboard/dash_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace zuna::dashboard {

namespace {

constexpr const char* LOOPBACK = "127.0.0.1";
constexpr const char* JSON_TYPE = "application/json; charset=utf-8";

// httplib's own socket options add SO_REUSEPORT, which would let a second server share the
// port silently; SO_REUSEADDR alone still allows a quick restart.
void reuse_address_only(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

// httplib closes its listening socket only when it stops listening; a server that was bound
// but never listened would keep the port.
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

std::string content_type_of(const std::filesystem::path& file) {
  static const std::pair<const char*, const char*> TYPES[] = {
      {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},       {".html", "text/html; charset=utf-8"},
      {".json", JSON_TYPE},                      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},                 {".png", "image/png"},
      {".jpg", "image/jpeg"},                    {".ico", "image/x-icon"},
      {".woff", "font/woff"},                    {".woff2", "font/woff2"},
      {".map", JSON_TYPE}};
  const auto extension = lower(file.extension().string());
  for (const auto& [ext, type] : TYPES)
    if (extension == ext) return type;
  return "application/octet-stream";
}

bool is_inside(const std::filesystem::path& folder, const std::filesystem::path& file) {
  const auto [folder_end, file_it] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return folder_end == folder.end() && file_it != file.end();
}

// Only plain relative paths below the folder; symbolic links may not lead out of it.
std::optional<std::filesystem::path> resolve_asset(const std::filesystem::path& folder,
                                                   const std::string& relative) {
  if (relative.empty() || relative.find('\\') != std::string::npos ||
      relative.find('\0') != std::string::npos)
    return std::nullopt;
  const std::filesystem::path rel(relative);
  if (rel.has_root_path()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  std::error_code ec;
  const auto base = std::filesystem::canonical(folder, ec);
  if (ec) return std::nullopt;
  const auto file = std::filesystem::canonical(base / rel, ec);
  if (ec || !is_inside(base, file) || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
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
      assets_folder_(std::move(assets_folder)),
      handler_names_(handler_names_of(page)),
      server_(std::make_unique<LoopbackServer>()) {
  server_->set_socket_options(reuse_address_only);
  // A short keep-alive lets stop() return soon although a browser keeps its connection open.
  server_->set_keep_alive_timeout(1);
  // Headers and body leave in separate writes; with Nagle's algorithm the body would wait for
  // the browser's delayed acknowledgement, some 40 ms per answer.
  server_->set_tcp_nodelay(true);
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
    reply_error(res, 500, what);
  });
  server_->Get("/", [this](const httplib::Request&, httplib::Response& res) { serve_shell(res); });
  server_->Get("/_page", [this](const httplib::Request&, httplib::Response& res) { serve_page(res); });
  server_->Post("/_handler/([^/]+)",
                [this](const httplib::Request& req, httplib::Response& res) { serve_handler(req, res); });
  server_->Get("/assets/(.+)", [this](const httplib::Request& req, httplib::Response& res) { serve_asset(req, res); });
}

void DashServer::bind(int port) {
  const bool bound = port == 0 ? (port = server_->bind_to_any_port(LOOPBACK)) > 0
                               : server_->bind_to_port(LOOPBACK, port);
  if (!bound) throw std::runtime_error("dashboard: cannot listen on port " + std::to_string(port) + " of 127.0.0.1");
  port_ = port;
}

void DashServer::listen() {
  {
    const std::lock_guard lock(state_mutex_);
    if (stop_requested_) return;
    listening_ = true;
  }
  server_->listen_after_bind();
  const std::lock_guard lock(state_mutex_);
  listening_ = false;
}

void DashServer::stop() {
  std::unique_lock lock(state_mutex_);
  stop_requested_ = true;
  // httplib ignores stop() until its loop runs; listen() may be just before it.
  while (listening_ && !server_->is_running()) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.lock();
  }
  lock.unlock();
  server_->stop();
}

void DashServer::serve_shell(httplib::Response& res) const {
  res.set_header("Cache-Control", "no-store");
  res.set_content(html_shell(), "text/html; charset=utf-8");
}

std::string DashServer::html_shell() const {
  std::string html =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      html_escape(page_.title()) + "</title>\n";
  std::vector<std::string> sheets{"vendor/flatpickr.min.css"};
  for (auto& name : style_sheets_in(assets_folder_)) sheets.push_back(std::move(name));
  for (const auto& sheet : sheets) html += "<link rel=\"stylesheet\" href=\"/assets/" + html_escape(sheet) + "\">\n";
  for (const char* script : {"vendor/plotly.min.js", "vendor/flatpickr.min.js", "zuna_page.js"})
    html += std::string("<script src=\"/assets/") + script + "\" defer></script>\n";
  html += "</head>\n<body>\n<div id=\"zuna-root\"></div>\n</body>\n</html>\n";
  return html;
}

void DashServer::serve_page(httplib::Response& res) const { reply_json(res, 200, page_.describe()); }

void DashServer::serve_handler(const httplib::Request& req, httplib::Response& res) const {
  const std::string name = req.matches[1];
  if (!handler_names_.contains(name)) return reply_error(res, 404, "unknown handler " + name);
  const auto body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("inputs") || !body["inputs"].is_array())
    return reply_error(res, 400, name + ": the request body must be {\"inputs\": [...]}");
  try {
    const auto outputs = page_.run(name, body["inputs"].get<std::vector<Json>>());
    reply_json(res, 200, Json{{"outputs", outputs}});
  } catch (const HandlerFailed& e) {
    std::cerr << "dashboard: " << e.what() << '\n';
    reply_error(res, 500, e.what());
  }
}

void DashServer::serve_asset(const httplib::Request& req, httplib::Response& res) const {
  const auto file = resolve_asset(assets_folder_, req.matches[1]);
  if (!file) {
    res.status = 404;
    return;
  }
  auto content = read_file(*file);
  if (!content) {
    res.status = 404;
    return;
  }
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(std::move(*content), content_type_of(*file));
}

}  // namespace zuna::dashboard
