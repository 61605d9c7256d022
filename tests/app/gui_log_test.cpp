#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/core/gui_log.h"
#include "app/core/start_folder.h"
#include "engine/position/chessboard.h"
#include "storage/registers/register_files.h"
#include "storage/registers/shell_services.h"

namespace fs = std::filesystem;

namespace {

class GuiLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("gui_log_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    m_log = (m_folder / kGuiLogFileName).string();
    SetGuiLogPath(m_log);
  }
  void TearDown() override {
    UninstallGuiLog();
    SetGuiLogPath("");
    fs::remove_all(m_folder);
  }

  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The line's prefix: local time, ", ", this process's id, ": ".
  static std::string PrefixPattern() {
    return R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}, )" + std::to_string(::getpid()) + ": ";
  }

  fs::path m_folder;
  std::string m_log;
};

// A position of the two kings with the plies left to play.
TChessboard TwoKings(uint16_t pliesLeft) {
  TChessboard position(false);
  std::memset(position.m_aBoard, 0, sizeof position.m_aBoard);
  position.m_aBoard[MakeSquare(4, 0)] = WHITE_KING;
  position.m_aBoard[MakeSquare(4, 7)] = BLACK_KING;
  position.m_shPliesLeft = position.m_shLinePlies = pliesLeft;
  position.RecountFigures(true);
  return position;
}

}  // namespace

TEST(GuiLogFormat, LineAndMessage) {
  EXPECT_EQ(GuiLogLine("2026-01-02 03:04:05", 4711, "Program opened (/opt/p)"),
            "2026-01-02 03:04:05, 4711: Program opened (/opt/p)\n");
  struct TCase {
    const char* format;
    const char* argument;
    const char* message;
  };
  const TCase cases[] = {
      {"Program opened (%s)", "/usr/bin/problemy", "Program opened (/usr/bin/problemy)"},
      {"Program close (%s)", "", "Program close ()"},
      {"100%% of %s", "x", "100% of x"},
      {"%s and %s", "a", "a and %s"},  // one argument: the second stays as it is
      {"%d items: %s", "a", "%d items: a"},
      {"ends with %", "a", "ends with %"},
      {"no conversion", "a", "no conversion"},
      {"%s", "arg with %s inside", "arg with %s inside"},  // the argument is not read as a format
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatGuiLogMessage(c.format, c.argument), c.message) << c.format;
}

TEST_F(GuiLogTest, OpenedAndCloseLinesAreAppendedWithTheirPrefix) {
  std::ofstream(m_log) << "an earlier line\n";
  LogProgramOpened("/opt/problemy/problemy");
  LogProgramClosed("/opt/problemy/problemy");
  const auto lines = Lines(m_log);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "an earlier line");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(PrefixPattern() + R"(Program opened \(/opt/problemy/problemy\))")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(PrefixPattern() + R"(Program close \(/opt/problemy/problemy\))")))
      << lines[2];
}

TEST_F(GuiLogTest, PathDefaultsToTheStartFolderAndAMissingFolderLosesTheLine) {
  SetGuiLogPath("");
  EXPECT_EQ(GuiLogPath(), StartFolder() + "/rederERE.log");
  SetGuiLogPath((m_folder / "missing" / kGuiLogFileName).string());
  EXPECT_NO_THROW(WriteGUILog("lost %s", "line"));
  EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

TEST_F(GuiLogTest, EngineLinesReachTheLogOnceInstalled) {
  // Without the window's log the engine writes into the working folder.
  const fs::path saved = fs::current_path();
  fs::current_path(m_folder);
  fs::create_directories(m_folder / "start");
  SetGuiLogPath((m_folder / "start" / kGuiLogFileName).string());
  WriteGUILog(std::string("engine line 1"));
  InstallGuiLog();
  WriteGUILog(std::string("engine line 2"));
  UninstallGuiLog();
  fs::current_path(saved);
  const auto working = Lines((m_folder / kGuiLogFileName).string());
  const auto start = Lines((m_folder / "start" / kGuiLogFileName).string());
  ASSERT_EQ(working.size(), 1u);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_TRUE(std::regex_match(working[0], std::regex(PrefixPattern() + "engine line 1")));
  EXPECT_TRUE(std::regex_match(start[0], std::regex(PrefixPattern() + "engine line 2")));
}

TEST_F(GuiLogTest, LinesOfManyThreadsStayWhole) {
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  const std::string filler(300, 'x');
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([t, &filler] {
      for (int i = 0; i < kLines; ++i) WriteGUILog("thread %s " + filler, std::to_string(t));
    });
  for (auto& writer : writers) writer.join();
  const auto lines = Lines(m_log);
  ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
  const std::regex whole(PrefixPattern() + "thread [0-3] " + filler);
  for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

TEST_F(GuiLogTest, PositionLinesCarryPlacementMovesAndAllSolutionsMark) {
  const TChessboard five = TwoKings(5);
  EXPECT_EQ(PositionLogMessage(&five, "Engine has completed: %s", "1.Qh5!", true),
            "4k3/8/8/8/8/8/8/4K3 #3 (AllSolutions) : Engine has completed: 1.Qh5!");
  const TChessboard three = TwoKings(3);
  EXPECT_EQ(PositionLogMessage(&three, "Engine stopped: %s", "", false), "4k3/8/8/8/8/8/8/4K3 #2: Engine stopped: ");
  const TChessboard four = TwoKings(4);  // Black to move: 4 / 2 + 1
  EXPECT_EQ(PositionLogMessage(&four, "x", "", false), "4k3/8/8/8/8/8/8/4K3 #3: x");
  LogPositionToGUILog(&five, "Engine stopped: %s", "no solution", false);
  const auto lines = Lines(m_log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(PrefixPattern() + "4k3/8/8/8/8/8/8/4K3 #3: Engine stopped: no solution")))
      << lines[0];
}

TEST_F(GuiLogTest, TmpRegLoadLogHasItsHeaderAndSignedValues) {
  const fs::path saved = fs::current_path();
  fs::current_path(m_folder);
  const TChessboard kings = TwoKings(3);
  LogTmpRegLoadRecord(0xFFFF, 3, -5, 0x7FFFFFFF, kings.m_aBoard);
  LogTmpRegLoadRecord(7, 0x8000, 0, -1, kings.m_aBoard);
  fs::current_path(saved);
  const auto lines = Lines((m_folder / "TmpRegLoad.log").string());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN");
  EXPECT_EQ(lines[1], "-1,3,-5,2147483647,4k3/8/8/8/8/8/8/4K3");
  EXPECT_EQ(lines[2], "7,-32768,0,-1,4k3/8/8/8/8/8/8/4K3");
}
