#pragma once

#include <curl/curl.h>

#include <memory>

namespace zuna::runtime {

struct CurlEasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlPtr = std::unique_ptr<CURL, CurlEasyCleanup>;

}  // namespace zuna::runtime
