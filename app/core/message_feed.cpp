#include "app/core/message_feed.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "app/core/gui_log.h"
#include "app/core/start_folder.h"
#include "engine/search/user_prompt.h"
#include "platform/text.h"
#include "problems/options_file.h"

namespace {

constexpr const char* kLastIdKey = "LastProcessedMsgId";

// Guards LastProcessedMsgId in the options file.
std::mutex& MessageFeedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string_view StripBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Parts between the separators; an empty text has none, and a separator at
// the very end makes no empty last part.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// A decimal number as the feed reads it: optional sign, the digits that
// follow (modulo 2^32), anything after them ignored, no digits giving 0.
int32_t ReadNumber(std::string_view text) {
  if (text.empty()) return 0;
  return static_cast<int32_t>(ProfileInteger(std::string(text), 0));
}

// Whether the filter names every version or one above 7.3.3.
bool FilterMatches(std::string_view filterField) {
  const std::string filter = UpperAscii(filterField);
  if (filter == "*" || filter == "ANY" || filter == "ALL") return true;
  const std::vector<std::string_view> parts = SplitAt(filter, '.');
  if (parts.size() != 2 && parts.size() != 3) return false;
  const int32_t a = ReadNumber(parts[0]);
  const int32_t b = ReadNumber(parts[1]);
  const int32_t c = parts.size() == 3 ? ReadNumber(parts[2]) : 0;
  return a > 7 || (a == 7 && b > 3) || (a == 7 && b == 3 && c >= 4);
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

uint32_t ReadLastProcessedId(const std::string& optionsPath) {
  std::lock_guard<std::mutex> lock(MessageFeedMutex());
  const TProfileFile file = TProfileFile::Read(optionsPath);
  return ProfileInteger(file.Get(kOptionsSection, kLastIdKey), 0);
}

void StoreLastProcessedId(const std::string& optionsPath, int32_t id) {
  std::lock_guard<std::mutex> lock(MessageFeedMutex());
  SaveOptionValue(optionsPath, kLastIdKey, std::to_string(id));
  ProblemSettings().LastProcessedMsgId = id;
}

// A line of the program log; a failure to write it is dropped.
void LogQuietly(const char* format, const std::string& argument) noexcept {
  try {
    WriteGUILog(format, argument);
  } catch (...) {
  }
}

// Only inside a catch clause: a line of the program log with the caught
// error's text.
void LogCaughtQuietly(const char* format) noexcept {
  try {
    WriteGUILog(format, CaughtErrorText());
  } catch (...) {
  }
}

}  // namespace

std::string MessageFeedCaption(const std::string& host) { return "Message received from " + host; }

std::string MessageFeedText(std::string_view bytes) {
  const bool utf8 = IsValidUtf8(bytes);
  return platform::DecodeTextFile(bytes, utf8);
}

int32_t ProcessMessageFeedLine(std::string_view line, uint32_t lastProcessedId, const std::string& host) {
  const std::vector<std::string_view> fields = SplitAt(line, ';');
  if (fields.size() != 4) return 0;
  const int32_t id = ReadNumber(StripBlanks(fields[0]));
  const auto idWide = static_cast<uint64_t>(static_cast<int64_t>(id));
  if (idWide <= uint64_t{lastProcessedId}) return 0;
  if (!FilterMatches(StripBlanks(fields[1]))) return 0;
  (void)UpperAscii(StripBlanks(fields[2]));  // read, not used
  ShowUserMessage(TPromptKind::Information, MessageFeedCaption(host), MessageFeedText(StripBlanks(fields[3])));
  return id;
}

int32_t ProcessMessageFeed(std::string_view page, const std::string& host) {
  return ProcessMessageFeed(page, host, GetOptionsFilePath());
}

int32_t ProcessMessageFeed(std::string_view page, const std::string& host, const std::string& optionsPath) {
  const uint32_t lastProcessedId = ReadLastProcessedId(optionsPath);
  for (const std::string_view rawLine : SplitAt(page, '\n')) {
    std::string_view line = rawLine;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = StripBlanks(line);
    if (line.empty() || line.starts_with("//")) continue;
    const int32_t shown = ProcessMessageFeedLine(line, lastProcessedId, host);
    if (shown != 0) {
      StoreLastProcessedId(optionsPath, shown);
      return shown;
    }
  }
  return 0;
}

// ---- the fetch thread ----

TMessageFeed::TMessageFeed(TPoster poster, TFetcher fetcher)
    : m_poster(std::move(poster)), m_fetcher(std::move(fetcher)) {
  if (!m_fetcher) {
    m_fetcher = [](const std::string& url, std::stop_token stop) {
      net::THttpsFetchOptions options;
      options.m_ConnectTimeout = std::chrono::seconds(10);
      options.m_TotalTimeout = std::chrono::seconds(10);
      options.m_nMaxBodyBytes = 64 * 1024;
      return net::FetchPage(url, options, std::move(stop));
    };
  }
}

TMessageFeed::~TMessageFeed() { Stop(); }

bool TMessageFeed::Start(const std::string& url) {
  if (url.empty() || m_thread.joinable()) return false;
  if (!net::IsHttpsUrl(url)) {
    LogQuietly("Message feed address ignored (not an https:// address): %s", url);
    return false;
  }
  m_thread = std::jthread([this, url](std::stop_token stop) { Run(std::move(stop), url); });
  return true;
}

void TMessageFeed::Stop() {
  if (!m_thread.joinable()) return;
  m_thread.request_stop();
  m_thread.join();
}

void TMessageFeed::Run(std::stop_token stop, const std::string& url) {
  try {
    net::TFetchResult result = m_fetcher(url, stop);
    if (stop.stop_requested()) return;
    if (result.m_nStatus != net::TFetchStatus::Ok) {
      LogQuietly("Message feed not fetched: %s", result.m_sError);
      return;
    }
    const std::string host = net::UrlHost(url);
    m_poster([page = std::move(result.m_sBody), host] {
      try {
        ProcessMessageFeed(page, host);
      } catch (...) {
        LogCaughtQuietly("Message feed not processed: %s");
      }
    });
  } catch (...) {
    LogCaughtQuietly("Message feed failed: %s");
  }
}
