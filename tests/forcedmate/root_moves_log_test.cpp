#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/chessboard_id.h"
#include "engine/search/moves_log.h"
#include "tests/forcedmate/root_support.h"

namespace {

namespace fs = std::filesystem;
using root_test::TRootFixture;

// Runs the test inside a fresh working folder and goes back afterwards.
class TWorkingFolder {
 public:
  TWorkingFolder() : m_previous(fs::current_path()) {
    m_folder = fs::temp_directory_path() / ("root_moves_log_test_" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::current_path(m_folder);
  }
  ~TWorkingFolder() {
    fs::current_path(m_previous);
    fs::remove_all(m_folder);
  }
  std::string Read(const std::string& name) const { return ReadFile(m_folder / name); }
  bool Exists(const std::string& name) const { return fs::exists(m_folder / name); }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path m_previous;
  fs::path m_folder;
};

// Replaces the position id of every move line by "{id}"; the ids in order.
std::string MaskPositionIds(const std::string& log, std::vector<std::string>* ids) {
  static const std::regex moveLine(R"(^(\t+\d+(?:\.| \.\.\. )\S+) (\S+)(.*)$)");
  std::istringstream in(log);
  std::string out, line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, moveLine)) {
      ids->push_back(m[2]);
      line = m[1].str() + " {id}" + m[3].str();
    }
    out += line + "\n";
  }
  return out;
}

std::string PositionId(const char* fen, uint16_t plies) {
  const TChessboard board = BoardFromFen(fen, plies);
  TChessboardId id;
  BuildChessboardId(&id, board.m_aBoard);
  return ToAlphanum6(id);
}

struct TLoggedRoot : TRootFixture {
  explicit TLoggedRoot(const char* fen, uint16_t plies, uint8_t stage, int32_t problemId) : TRootFixture(fen, plies, stage) {
    problem.m_nId = problemId;
    root->m_cPass = 2;
    Ctx().m_bLogging = 1;
  }
  ~TLoggedRoot() { CloseMovesLog(root->m_pSearchContext); }
};

// A refuted try (1.Ra2) and the key (1.Ra6) of a two-mover, each by one
// logged root call: move lines, reply lines with the children's lines below
// them, and the root's mate line under the key only.
TEST(RootMovesLog, TwoMoverMatchesTheGoldenLog) {
  TWorkingFolder folder;
  const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - -";
  {
    TLoggedRoot f(fen, 3, 1, 31);
    EXPECT_EQ(f.Solve(TChessMove{0, 8, 0, 0}, true), RESULT_NO_MATE);
    EXPECT_EQ(f.Solve(TChessMove{0, 40, 0, 0}, true), RESULT_MATE);
    EXPECT_EQ(f.Ctx().m_iDoubtfulReason, 0);  // only an empty built list sets the reason
  }
  std::vector<std::string> ids;
  const std::string log = MaskPositionIds(folder.Read("MovesLogger_problem31_thread0.log"), &ids);
  const fs::path golden = fs::path(__FILE__).parent_path() / "data" / "root_two_mover.log";
  EXPECT_EQ(log, TWorkingFolder::ReadFile(golden)) << log;
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), PositionId("kbK5/pp6/1P6/8/8/8/R7/8 b - -", 2));  // after 1.Ra2
}

// Stage 0 passes a quiet fixed move over without a line; a logged entry
// whose built list is empty sets the doubtful reason and writes nothing at a
// line's first position.
TEST(RootMovesLog, QuietMoveAtStageZeroAndEmptyListWriteNothing) {
  TWorkingFolder folder;
  TLoggedRoot f("kbK5/pp6/1P6/8/8/8/8/R7 w - -", 3, 0, 32);
  EXPECT_EQ(f.Solve(TChessMove{0, 40, 0, 0}, true), RESULT_NO_MATE);  // 1.Ra6 gives no check
  EXPECT_FALSE(folder.Exists("MovesLogger_problem32_thread0.log"));
  EXPECT_EQ(f.Ctx().m_iDoubtfulReason, 0);

  TLoggedRoot stalemated("K7/1r6/1k6/8/8/8/8/8 w - -", 3, 1, 34);  // White has no legal move
  EXPECT_EQ(stalemated.Solve(TChessMove{56, 57, 0, 0}, true), RESULT_NO_MATE);
  EXPECT_EQ(stalemated.Ctx().m_iDoubtfulReason, static_cast<int32_t>(SH_FINDFORCEDMATE));
  EXPECT_FALSE(folder.Exists("MovesLogger_problem34_thread0.log"));
}

}  // namespace
