// The moves log of one logged forced-mate node: its candidates' move lines,
// the reply lines with the leaf hand-over's result lines below them, and the
// node's own result line, compared to a golden text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/make_move.h"
#include "engine/search/moves_log.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/moves_log_fixture.h"
#include "tests/support/oracle.h"

namespace {

namespace fs = std::filesystem;
using moves_log_fixture::TWorkingFolder;

// A logged group-A node with 5 plies left (a mate in three at most), one
// full move below the line's root (1.Kd6-e6 Kd8-e8, played unlogged), probes
// off, searching the two candidates handed to it.
struct TLoggedNode {
  TProblem problem{1u};
  ContextBoard board;
  TChessboard* node = nullptr;
  TChessMove handed[2] = {};

  TLoggedNode() : board(ContextBoardFromFen("3k4/8/3K4/8/8/8/8/R7 w - - 0 1", 7)) {
    board->m_pProblem = &problem;
    board->m_cPass = 2;
    board->Heur = 0;
    board->HeurParams = 0;
    problem.m_nId = 41;
    problem.m_shRepetitionStartPlies = 5;
    problem.m_shLFQMDepth = 0;
    Ctx().m_nThreadId = 0;
    Ctx().m_bLogging = 1;
    Ctx().m_HeurParams.FFMStage = 1;
    TChessboard* child = CopyToNextPly(board.get());
    TChessMove white{43, 44, 0, 0}, black{59, 60, 0, 0};
    EXPECT_EQ(MakeWhiteMove(child, white), MOVE_MADE);
    node = CopyToNextPly(child);
    EXPECT_EQ(MakeBlackMove(node, black, 0), MOVE_MADE);
  }
  ~TLoggedNode() { CloseMovesLog(board->m_pSearchContext); }
  TSearchState::Plain& Ctx() { return board->m_pSearchContext->m_State.p; }
  TSearchResult Search(TChessMove first, TChessMove second) {
    handed[0] = first;
    handed[1] = second;
    Ctx().m_pHandedMoves = handed;
    Ctx().m_nHandedMoves = 2;
    Ctx().m_byUseHandedMoves = 2;
    return FindForcedMate<1, 1, 1, 1, 0, kFFMDepthFromProblem>(node, 0x7ffe);
  }
};

// Two refuted candidates end in the node's "doubtful" line; a refuted one
// followed by the mating one ends in "mate" under the latter. The answers
// agree with the oracle's keys of the mate in three.
TEST(FindForcedMateNodeLog, SmallPositionMatchesTheGoldenLog) {
  const char* fen = "4k3/8/4K3/8/8/8/8/R7 w - - 0 1";
  const TChessMove ra6{0, 40, 0, 0}, kd6{44, 43, 0, 0}, ra8{0, 56, 0, 0};
  const std::vector<oracle::Move> keys = oracle::MatingKeys(oracle::FromFen(fen), 3);
  auto isKey = [&](const TChessMove& m) {
    for (const oracle::Move& k : keys)
      if (k.from == m.From && k.to == m.To) return true;
    return false;
  };
  ASSERT_FALSE(isKey(ra6));
  ASSERT_FALSE(isKey(kd6));
  ASSERT_TRUE(isKey(ra8));

  TWorkingFolder folder("ffm_node_log_test");
  {
    TLoggedNode node;
    EXPECT_EQ(node.Search(ra6, kd6), RESULT_NO_MATE);
    EXPECT_EQ(node.Search(ra6, ra8), RESULT_MATE);
  }
  std::vector<std::string> ids;
  const std::string log =
      moves_log_fixture::MaskPositionIds(folder.Read("MovesLogger_problem41_thread0.log"), &ids);
  const fs::path golden = fs::path(__FILE__).parent_path() / "data" / "ffm_node_three_plies.log";
  EXPECT_EQ(log, TWorkingFolder::ReadFile(golden)) << log;
}

}  // namespace
