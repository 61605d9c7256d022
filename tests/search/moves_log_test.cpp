#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_texts.h"
#include "engine/search/find_mate.h"
#include "engine/search/moves_log.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/moves_log_fixture.h"

namespace {

namespace fs = std::filesystem;
using moves_log_fixture::BoardId;
using moves_log_fixture::MaskPositionIds;
using moves_log_fixture::PositionId;

// The log files land in a fresh working folder of this test.
struct TWorkingFolder : moves_log_fixture::TWorkingFolder {
  TWorkingFolder() : moves_log_fixture::TWorkingFolder("moves_log_test") {}
};

// The problem, a root position with its context (thread 0) and a child record.
struct TLogFixture {
  TProblem problem{1u};
  ContextBoard root;
  TChessboard child;

  explicit TLogFixture(int32_t problemId, uint16_t plies = 3)
      : root(ContextBoardFromFen("k7/8/1K6/8/8/8/8/1Q6 w - -", plies)) {
    problem.m_nId = problemId;
    root->m_pProblem = &problem;
    root->m_cPass = 2;
    Ctx().m_nThreadId = 0;
    child = ChildAfter(root.get(), {1, 9}, 0);  // Qb1-b2
  }
  ~TLogFixture() { CloseMovesLog(root->m_pSearchContext); }
  TSearchState::Plain& Ctx() { return root->m_pSearchContext->m_State.p; }

  // A record one ply below `parent` after the man on from went to to.
  static TChessboard ChildAfter(TChessboard* parent, TChessMove move, FigureCode placed) {
    TChessboard next = *parent;
    next.m_pParent = parent;
    next.m_LastMove = move;
    next.m_aBoard[move.To] = placed != 0 ? placed : parent->m_aBoard[move.From];
    next.m_aBoard[move.From] = 0;
    next.m_shPliesLeft = static_cast<uint16_t>(parent->m_shPliesLeft - 1);
    return next;
  }
};

TEST(MovesLog, TwoMoverMatchesTheGoldenLog) {
  TWorkingFolder folder;
  TProblem problem(1u);
  problem.m_nId = 12;
  ContextBoard board = ContextBoardFromFen("kbK5/pp6/1P6/8/8/8/8/R7 w - -", 3);
  board->m_pProblem = &problem;
  board->m_cPass = 2;
  board->m_pSearchContext->m_State.p.m_nThreadId = 0;
  ASSERT_EQ(FindMateWithMovesLog(board.get()), RESULT_MATE);
  CloseMovesLog(board->m_pSearchContext);

  std::vector<std::string> ids;
  const std::string log = MaskPositionIds(folder.Read("MovesLogger_problem12_thread0.log"), &ids);
  const fs::path golden = fs::path(__FILE__).parent_path() / "golden" / "moves_log_two_mover.log";
  EXPECT_EQ(log, TWorkingFolder::ReadFile(golden));
  ASSERT_EQ(ids.size(), 16u);
  EXPECT_EQ(ids[8], PositionId("kbK5/pp6/RP6/8/8/8/8/8 b - -", 2));  // after the key 1.Ra6
  EXPECT_EQ(ids[9], PositionId("kbK5/p7/pP6/8/8/8/8/8 w - -", 1));   // after 1 ... b7:a6
}

TEST(MovesLog, FirstMoveLabelsAndMoveForms) {
  TWorkingFolder folder;
  TLogFixture f(3);
  LogMove(&f.child, f.child.m_LastMove, true);
  f.child.m_cPass = 1;
  f.child.Heur = SH_ASSERTBLACKKINGSURROUNDED;
  f.child.HeurParams = 5;
  f.Ctx().m_HeurParams.m_nRelaxCount = 2;
  LogMove(&f.child, f.child.m_LastMove, true);
  TChessboard reply = TLogFixture::ChildAfter(&f.child, {56, 57}, 0);  // Ka8-b8
  LogMove(&reply, reply.m_LastMove, true);
  LogMove(&f.child, {56, 48}, false);  // Black's move about to be made
  CloseMovesLog(f.root->m_pSearchContext);

  const std::string id = BoardId(f.child);
  const std::string expected = std::string(52, '-') + "\n" +                      //
                               "\t1.Qb1-b2 " + id + " Pass 2\n" +                  //
                               "\t1.Qb1-b2 " + id + " Pass 1c Heur=524288 HeurParams=5 " +
                               GetHeuristicsText(&f.child) + "\n" +                //
                               "\t\t1 ... Ka8-b8 " + BoardId(reply) + "\n" +  //
                               "\t\t1 ... a8-a7\n";
  EXPECT_EQ(folder.Read("MovesLogger_problem3_thread0.log"), expected);
}

TEST(MovesLog, ResultLines) {
  struct TCase {
    TSearchResult result;
    int32_t reason;
    const char* text;
  } const cases[] = {
      {RESULT_NO_MATE, 0, "no mate\n"},
      {RESULT_MATE, 0, "mate\n"},
      {RESULT_END_OF_DEPTH, 0, "end of FindForcedMate depth\n"},
      {RESULT_REPETITION, 0, "position repetition\n"},
      {RESULT_NO_ENTRY, 0, "result error\n"},
      {128, 0, "result error\n"},
      {RESULT_DOUBTFUL, 0, "doubtful (0 (temp.reg.))\n"},
      {RESULT_DOUBTFUL, -1, "doubtful (-1 (temp.reg.))\n"},
      {RESULT_DOUBTFUL, -5, "doubtful/impossible (-5)\n"},
      {RESULT_DOUBTFUL, -32, "doubtful/impossible (-32)\n"},
      {RESULT_DOUBTFUL, static_cast<int32_t>(SH_ASSERTBLACKKINGSURROUNDED),
       "doubtful (SH_ASSERTBLACKKINGSURROUNDED)\n"},
  };
  TWorkingFolder folder;
  TLogFixture f(4);
  TChessboard reply = TLogFixture::ChildAfter(&f.child, {56, 57}, 0);
  LogMove(&f.child, f.child.m_LastMove, true);  // opens the file
  std::string expected = folder.Read("MovesLogger_problem4_thread0.log");
  for (const TCase& c : cases) {
    f.Ctx().m_iDoubtfulReason = static_cast<int32_t>(c.reason);
    LogMoveResult(&f.child, c.result);
    LogMoveResult(&reply, c.result);
    expected += std::string("\t1.") + c.text + "\t\t1 ..." + c.text;
  }
  LogMoveNote(&reply, "Mate found (pos.in temp.reg.)");
  expected += "\t\tMate found (pos.in temp.reg.)\n";
  LogMoveResult(f.root.get(), RESULT_MATE);  // the root: the index wraps, nothing written
  LogMoveNote(f.root.get(), "root");
  CloseMovesLog(f.root->m_pSearchContext);
  EXPECT_EQ(folder.Read("MovesLogger_problem4_thread0.log"), expected);
}

TEST(MovesLog, LinesBeyond600PliesAndNestedProbesWriteNothing) {
  TWorkingFolder folder;
  TLogFixture f(5, 701);
  TChessboard deep = f.child;
  deep.m_shPliesLeft = 701 - 602;  // 602 plies made: move index 601
  LogMove(&deep, deep.m_LastMove, true);
  EXPECT_FALSE(folder.Exists("MovesLogger_problem5_thread0.log"));
  deep.m_shPliesLeft = 701 - 601;  // index 600: still written
  LogMove(&deep, deep.m_LastMove, true);
  EXPECT_TRUE(folder.Exists("MovesLogger_problem5_thread0.log"));
  const std::string before = folder.Read("MovesLogger_problem5_thread0.log");
  deep.m_shPliesLeft = 701 - 602;
  LogMoveResult(&deep, RESULT_MATE);
  f.Ctx().m_nQuickerMateLevel = 1;
  LogMove(&f.child, f.child.m_LastMove, true);
  f.Ctx().m_nQuickerMateLevel = 0;
  f.Ctx().m_nCutEvalNesting = 1;
  LogMoveResult(&f.child, RESULT_MATE);
  f.Ctx().m_nCutEvalNesting = 0;
  f.Ctx().m_bLogging = 0;
  LogMove(&f.child, f.child.m_LastMove, true);
  CloseMovesLog(f.root->m_pSearchContext);
  EXPECT_EQ(folder.Read("MovesLogger_problem5_thread0.log"), before);
  EXPECT_EQ(std::count(before.begin(), before.end(), '\t'), 601);
}

TEST(MovesLog, AWorkerOfAnotherThreadGetsItsOwnFile) {
  TWorkingFolder folder;
  TLogFixture f(6);
  LogMove(&f.child, f.child.m_LastMove, true);
  std::FILE* parentStream = f.Ctx().m_pMovesLog;
  ASSERT_NE(parentStream, nullptr);
  f.Ctx().m_nThreadId = 9;  // a clone that kept its parent's stream
  LogMove(&f.child, f.child.m_LastMove, true);
  EXPECT_NE(f.Ctx().m_pMovesLog, parentStream);
  std::fclose(parentStream);  // still the parent's: not closed by the clone
  CloseMovesLog(f.root->m_pSearchContext);
  const std::string line = "\t1.Qb1-b2 " + BoardId(f.child) + " Pass 2\n";
  EXPECT_EQ(folder.Read("MovesLogger_problem6_thread0.log"), std::string(52, '-') + "\n" + line);
  EXPECT_EQ(folder.Read("MovesLogger_problem6_thread9.log"),
            std::string(52, '-') + "\nNextMultithreadingLevel analysis...\n" + line);
}

TEST(MovesLog, APositionWithoutProblemIsLoggedAsProblemZeroAndRunsAppend) {
  TWorkingFolder folder;
  for (int run = 0; run < 2; ++run) {
    TLogFixture f(8);
    f.root->m_pProblem = nullptr;
    LogMove(&f.child, f.child.m_LastMove, true);
  }
  const std::string once = std::string(52, '-') + "\n\t1.Qb1-b2 ";
  const std::string log = folder.Read("MovesLogger_problem0_thread0.log");
  EXPECT_EQ(log.rfind(once, 0), 0u);
  EXPECT_NE(log.find(once, once.size()), std::string::npos);  // the second run appended
}

}  // namespace
