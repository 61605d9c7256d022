#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/core/single_instance.h"

namespace fs = std::filesystem;

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() /
               ("single_instance_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }

  fs::path Lock() const { return m_folder / kSingleInstanceLockName; }
  std::string WriteOptions(const std::string& text) const {
    const fs::path path = m_folder / "options.ini";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_folder;
};

using TState = TSingleInstanceLock::TState;

}  // namespace

TEST_F(SingleInstanceTest, FirstTakesSecondIsRefusedUntilTheFirstEnds) {
  auto first = std::make_unique<TSingleInstanceLock>(Lock());
  EXPECT_EQ(first->State(), TState::Taken);
  EXPECT_FALSE(first->IsSecondInstance());
  EXPECT_EQ(ReadAll(Lock()), std::to_string(::getpid()) + "\n");
  {
    TSingleInstanceLock second(Lock());
    EXPECT_EQ(second.State(), TState::HeldByOther);
    EXPECT_TRUE(second.IsSecondInstance());
  }
  // A refused instance leaves the holder's lock alone.
  EXPECT_EQ(TSingleInstanceLock(Lock()).State(), TState::HeldByOther);
  first.reset();
  EXPECT_TRUE(fs::exists(Lock()));  // the file stays; only the lock goes
  EXPECT_EQ(TSingleInstanceLock(Lock()).State(), TState::Taken);
}

TEST_F(SingleInstanceTest, LockOfACrashedHolderIsTakenAgain) {
  // A left-over file with no holder (the holder died long ago).
  std::ofstream(Lock()) << "999999\n";
  {
    TSingleInstanceLock lock(Lock());
    EXPECT_EQ(lock.State(), TState::Taken);
    EXPECT_EQ(ReadAll(Lock()), std::to_string(::getpid()) + "\n");
  }

  // Another process holds the lock and is killed without any clean-up.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string path = Lock().string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    const char result = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    if (::write(ready[1], &result, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char result = 0;
  ASSERT_EQ(::read(ready[0], &result, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(result, 'y');
  EXPECT_EQ(TSingleInstanceLock(Lock()).State(), TState::HeldByOther);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(TSingleInstanceLock(Lock()).State(), TState::Taken);
}

TEST_F(SingleInstanceTest, UnopenableFileTellsNothing) {
  TSingleInstanceLock lock(m_folder / "missing" / kSingleInstanceLockName);
  EXPECT_EQ(lock.State(), TState::Unavailable);
  EXPECT_FALSE(lock.IsSecondInstance());
}

TEST_F(SingleInstanceTest, LockFileLiesInTheDataFolder) {
  const char* saved = std::getenv("PROBLEMY_DATA_DIR");
  const std::string savedValue = saved != nullptr ? saved : "";
  ::setenv("PROBLEMY_DATA_DIR", (m_folder / "data").c_str(), 1);
  EXPECT_EQ(SingleInstanceLockPath(), m_folder / "data" / kSingleInstanceLockName);
  EXPECT_TRUE(fs::is_directory(m_folder / "data"));
  if (saved != nullptr) ::setenv("PROBLEMY_DATA_DIR", savedValue.c_str(), 1);
  else ::unsetenv("PROBLEMY_DATA_DIR");
}

TEST_F(SingleInstanceTest, SecondInstanceNoticeFollowsTheFileAsItIs) {
  const std::string englishNote =
      "Note:\nProgram will be opened in read-only mode for .lichess files.\n\n"
      "Also particular care should be taken while saving problem files (.cp) - although program instances "
      "warn and suggest sychronization/reload";
  struct TCase {
    const char* file;  // null: no options file
    bool note;
    bool statusWarning;
    const char* caption;
    const char* textStart;
  };
  const TCase cases[] = {
      // No file, no key: the note, in Polish (LanguageId read with default 0).
      {nullptr, true, false, "Informacja", "Uwaga:\n"},
      {"[chess]\nLanguageId=1\n", true, false, "Information", "Note:\n"},
      {"[chess]\r\nWarnAboutSecondInstanceOfProgram=2\r\nLanguageId=2\r\n", true, false, "Інформація",
       "Примітка:\n"},
      {"[chess]\nWarnAboutSecondInstanceOfProgram=1\nLanguageId=1\n", false, true, "", ""},
      {"[chess]\nWarnAboutSecondInstanceOfProgram=0\nLanguageId=1\n", false, false, "", ""},
      // Read as an unsigned byte: 258 is 2, 257 is 1, -1 is 255.
      {"[chess]\nWarnAboutSecondInstanceOfProgram=258\nLanguageId=1\n", true, false, "Information", "Note:\n"},
      {"[chess]\nWarnAboutSecondInstanceOfProgram=257\n", false, true, "", ""},
      {"[chess]\nWarnAboutSecondInstanceOfProgram=-1\nLanguageId=1\n", true, false, "Information", "Note:\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file != nullptr ? c.file : "(no file)");
    fs::remove(m_folder / "options.ini");
    const std::string path = c.file != nullptr ? WriteOptions(c.file) : (m_folder / "options.ini").string();
    const TSecondInstanceNotice notice = SecondInstanceNotice(path);
    EXPECT_EQ(notice.m_bShowNote, c.note);
    EXPECT_EQ(notice.m_bStatusWarning, c.statusWarning);
    EXPECT_EQ(notice.m_sCaption, c.caption);
    EXPECT_EQ(notice.m_sText.rfind(c.textStart, 0), 0u) << notice.m_sText;
  }
  EXPECT_EQ(SecondInstanceNoteText(1), englishNote);
}

TEST(StartupStatusText, CountHintAndSecondInstanceWarning) {
  EXPECT_EQ(StartupStatusText(3, false, 1),
            "Number of chess problems in this file: 3\nYou can find sample compositions in file "
            "sample_problems.cp (Ctrl+O or from menu: File->Open file...)");
  EXPECT_EQ(StartupStatusText(10, true, 1),
            "WARNING: This is not the first instance of the program running.\n"
            "Number of chess problems in this file: 10\nYou can search the contents of the file using Ctrl+F "
            "or from menu: Problem -> Find problem");
  EXPECT_EQ(StartupStatusText(9, false, 0).rfind("Liczba problemów szachowych w tym pliku: 9\n", 0), 0u);
  EXPECT_NE(StartupStatusText(9, false, 0).find("sample_problems.cp"), std::string::npos);
}

TEST(StartupThreadsPerLevel, MachineSizes) {
  struct TCase {
    uint32_t physical, logical, threads;
  };
  const TCase cases[] = {
      {1, 1, 1},   {4, 8, 4},   {6, 6, 6},    // small machines: every physical core
      {6, 12, 4},  {7, 14, 4},  {8, 8, 4},    // sqrt below 4 gives 4
      {16, 32, 4}, {24, 48, 4}, {25, 25, 5},  // sqrt rounded down
      {64, 128, 8}, {99, 99, 9}, {0, 0, 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(StartupThreadsPerLevel(c.physical, c.logical), c.threads) << c.physical << "/" << c.logical;
}
