/*
 * Fetches one address with libcurl and returns the body, or throws a DownloadError worded for the
 * user. get() creates a handle for each call, set_options() prepares it, and libcurl then hands
 * the answer piece by piece to receive(), which collects it in a Receiver. Failures of the
 * transfer go through report(), which picks the text by curl code; a status other than 200 is
 * refused in get() itself.
 */
#include "runtime/https_client.hpp"

#include <array>

#include "runtime/curl_handles.hpp"
#include "runtime/curl_library.hpp"

namespace zuna::runtime {
namespace {

struct Receiver {
  std::string body;
  std::size_t limit = 0;
  bool too_large = false;
};

// Called by libcurl: no exception may leave it, so a failed append ends the transfer instead.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  // libcurl passes back the pointer set as CURLOPT_WRITEDATA, which is the Receiver on the stack
  // of get().
  auto& receiver = *static_cast<Receiver*>(user);
  const std::size_t length = size * count;
  // A piece that would pass the limit is refused whole. With a limit of 1000 bytes and 900
  // collected, 100 more are taken but 101 end the transfer.
  if (receiver.body.size() + length > receiver.limit) {
    receiver.too_large = true;
    // Returning less than was delivered makes libcurl stop with a write error; too_large tells
    // get() the real cause.
    return 0;
  }
  try {
    receiver.body.append(data, length);
  } catch (...) {
    return 0;
  }
  return length;
}

// Each line break becomes one blank, so the message stays on one line, and blanks at the end are
// dropped.
std::string one_line(std::string text) {
  for (auto& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

[[noreturn]] void report(const CurlLibrary& curl, CURLcode code, const std::string& detail, const std::string& url,
                         const HttpsOptions& options) {
  const std::string reason = one_line(detail.empty() ? curl.easy_strerror(code) : detail);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      throw DownloadError("no connection to the update server (" + reason + "); check the internet connection");
    case CURLE_OPERATION_TIMEDOUT:
      throw DownloadError("the update server did not answer in time (" + reason + "); try again later");
    case CURLE_FILESIZE_EXCEEDED:
      throw DownloadError("the answer for " + url + " is larger than " + std::to_string(options.max_answer_bytes) +
                          " bytes; it was not taken");
    case CURLE_PARTIAL_FILE:
      throw DownloadError("the answer for " + url + " was cut off (" + reason + "); try again later");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
      throw DownloadError("no trusted HTTPS connection to the update server (" + reason +
                          "); check the server address and its certificate");
    case CURLE_UNSUPPORTED_PROTOCOL:
      throw DownloadError("only https:// addresses are used for updates, not " + url);
    default:
      throw DownloadError("the download of " + url + " failed (" + reason + "); try again later");
  }
}

void set_options(const CurlLibrary& library, CURL* curl, const std::string& url, const HttpsOptions& options,
                 Receiver& receiver, char* error_text) {
  // easy_setopt is variadic and converts nothing, so numbers must be passed as long or curl_off_t,
  // exactly as the option expects.
  const auto setopt = library.easy_setopt;
  setopt(curl, CURLOPT_URL, url.c_str());
  setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // A redirect therefore comes back as its own 3xx status and fails the check for 200.
  setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.ca_file) setopt(curl, CURLOPT_CAINFO, options.ca_file->c_str());
  setopt(curl, CURLOPT_USERAGENT, options.user_agent.c_str());
  setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_seconds);
  setopt(curl, CURLOPT_TIMEOUT, options.timeout_seconds);
  // This stops an answer whose announced size is too large; receive() counts the bytes when no
  // size was announced.
  setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_answer_bytes));
  // Signals for timeouts would reach the whole program.
  setopt(curl, CURLOPT_NOSIGNAL, 1L);
  setopt(curl, CURLOPT_WRITEFUNCTION, receive);
  setopt(curl, CURLOPT_WRITEDATA, &receiver);
  setopt(curl, CURLOPT_ERRORBUFFER, error_text);
}

}  // namespace

std::string HttpsClient::get(const std::string& url) const {
  const CurlLibrary library;
  // Declared after the library, the handle is cleaned up first, while the library object still
  // exists.
  CurlPtr curl(library.easy_init(), CurlEasyCleanup{library.easy_cleanup});
  if (!curl) throw DownloadError("cannot start a download (libcurl could not be initialised)");
  Receiver receiver;
  receiver.limit = options_.max_answer_bytes;
  // Filled with zeros, so an empty text means that libcurl gave no detail and report() falls back
  // to easy_strerror.
  std::array<char, CURL_ERROR_SIZE> error_text{};
  set_options(library, curl.get(), url, options_, receiver, error_text.data());

  const CURLcode code = library.easy_perform(curl.get());
  if (receiver.too_large) report(library, CURLE_FILESIZE_EXCEEDED, "", url, options_);
  if (code != CURLE_OK) report(library, code, error_text.data(), url, options_);
  long status = 0;
  library.easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status != 200)
    throw DownloadError("the update server answered status " + std::to_string(status) + " for " + url);
  // A member of a local object is not moved implicitly on return, so the move saves a copy of the
  // body.
  return std::move(receiver.body);
}

}  // namespace zuna::runtime
