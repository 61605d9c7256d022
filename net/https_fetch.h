// Fetching one small text page over HTTPS (libcurl): certificate and host
// name checked, connect and total timeouts, a cap on the body's size,
// redirects only to the same scheme, and a stop request that ends the
// transfer early. Blocking; meant for a worker thread, never the GUI thread.
// Never throws.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace net {

// True for an absolute "https://" address (scheme in any case) with a host.
bool IsHttpsUrl(std::string_view url);
// True for an absolute "http://" address whose host is 127.0.0.1, ::1 or
// localhost: the plain-text address a test's own server listens on.
bool IsLoopbackHttpUrl(std::string_view url);

// The host of an absolute address; empty when it cannot be parsed.
std::string UrlHost(std::string_view url);

struct THttpsFetchOptions {
  std::chrono::milliseconds m_ConnectTimeout{10000};
  std::chrono::milliseconds m_TotalTimeout{10000};
  // A body longer than this is dropped (the fetch fails as TooLarge).
  size_t m_nMaxBodyBytes = 64 * 1024;
  std::string m_sUserAgent = "InetURL:/1.0";
  // Which addresses may be fetched; empty means IsHttpsUrl. Tests put
  // IsLoopbackHttpUrl here to reach a server of their own. Only "https" and
  // "http" addresses are ever fetched, and redirects keep the scheme of the
  // address asked for.
  std::function<bool(std::string_view url)> m_UrlAllowed;
};

enum class TFetchStatus {
  Ok,         // a 2xx answer; the body is in m_sBody
  Refused,    // the address was not allowed; nothing was sent
  TooLarge,   // the body was longer than the cap
  Cancelled,  // a stop was requested
  Failed,     // connection, TLS, timeout or HTTP error
};

struct TFetchResult {
  TFetchStatus m_nStatus = TFetchStatus::Failed;
  std::string m_sBody;   // only with Ok
  std::string m_sError;  // what went wrong, for the log
};

// GET of `url`. The body is returned as received (bytes, no decoding).
TFetchResult FetchPage(const std::string& url, const THttpsFetchOptions& options = {}, std::stop_token stop = {});

}  // namespace net
