#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "dashboard/page.hpp"
#include "dashboard/request_gate.hpp"
#include "dashboard/static_files.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zuna::dashboard {

// Serves one Page over HTTP on the loopback interface only: the HTML shell, the page's
// description, its handlers and the static files of the assets folder. Requests that do not
// name a loopback host are refused, so a web site cannot reach the page through DNS rebinding.
// Every request passes a RequestGate first, so slow or broken clients cannot keep it busy.
// bind() throws std::runtime_error when the port cannot be bound.
class DashServer {
 public:
  DashServer(const Page& page, std::filesystem::path assets_folder);
  ~DashServer();
  DashServer(const DashServer&) = delete;
  DashServer& operator=(const DashServer&) = delete;

  // 127.0.0.1 only; port 0 takes any free port.
  void bind(int port);
  int port() const { return port_; }
  // Serves until stop(); returns then.
  void listen();
  // Safe from any thread, also before listen().
  void stop();

 private:
  void register_routes();
  void serve_shell(httplib::Response& res) const;
  void serve_page(httplib::Response& res) const;
  void serve_handler(const httplib::Request& req, httplib::Response& res) const;
  void close_page(const httplib::Request& req, httplib::Response& res) const;
  // Answers and returns true for a call that did not come from the dashboard's own page as JSON.
  bool refuse_foreign_call(const httplib::Request& req, httplib::Response& res) const;
  void serve_asset(const httplib::Request& req, httplib::Response& res) const;
  std::string html_shell(const Json& settled_page) const;
  std::string asset_url(const std::string& relative) const;

  const Page& page_;
  StaticFiles static_files_;
  std::set<std::string, std::less<>> handler_names_;
  RequestGate gate_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
};

}  // namespace zuna::dashboard
