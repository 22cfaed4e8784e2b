#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace zuna::runtime {

// A download that did not bring a whole answer with status 200, in one line for the user.
class DownloadError : public Error {
 public:
  using Error::Error;
};

struct HttpsOptions {
  std::string user_agent;
  std::optional<std::filesystem::path> ca_file;  // trusted instead of the system's authorities
  long connect_timeout_seconds = 15;
  long timeout_seconds = 120;
  std::size_t max_answer_bytes = 16 * 1024 * 1024;
};

// GET requests over HTTPS only: certificate and host name checked, no redirects, each answer
// limited in time and size (a larger one is cut off while it arrives).
class HttpsClient {
 public:
  explicit HttpsClient(HttpsOptions options) : options_(std::move(options)) {}

  // The body of a 200 answer. Throws DownloadError for anything else.
  std::string get(const std::string& url) const;

 private:
  HttpsOptions options_;
};

}  // namespace zuna::runtime
