/*
 * Loads libcurl at run time and fills the function pointers through which a download calls it. The
 * constructor either resolves all six functions or throws, so a constructed object has no null
 * pointer among them.
 */
#include "runtime/curl_library.hpp"

#include <dlfcn.h>

#include <string>

#include "runtime/https_client.hpp"

namespace zuna::runtime {

namespace {
constexpr const char* LIBRARY = "libcurl.so.4";
}

CurlLibrary::CurlLibrary() {
  // Kept loaded once loaded: libcurl's TLS library registers clean-ups that must outlive it.
  handle_ = ::dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    const char* reason = ::dlerror();
    throw DownloadError(std::string("cannot start a download: ") + (reason ? reason : LIBRARY) +
                        "; install the package libcurl4");
  }
  // The destructor does not run for an object whose constructor throws, so the handle is released
  // here before the error goes on.
  try {
    resolve(easy_init, "curl_easy_init");
    resolve(easy_setopt, "curl_easy_setopt");
    resolve(easy_perform, "curl_easy_perform");
    resolve(easy_getinfo, "curl_easy_getinfo");
    resolve(easy_strerror, "curl_easy_strerror");
    resolve(easy_cleanup, "curl_easy_cleanup");
  } catch (...) {
    ::dlclose(handle_);
    throw;
  }
}

// Gives back the handle only: RTLD_NODELETE keeps the library's code in memory.
CurlLibrary::~CurlLibrary() { ::dlclose(handle_); }

// The pointer type comes from the member passed in and dlsym knows no types, so a member's
// signature must match the named function exactly.
template <typename Function>
void CurlLibrary::resolve(Function& function, const char* name) {
  void* symbol = ::dlsym(handle_, name);
  if (symbol == nullptr)
    throw DownloadError(std::string("cannot start a download: ") + LIBRARY + " has no " + name +
                        "; install the package libcurl4");
  function = reinterpret_cast<Function>(symbol);
}

}  // namespace zuna::runtime
