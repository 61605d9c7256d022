#include "app/core/message_feed.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/gui_log.h"
#include "app/core/start_folder.h"
#include "engine/search/user_prompt.h"
#include "net/https_fetch.h"
#include "platform/solver_error.h"
#include "problems/options_file.h"
#include "tests/app/options_sandbox.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Records the boxes instead of showing them.
class TRecordingPrompt : public IUserPrompt {
 public:
  struct TBox {
    TPromptKind m_nKind;
    std::string m_sCaption;
    std::string m_sText;
  };
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text,
                    TPromptAnswer defaultAnswer) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vBoxes.push_back({kind, title, text});
    return defaultAnswer;
  }
  void RequestRepaint() override {}
  std::vector<TBox> Boxes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vBoxes;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const TBox& box : Boxes()) texts.push_back(box.m_sText);
    return texts;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vBoxes.clear();
  }

 private:
  std::mutex m_mutex;
  std::vector<TBox> m_vBoxes;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fresh current folder with its own options.ini and program log, and the
// recording prompt installed.
class MessageFeedTest : public OptionsSandboxTest {
 protected:
  MessageFeedTest() : OptionsSandboxTest("message_feed") {}
  void SetUp() override {
    OptionsSandboxTest::SetUp();
    SetUserPrompt(&m_prompt);
    SetGuiLogPath(LogPath().string());
  }
  void TearDown() override {
    SetGuiLogPath("");
    SetUserPrompt(nullptr);
    OptionsSandboxTest::TearDown();
  }
  fs::path Options() const { return m_folder / "options.ini"; }
  fs::path LogPath() const { return m_folder / kGuiLogFileName; }
  std::optional<std::string> StoredId() const {
    return TProfileFile::Read(Options().string()).Get("chess", "LastProcessedMsgId");
  }
  // Runs the page as at one start of the program.
  int32_t Process(const std::string& page) { return ProcessMessageFeed(page, "feed.example.org", Options().string()); }

  TRecordingPrompt m_prompt;
};

TEST_F(MessageFeedTest, PagesShowTheFirstNewMatchingMessageAndStoreItsId) {
  struct TCase {
    const char* name;
    std::optional<std::string> lastId;  // the key before; nothing: no key
    std::string page;
    std::vector<std::string> shown;
    std::optional<std::string> storedAfter;
  };
  const TCase cases[] = {
      {"new message", "11", "12;*;anything;Hello", {"Hello"}, "12"},
      {"already shown", "12", "12;*;anything;Hello", {}, "12"},
      {"older", "12", "9;*;x;Old", {}, "12"},
      {"no key: last id 0", std::nullopt, "1;ANY;;Hi", {"Hi"}, "1"},
      {"id 0 never shown", std::nullopt, "0;*;x;Zero", {}, std::nullopt},
      {"id not a number", std::nullopt, "abc;*;x;Hi", {}, std::nullopt},
      {"only the first of two", "4", "5;*;x;First\n6;*;x;Second", {"First"}, "5"},
      {"older line then newer", "10", "9;*;x;Old\n11;*;x;New", {"New"}, "11"},
      {"filter not matched then matched", "0", "5;7.3.3;x;Old\n6;all;x;New", {"New"}, "6"},
      {"three fields skipped", "0", "5;*;Hello", {}, "0"},
      {"five fields skipped", "0", "5;*;x;Hello;more", {}, "0"},
      {"final separator: still four fields", "0", "5;*;x;Hello;", {"Hello"}, "5"},
      {"empty text field", "0", "5;*;x;;", {""}, "5"},
      {"comment and blank lines", "0", "// 7;*;x;Comment\n\n   \n   //8;*;x;Also\n9;*;x;Real", {"Real"}, "9"},
      {"blanks around line and fields", "0", "   5 ;  * ; x ;  Hello world  ", {"Hello world"}, "5"},
      {"CRLF lines", "0", "// head\r\n5;*;x;Hello\r\n", {"Hello"}, "5"},
      {"UTF-8 text kept", "0", "5;*;x;Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"}, "5"},
      {"Windows-1250 text", "0", "5;*;x;Za\xBF\xF3\xB3\xE6", {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"}, "5"},
      {"markup is text", "0", "5;*;x;<b>bold</b>", {"<b>bold</b>"}, "5"},
      {"empty page", "3", "", {}, "3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(Options(), "[chess]\nLanguageId=0\n" + (c.lastId ? "LastProcessedMsgId=" + *c.lastId + "\n" : "") +
                             "Unknown=kept\n[window]\nWidth=640\n");
    m_prompt.Clear();
    const int32_t shown = Process(c.page);
    EXPECT_EQ(m_prompt.Texts(), c.shown);
    EXPECT_EQ(shown != 0, !c.shown.empty());
    EXPECT_EQ(StoredId(), c.storedAfter);
    for (const TRecordingPrompt::TBox& box : m_prompt.Boxes()) {
      EXPECT_EQ(box.m_nKind, TPromptKind::Information);
      EXPECT_EQ(box.m_sCaption, "Message received from feed.example.org");
    }
    const TProfileFile file = TProfileFile::Read(Options().string());
    EXPECT_EQ(file.Get("chess", "Unknown"), "kept");
    EXPECT_EQ(file.Get("chess", "LanguageId"), "0");
    EXPECT_EQ(file.Get("window", "Width"), "640");
  }
}

TEST_F(MessageFeedTest, LaterStartsShowTheWaitingMessagesOneByOne) {
  WriteText(Options(), "[chess]\nLastProcessedMsgId=11\n");
  const std::string page = "12;*;x;Hello\n13;8.0;x;Second\n";
  EXPECT_EQ(Process(page), 12);
  EXPECT_EQ(ProblemSettings().LastProcessedMsgId.load(), 12);
  EXPECT_EQ(Process(page), 13);
  EXPECT_EQ(Process(page), 0);
  EXPECT_EQ(m_prompt.Texts(), (std::vector<std::string>{"Hello", "Second"}));
  EXPECT_EQ(StoredId(), "13");
}

TEST_F(MessageFeedTest, VersionFilterMatchesVersionsAbove733) {
  const std::pair<const char*, bool> cases[] = {
      {"*", true},        {"ANY", true},      {"any", true},      {"All", true},     {"7.3.3", false},
      {"7.3.4", true},    {"7.4", true},      {"8.0", true},      {"7.10", true},    {"6.9.9", false},
      {"7.3", false},     {"7", false},       {"7.3.3.1", false}, {"", false},       {"anything", false},
      {"7.4.", true},     {" 8.0 ", true},    {"7.3.10", true},
  };
  for (const auto& [filter, shown] : cases) {
    SCOPED_TRACE(filter);
    m_prompt.Clear();
    const std::string line = std::string("5;") + filter + ";x;Text";
    EXPECT_EQ(ProcessMessageFeedLine(line, 0, "h"), shown ? 5 : 0);
    EXPECT_EQ(m_prompt.Boxes().size(), shown ? 1u : 0u);
  }
}

// ---- the fetch thread ----

// Keeps what the feed posts, to run it later as the GUI thread would.
struct TPostedWork {
  std::mutex mutex;
  std::vector<std::function<void()>> functions;
  TMessageFeed::TPoster Poster() {
    return [this](std::function<void()> function) {
      std::lock_guard<std::mutex> lock(mutex);
      functions.push_back(std::move(function));
    };
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return functions.size();
  }
};

// Waits until `done` holds (at most 10 s); whether it does.
template <class TDone>
bool WaitFor(TDone done) {
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

net::TFetchResult Page(std::string body) {
  net::TFetchResult result;
  result.m_nStatus = net::TFetchStatus::Ok;
  result.m_sBody = std::move(body);
  return result;
}

TEST_F(MessageFeedTest, OnlyHttpsAddressesAreFetched) {
  struct TCase {
    std::string url;
    bool logged;
  };
  const TCase cases[] = {
      {"", false},
      {"http://feed.example.org/cfg/config.cfg", true},
      {"ftp://feed.example.org/cfg/config.cfg", true},
      {"file:///etc/passwd", true},
      {"https://", true},
      {"https:///cfg/config.cfg", true},
      {"https://feed example.org/", true},
      {"feed.example.org/cfg/config.cfg", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.url);
    fs::remove(LogPath());
    std::atomic<int> fetches{0};
    TPostedWork posted;
    TMessageFeed feed(posted.Poster(), [&](const std::string&, std::stop_token) {
      ++fetches;
      return Page("1;*;x;Hi");
    });
    EXPECT_FALSE(feed.Start(c.url));
    feed.Stop();
    EXPECT_EQ(fetches.load(), 0);
    EXPECT_EQ(posted.Count(), 0u);
    const std::string log = ReadText(LogPath());
    EXPECT_EQ(log.find("Message feed address ignored (not an https:// address): " + c.url) != std::string::npos,
              c.logged)
        << log;
  }
  EXPECT_TRUE(m_prompt.Boxes().empty());
}

TEST_F(MessageFeedTest, FetchedPageIsShownOnlyByThePostedWork) {
  if (GetOptionsFilePath() != Options().string())
    GTEST_SKIP() << "the start folder was recorded elsewhere in this process";
  WriteText(Options(), "[chess]\nLastProcessedMsgId=11\n");
  TPostedWork posted;
  std::string fetchedUrl;
  std::thread::id fetchThread;
  TMessageFeed feed(posted.Poster(), [&](const std::string& url, std::stop_token) {
    fetchedUrl = url;
    fetchThread = std::this_thread::get_id();
    return Page("// feed\n12;*;x;Hello\n");
  });
  ASSERT_TRUE(feed.Start("https://feed.example.org/cfg/config.cfg"));
  EXPECT_FALSE(feed.Start("https://feed.example.org/cfg/config.cfg"));  // once
  ASSERT_TRUE(WaitFor([&] { return posted.Count() == 1; }));
  feed.Stop();
  EXPECT_EQ(fetchedUrl, "https://feed.example.org/cfg/config.cfg");
  EXPECT_NE(fetchThread, std::this_thread::get_id());
  ASSERT_EQ(posted.Count(), 1u);
  EXPECT_TRUE(m_prompt.Boxes().empty());  // nothing shown from the fetch thread
  EXPECT_EQ(StoredId(), "11");

  posted.functions.front()();
  ASSERT_EQ(m_prompt.Boxes().size(), 1u);
  EXPECT_EQ(m_prompt.Boxes()[0].m_sCaption, "Message received from feed.example.org");
  EXPECT_EQ(m_prompt.Boxes()[0].m_sText, "Hello");
  EXPECT_EQ(StoredId(), "12");
}

TEST_F(MessageFeedTest, FailuresAreLoggedAndNeverShown) {
  {
    TPostedWork posted;
    TMessageFeed feed(posted.Poster(), [](const std::string&, std::stop_token) {
      net::TFetchResult result;
      result.m_sError = "Timeout was reached";
      return result;
    });
    ASSERT_TRUE(feed.Start("https://feed.example.org/"));
    EXPECT_TRUE(WaitFor([&] { return ReadText(LogPath()).find("Message feed not fetched") != std::string::npos; }));
    feed.Stop();
    EXPECT_EQ(posted.Count(), 0u);
  }
  // A settings file that cannot be written: the box was shown, the error
  // reaches the caller (the posted work logs it).
  fs::create_directories(m_folder / "ro.ini");
  WriteText(m_folder / "ro.ini" / "inner", "x");
  EXPECT_THROW(ProcessMessageFeed("1;*;x;Hi", "h", (m_folder / "ro.ini").string()), SolverError);
  {
    TPostedWork posted;
    TMessageFeed feed(posted.Poster(), [](const std::string&, std::stop_token) -> net::TFetchResult {
      throw SolverError("fetcher broke");
    });
    ASSERT_TRUE(feed.Start("https://feed.example.org/"));
    EXPECT_TRUE(WaitFor([&] { return ReadText(LogPath()).find("Message feed failed") != std::string::npos; }));
  }
  const std::string log = ReadText(LogPath());
  EXPECT_NE(log.find("Message feed not fetched: Timeout was reached"), std::string::npos) << log;
  EXPECT_NE(log.find("Message feed failed: fetcher broke"), std::string::npos) << log;
  EXPECT_EQ(m_prompt.Boxes().size(), 1u);  // only the direct call above showed its box
}

TEST_F(MessageFeedTest, StopEndsAWaitingFetchWithoutPosting) {
  TPostedWork posted;
  std::atomic<bool> sawStop{false};
  TMessageFeed feed(posted.Poster(), [&](const std::string&, std::stop_token stop) {
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(5ms);
    sawStop = stop.stop_requested();
    return Page("1;*;x;Too late");
  });
  ASSERT_TRUE(feed.Start("https://feed.example.org/"));
  std::this_thread::sleep_for(20ms);
  const auto before = std::chrono::steady_clock::now();
  feed.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_TRUE(sawStop.load());
  EXPECT_EQ(posted.Count(), 0u);
}

// ---- the HTTPS fetch ----

TEST(HttpsFetch, AddressChecks) {
  const std::pair<const char*, bool> https[] = {
      {"https://feed.example.org/cfg/config.cfg", true},
      {"HTTPS://Feed.Example.org", true},
      {"https://feed.example.org:8443/x?y=1", true},
      {"https://", false},
      {"https:///path", false},
      {"http://feed.example.org/", false},
      {"https://feed example.org/", false},
      {"https://feed.example.org/\n", false},
      {" https://feed.example.org/", false},
      {"", false},
  };
  for (const auto& [url, expected] : https) EXPECT_EQ(net::IsHttpsUrl(url), expected) << url;
  EXPECT_EQ(net::UrlHost("https://feed.example.org:8443/cfg/config.cfg"), "feed.example.org");
  EXPECT_EQ(net::UrlHost("nonsense"), "");
  EXPECT_TRUE(net::IsLoopbackHttpUrl("http://127.0.0.1:8080/x"));
  EXPECT_FALSE(net::IsLoopbackHttpUrl("http://feed.example.org/"));
  EXPECT_FALSE(net::IsLoopbackHttpUrl("https://127.0.0.1/"));
}

TEST(HttpsFetch, OtherSchemesAreRefusedWithoutTouchingTheNetwork) {
  for (const char* url : {"http://feed.example.org/", "ftp://feed.example.org/", "file:///etc/passwd",
                          "gopher://feed.example.org/", "https://", "http://127.0.0.1:1/"}) {
    const net::TFetchResult result = net::FetchPage(url);
    EXPECT_EQ(result.m_nStatus, net::TFetchStatus::Refused) << url;
    EXPECT_TRUE(result.m_sBody.empty());
  }
  // A check that lets other schemes through still never fetches them.
  net::THttpsFetchOptions options;
  options.m_UrlAllowed = [](std::string_view) { return true; };
  EXPECT_EQ(net::FetchPage("file:///etc/passwd", options).m_nStatus, net::TFetchStatus::Refused);
}

// A server on 127.0.0.1 for one connection: reads the request, then sends
// the answer (or nothing, keeping the connection open until it is stopped).
class TLocalServer {
 public:
  explicit TLocalServer(std::string answer, bool silent = false) : m_answer(std::move(answer)), m_silent(silent) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no local socket";
      return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~TLocalServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) ::close(m_listen);
  }
  std::string Url(const std::string& path = "/cfg/config.cfg") const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
  }

 private:
  bool WaitReadable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    while (!m_stop) {
      if (::poll(&entry, 1, 20) > 0) return true;
    }
    return false;
  }
  void Serve() {
    if (!WaitReadable(m_listen)) return;
    const int client = ::accept(m_listen, nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(client)) {
      const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    if (m_silent) {
      while (!m_stop) std::this_thread::sleep_for(10ms);
    } else {
      size_t sent = 0;
      while (sent < m_answer.size()) {
        const ssize_t n = ::send(client, m_answer.data() + sent, m_answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::shutdown(client, SHUT_WR);
      // Let the client read to the end before the socket goes.
      while (WaitReadable(client) && ::recv(client, buffer, sizeof(buffer), 0) > 0) {
      }
    }
    ::close(client);
  }

  std::string m_answer;
  bool m_silent = false;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

net::THttpsFetchOptions LocalOptions() {
  net::THttpsFetchOptions options;
  options.m_UrlAllowed = &net::IsLoopbackHttpUrl;
  options.m_ConnectTimeout = 2s;
  options.m_TotalTimeout = 5s;
  options.m_nMaxBodyBytes = 64 * 1024;
  return options;
}

std::string Answer(const std::string& status, const std::string& body, bool withLength) {
  std::string head = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
  if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return head + "\r\n" + body;
}

TEST(HttpsFetch, LocalServerAnswers) {
  struct TCase {
    const char* name;
    std::string answer;
    net::TFetchStatus status;
    std::string body;
  };
  const std::string page = "12;*;x;Hello\n";
  const std::string atCap(64 * 1024, 'a');
  const std::string overCap(64 * 1024 + 1, 'a');
  const TCase cases[] = {
      {"page", Answer("200 OK", page, true), net::TFetchStatus::Ok, page},
      {"page without length", Answer("200 OK", page, false), net::TFetchStatus::Ok, page},
      {"page at the cap", Answer("200 OK", atCap, false), net::TFetchStatus::Ok, atCap},
      {"over the cap, length given", Answer("200 OK", overCap, true), net::TFetchStatus::TooLarge, ""},
      {"over the cap, no length", Answer("200 OK", overCap, false), net::TFetchStatus::TooLarge, ""},
      {"not found", Answer("404 Not Found", "missing", true), net::TFetchStatus::Failed, ""},
      {"redirect to another scheme",
       "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
       net::TFetchStatus::Failed, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLocalServer server(c.answer);
    const net::TFetchResult result = net::FetchPage(server.Url(), LocalOptions());
    EXPECT_EQ(result.m_nStatus, c.status) << result.m_sError;
    EXPECT_EQ(result.m_sBody, c.body);
  }
}

TEST(HttpsFetch, SilentServerTimesOutOrIsStopped) {
  {
    TLocalServer server("", true);
    net::THttpsFetchOptions options = LocalOptions();
    options.m_TotalTimeout = 300ms;
    const auto before = std::chrono::steady_clock::now();
    const net::TFetchResult result = net::FetchPage(server.Url(), options);
    EXPECT_EQ(result.m_nStatus, net::TFetchStatus::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 4s);
  }
  {
    TLocalServer server("", true);
    std::stop_source stop;
    std::thread stopper([&] {
      std::this_thread::sleep_for(200ms);
      stop.request_stop();
    });
    const auto before = std::chrono::steady_clock::now();
    net::THttpsFetchOptions options = LocalOptions();
    options.m_TotalTimeout = 20s;
    const net::TFetchResult result = net::FetchPage(server.Url(), options, stop.get_token());
    stopper.join();
    EXPECT_EQ(result.m_nStatus, net::TFetchStatus::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  }
}

}  // namespace
