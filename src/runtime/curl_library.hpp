#pragma once

#include <curl/curl.h>

namespace zuna::runtime {

// libcurl, loaded when a download starts. Linked into the programs, it and the two dozen
// libraries it needs cost every command about 20 ms before it could begin, for a download only
// the account-type update makes.
class CurlLibrary {
 public:
  // Throws DownloadError when libcurl is not installed.
  CurlLibrary();
  ~CurlLibrary();
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;

  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;

 private:
  template <typename Function>
  void resolve(Function& function, const char* name);

  void* handle_ = nullptr;
};

}  // namespace zuna::runtime
