// The maker's message feed: a short text page that can carry one notice for
// the user, fetched once after start-up from the https:// address of the
// MessageFeedUrl setting (empty by default: nothing is fetched).
//
// The page: lines separated by "\n" (a CR before it is dropped). Blanks (' ')
// around a line are ignored; empty lines and lines beginning with "//" are
// skipped. Every other line is "id;filter;tag;text": the message id (decimal),
// a version filter ("*", "ANY" or "ALL" in any case for every version, else
// two or three decimal numbers joined by "." naming a version the message is
// for when it is above 7.3.3), a further field read and not used, and the
// text (UTF-8 when valid, else Windows-1250). A ";" ending the line makes no
// empty last field. A line that does not fit is skipped silently.
//
// Of the messages newer than LastProcessedMsgId (options.ini), only the first
// whose filter matches is shown, as an information box with the caption
// "Message received from " and the page's host; its id is then stored as
// LastProcessedMsgId, so that later lines wait for a later start. The key is
// read and written under one mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "net/https_fetch.h"

// "Message received from " + host.
std::string MessageFeedCaption(const std::string& host);

// The message text of a page: kept when it is valid UTF-8, else read as
// Windows-1250.
std::string MessageFeedText(std::string_view bytes);

// One line (blanks around it already dropped). When it is a message newer
// than `lastProcessedId` whose filter matches, shows it (ShowUserMessage)
// and returns its id; else returns 0. The id is compared as the 32-bit
// signed number read, sign-extended to 64 bits, with the stored id taken
// as an unsigned 32-bit number.
int32_t ProcessMessageFeedLine(std::string_view line, uint32_t lastProcessedId, const std::string& host);

// The whole page: reads LastProcessedMsgId from options.ini
// (GetOptionsFilePath()), passes the lines to ProcessMessageFeedLine in
// order and, at the first one shown, writes its id to the file and to
// ProblemSettings(). Returns the id shown, or 0. Throws SolverError when the
// id cannot be written.
int32_t ProcessMessageFeed(std::string_view page, const std::string& host);
// The same with another settings file.
int32_t ProcessMessageFeed(std::string_view page, const std::string& host, const std::string& optionsPath);

// The fetch of the page on a thread of its own. The thread is stopped (an
// unfinished transfer ends within about a second) and joined when the feed
// is destroyed or Stop() is called.
class TMessageFeed {
 public:
  // Hands a function to the GUI thread (queued); must not run it at once
  // on the calling thread while the GUI thread uses the options file.
  using TPoster = std::function<void(std::function<void()>)>;
  using TFetcher = std::function<net::TFetchResult(const std::string& url, std::stop_token stop)>;

  // Without a fetcher the page is fetched by net::FetchPage with a 10 s
  // connect and total timeout and a 64 KiB cap.
  explicit TMessageFeed(TPoster poster, TFetcher fetcher = {});
  ~TMessageFeed();
  TMessageFeed(const TMessageFeed&) = delete;
  TMessageFeed& operator=(const TMessageFeed&) = delete;

  // Empty `url`: nothing happens. An address other than https:// is written
  // to the program log and ignored. Else the thread starts (once): it fetches
  // the page and posts ProcessMessageFeed of its body to the GUI thread. A
  // failed fetch, or a failure of the posted work, is written to the program
  // log and never shown. Returns whether the thread was started.
  bool Start(const std::string& url);
  // Asks the thread to end and waits for it.
  void Stop();

 private:
  void Run(std::stop_token stop, const std::string& url);

  TPoster m_poster;
  TFetcher m_fetcher;
  std::jthread m_thread;  // last: stopped and joined before the rest goes
};
