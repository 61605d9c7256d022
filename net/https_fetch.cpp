#include "net/https_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace net {
namespace {

// libcurl's process-wide set-up, done once before the first use.
void EnsureCurlInitialized() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != prefix[i]) return false;
  return true;
}

// No blanks, control characters or DEL anywhere in an address.
bool HasOnlyVisibleAscii(std::string_view url) {
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

struct TUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// The host of an absolute address with the given scheme ("https://" or
// "http://"); empty when the address is not one.
std::string HostOf(std::string_view url, std::string_view schemePrefix) {
  if (!StartsWithNoCase(url, schemePrefix) || !HasOnlyVisibleAscii(url)) return std::string();
  // The host follows the two slashes at once ("https:///x" has none).
  if (url.size() == schemePrefix.size() || url[schemePrefix.size()] == '/') return std::string();
  EnsureCurlInitialized();
  std::unique_ptr<CURLU, TUrlDeleter> handle(curl_url());
  if (!handle) return std::string();
  const std::string text(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::string();
  char* host = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr) return std::string();
  std::string result(host);
  curl_free(host);
  return result;
}

struct TTransfer {
  std::string m_sBody;
  size_t m_nMaxBytes = 0;
  bool m_bTooLarge = false;
  std::stop_token m_Stop;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<TTransfer*>(user);
  const size_t bytes = size * count;
  if (bytes > transfer->m_nMaxBytes - transfer->m_sBody.size()) {
    transfer->m_bTooLarge = true;
    return 0;  // anything but `bytes` ends the transfer
  }
  transfer->m_sBody.append(data, bytes);
  return bytes;
}

int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<TTransfer*>(user)->m_Stop.stop_requested() ? 1 : 0;
}

TFetchResult Failure(TFetchStatus status, std::string error) {
  TFetchResult result;
  result.m_nStatus = status;
  result.m_sError = std::move(error);
  return result;
}

}  // namespace

bool IsHttpsUrl(std::string_view url) { return !HostOf(url, "https://").empty(); }

bool IsLoopbackHttpUrl(std::string_view url) {
  std::string host = HostOf(url, "http://");
  for (char& c : host) c = LowerAscii(c);
  return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

std::string UrlHost(std::string_view url) {
  std::string host = HostOf(url, "https://");
  return host.empty() ? HostOf(url, "http://") : host;
}

TFetchResult FetchPage(const std::string& url, const THttpsFetchOptions& options, std::stop_token stop) {
  try {
    const bool allowed = options.m_UrlAllowed ? options.m_UrlAllowed(url) : IsHttpsUrl(url);
    const bool https = StartsWithNoCase(url, "https://");
    if (!allowed || (!https && !StartsWithNoCase(url, "http://")))
      return Failure(TFetchStatus::Refused, "address not allowed: " + url);
    if (stop.stop_requested()) return Failure(TFetchStatus::Cancelled, "stopped");

    EnsureCurlInitialized();
    std::unique_ptr<CURL, TEasyDeleter> easy(curl_easy_init());
    if (!easy) return Failure(TFetchStatus::Failed, "libcurl could not start");
    CURL* h = easy.get();
    TTransfer transfer;
    transfer.m_nMaxBytes = options.m_nMaxBodyBytes;
    transfer.m_Stop = stop;
    char errorText[CURL_ERROR_SIZE] = {};
    const char* scheme = https ? "https" : "http";

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, scheme);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, scheme);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");  // this machine is never reached through a proxy
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.m_ConnectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.m_TotalTimeout.count()));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.m_nMaxBodyBytes));
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, options.m_sUserAgent.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CheckStop);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(h);
    const std::string error = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
    if (transfer.m_bTooLarge || code == CURLE_FILESIZE_EXCEEDED)
      return Failure(TFetchStatus::TooLarge,
                     "page longer than " + std::to_string(options.m_nMaxBodyBytes) + " bytes");
    if (code == CURLE_ABORTED_BY_CALLBACK) return Failure(TFetchStatus::Cancelled, "stopped");
    if (code != CURLE_OK) return Failure(TFetchStatus::Failed, error);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return Failure(TFetchStatus::Failed, "HTTP status " + std::to_string(status));

    TFetchResult result;
    result.m_nStatus = TFetchStatus::Ok;
    result.m_sBody = std::move(transfer.m_sBody);
    return result;
  } catch (const std::exception& error) {
    return Failure(TFetchStatus::Failed, error.what());
  } catch (...) {
    return Failure(TFetchStatus::Failed, "unknown error");
  }
}

}  // namespace net
