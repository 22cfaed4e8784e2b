#pragma once

#include <curl/curl.h>

#include <memory>

namespace zuna::runtime {

// Cleans up with the function of the loaded libcurl.
struct CurlEasyCleanup {
  void (*cleanup)(CURL*) = nullptr;
  void operator()(CURL* handle) const { cleanup(handle); }
};
using CurlPtr = std::unique_ptr<CURL, CurlEasyCleanup>;

}  // namespace zuna::runtime
