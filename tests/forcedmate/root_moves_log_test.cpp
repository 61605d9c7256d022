#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/search/moves_log.h"
#include "tests/forcedmate/root_support.h"
#include "tests/support/moves_log_fixture.h"

namespace {

namespace fs = std::filesystem;
using moves_log_fixture::MaskPositionIds;
using moves_log_fixture::PositionId;
using root_test::TRootFixture;

// The log files land in a fresh working folder of this test.
struct TWorkingFolder : moves_log_fixture::TWorkingFolder {
  TWorkingFolder() : moves_log_fixture::TWorkingFolder("root_moves_log_test") {}
};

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
