#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "engine/forcedmate/root_entry.h"
#include "engine/position/make_move.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"
#include "storage/registers/temporary_register.h"
#include "tests/forcedmate/root_support.h"

namespace {

using root_test::Contains;
using root_test::TRootFixture;

// Mates in n with checking keys, quiet keys or both.
// Roots of 3 plies (the drivers call the roots with more than 1 ply left).
constexpr const char* kMates[] = {
    "4k3/8/4K3/8/8/8/8/R7 w - -",          // mate in one: keys in one and in two
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",   // mate in one
    "k7/8/1K6/8/8/8/8/1Q6 w - -",          // checking and quiet keys
    "kbK5/pp6/1P6/8/8/8/8/R7 w - -",       // quiet key
    "7k/8/5K2/8/8/8/8/6R1 w - -",          // quiet key
    "2k5/8/2K5/8/8/8/8/3R4 w - -",         // quiet key
};

// Every legal first move, at stage 0 and at quiet-move stages: the root
// answers true exactly for the oracle's keys (stage 0: its checking keys).
TEST(FindMateRoot, AnswersTheOracleKeysAtEveryStageShape) {
  for (const char* fen : kMates) {
    const oracle::Position pos = oracle::FromFen(fen);
    const std::vector<oracle::Move> keys = oracle::MatingKeys(pos, 2);
    ASSERT_FALSE(keys.empty()) << fen;
    for (const uint8_t stage : {0, 1, 3, 5}) {
      TRootFixture f(fen, 3, stage);
      for (const oracle::Move& m : oracle::LegalMoves(pos)) {
        const bool checks = oracle::InCheck(oracle::Play(pos, m));
        const bool expected = Contains(keys, m) && (stage != 0 || checks);
        EXPECT_EQ(f.Solve(ToEngineMove(m)) == RESULT_MATE, expected)
            << fen << " stage " << int(stage) << " move " << oracle::MoveText(m);
      }
    }
  }
}

TEST(FindMateRoot, FindsTheKeysOfAThreeMover) {
  const char* fen = "8/6R1/8/k1K5/8/8/8/8 w - -";
  const oracle::Position pos = oracle::FromFen(fen);
  const std::vector<oracle::Move> keys = oracle::MatingKeys(pos, 3);
  ASSERT_FALSE(keys.empty());
  TRootFixture f(fen, 5, 1);
  for (const oracle::Move& m : oracle::LegalMoves(pos))
    EXPECT_EQ(f.Solve(ToEngineMove(m)) == RESULT_MATE, Contains(keys, m)) << oracle::MoveText(m);
}

TEST(FindMateRoot, IllegalOrUnlistedFixedMoveIsFalse) {
  TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 3, 1);
  EXPECT_EQ(f.Solve(TChessMove{0, 9, 0, 0}), RESULT_NO_MATE);   // a1-b2: no rook move
  EXPECT_EQ(f.Solve(TChessMove{44, 52, 0, 0}), RESULT_NO_MATE);  // Ke6-e7: into check
  EXPECT_EQ(f.Solve(TChessMove{0, 56, 0, 0}), RESULT_MATE);      // Ra8 mate
}

// A quiet move that stalemates Black is no mate (stages 1-9).
TEST(FindMateRoot, StalemateAfterTheFirstMoveFails) {
  for (const uint8_t stage : {1, 4, 7}) {
    TRootFixture f("k7/8/1K6/8/8/8/8/2Q5 w - -", 3, stage);
    EXPECT_EQ(f.Solve(TChessMove{2, 50, 0, 0}), RESULT_NO_MATE);  // Qc1-c7: stalemate
    EXPECT_EQ(f.Solve(TChessMove{2, 58, 0, 0}), RESULT_MATE);     // Qc1-c8 mate
  }
}

// The solve state at the poll before the fixed first move (a mating key).
TEST(FindMateRoot, PollBeforeTheFirstMove) {
  struct TCase {
    uint8_t state;
    int32_t target;
    uint16_t skipPlies;
    uint8_t hold;
    TSearchResult expected;
  } const cases[] = {
      {SOLVE_STOP, kAllThreads, 0, 0, RESULT_NO_MATE},  // stop for all
      {SOLVE_STOP, 0, 0, 0, RESULT_NO_MATE},            // stop for this thread
      {SOLVE_STOP, 7, 0, 0, RESULT_MATE},               // stop for another thread
      {SOLVE_PAUSE, 7, 0, 0, RESULT_MATE},              // pause for another thread
      {SOLVE_RUN, kAllThreads, 0, 2, RESULT_NO_MATE},   // the context is stopped
      {SOLVE_BREAK, 0, 4, 0, RESULT_MATE},              // skip one ply above the root: true, no move
      {SOLVE_BREAK, 0, 5, 0, RESULT_NO_MATE},           // two plies above: false
      {SOLVE_BREAK, 0, 3, 0, RESULT_MATE},              // at the root's level: served, then played
  };
  for (const TCase& c : cases) {
    TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 3, 1);
    f.problem.m_cResumeState = SOLVE_RUN;
    f.problem.m_nResumeThread = kAllThreads;
    StoreSchedulerState(&f.problem, c.state, c.target);
    f.problem.m_shPausePlies = c.skipPlies;
    SetContextHold(f.root->m_pSearchContext, c.hold);
    EXPECT_EQ(f.Solve(TChessMove{0, 56, 0, 0}), c.expected) << int(c.state) << " " << c.target;
    if (c.state == SOLVE_BREAK && c.skipPlies == 3) {
      EXPECT_EQ(f.problem.m_nSolveState.load(), SOLVE_RUN);
    }
    if (c.state == SOLVE_STOP) {
      EXPECT_EQ(f.problem.m_nSolveState.load(), SOLVE_STOP);
    }
  }
}

TEST(RootPoll, ReordersTheListWhenServingASkip) {
  for (const uint8_t mode : {1, 2}) {
    TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 3, 1);
    TMoveList list;
    for (uint8_t to : {8, 16, 24, 32}) list.Append(0, to);
    StoreSavedSchedulerState(&f.problem, SOLVE_RUN, kAllThreads);
    StoreSchedulerState(&f.problem, SOLVE_BREAK, 0);
    f.problem.m_shPausePlies = 3;
    f.problem.m_cPostponeMode = mode;
    int index = 2;
    EXPECT_EQ(PollRootBeforeFirstMove(f.root.get(), list, index), TRootPoll::Play);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list[1].To, 24);  // the move that was at 2 is played next
    EXPECT_EQ(list[mode == 1 ? 2 : 3].To, 16);
    EXPECT_EQ(f.Ctx().m_aMoveList[3], &list);
    EXPECT_EQ(f.Ctx().m_aMoveCount[3], 4);
    EXPECT_EQ(f.problem.m_nSolveState.load(), SOLVE_RUN);
  }
}

// A confirmed first move stores the root position when the line is long
// enough; a short line or a stop for this thread stores nothing.
TEST(FindMateRoot, StoresTheSolvedRootInTheRegister) {
  for (const uint16_t plies : {9, 11}) {
    TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", plies, 0);
    ASSERT_EQ(f.Solve(TChessMove{0, 56, 0, 0}), RESULT_MATE);
    const uint8_t stored = FindMateInfo(f.problem.m_pRegister, plies, f.root.get(), 0, 0);
    EXPECT_EQ(stored == RESULT_MATE, plies == 11) << plies;
  }
}

// The solve state and the scheduler's marks at the store of a solved root
// (11 plies, so only these decide).
TEST(FindMateRoot, StoreSkippedForASkipOrStopOfThisThreadOrACancel) {
  struct TCase {
    uint8_t state;
    int32_t target;
    uint8_t hold, cancels;
    bool stored;
  } const cases[] = {
      {SOLVE_RUN, kAllThreads, 0, 0, true},   {SOLVE_PAUSE, kAllThreads, 0, 0, true},
      {SOLVE_BREAK, 7, 0, 0, true},           {SOLVE_STOP, 7, 0, 0, true},
      {SOLVE_BREAK, 0, 0, 0, false},          {SOLVE_BREAK, kAllThreads, 0, 0, false},
      {SOLVE_STOP, kAllThreads, 0, 0, false}, {SOLVE_RUN, kAllThreads, 1, 0, true},
      {SOLVE_RUN, kAllThreads, 2, 0, false},  {SOLVE_RUN, kAllThreads, 0, 1, false},
  };
  for (const TCase& c : cases) {
    TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 11, 1);
    StoreSchedulerState(&f.problem, c.state, c.target);
    SetContextHold(f.root->m_pSearchContext, c.hold);
    f.Ctx().m_byStopRequests = c.cancels;
    StoreSolvedRootPosition(f.root.get());
    EXPECT_EQ(FindMateInfo(f.problem.m_pRegister, 11, f.root.get(), 0, 0) == RESULT_MATE, c.stored)
        << int(c.state) << " " << c.target << " " << int(c.hold) << " " << int(c.cancels);
  }
}

TEST(RootRepetition, KnightOutAndBackRepeats) {
  TRootFixture f("k7/8/1K6/8/8/8/8/1N6 w - -", 9, 1);
  TChessboard* p = f.root.get();
  const TChessMove line[] = {{1, 18, 0, 0}, {56, 57, 0, 0}, {18, 1, 0, 0}, {57, 56, 0, 0}};
  for (TChessMove m : line) {
    TChessboard* next = CopyToNextPly(p);
    ASSERT_NE(next->IsWhiteToMove() ? MakeWhiteMove(next, m) : MakeBlackMove(next, m, 0), 0);
    p = next;
  }
  f.problem.m_shRepetitionStartPlies = 9;
  EXPECT_TRUE(IsPositionRepeatedInLine(p));
  f.problem.m_shRepetitionStartPlies = 7;  // the earlier position has 9 plies left
  EXPECT_FALSE(IsPositionRepeatedInLine(p));
}

// Stages 7-9: after White's capture of a black queen two plies above the
// root, with the heuristics fallback on, the stage-2 pre-search on the root
// itself decides; the fixed first move plays no part then.
TEST(FindMateRoot, PreSearchAfterAQueenCaptureAtStagesSevenToNine) {
  for (const uint8_t fallback : {0, 1}) {
    TRootFixture f("k7/8/1K6/8/8/8/8/qQ6 w - -", 5, 8);
    f.Ctx().m_HeurParams.m_bHeurFallback = fallback;
    TChessboard* capture = CopyToNextPly(f.root.get());
    TChessMove qxa1{1, 0, 0, 0}, kb8{56, 57, 0, 0};
    ASSERT_EQ(MakeWhiteMove(capture, qxa1), MOVE_MADE);
    TChessboard* root = CopyToNextPly(capture);
    ASSERT_EQ(MakeBlackMove(root, kb8, 0), MOVE_MADE);  // 1 Ka8-b8: Qh8 mates now
    f.Ctx().m_FirstMove = TChessMove{0, 8, 0, 0};       // Qa1-a2: no mate in two
    ResetRootEntryTrace();
    EXPECT_EQ((DispatchFindMateRoot<1, 0>(root)) == RESULT_MATE, fallback != 0);
    EXPECT_EQ(LastRootEntryOfThread().depth, 11);
  }
}

// A pause for every thread or a hold of the context: the root waits before
// its fixed first move until the state changes, then plays it or ends.
TEST(FindMateRoot, WaitsOnAPauseOrHoldUntilReleased) {
  struct TCase {
    uint8_t state, hold;                // in force at the call
    uint8_t laterState, laterHold;      // written while the root waits
    TSearchResult expected;
  } const cases[] = {
      {SOLVE_PAUSE, 0, SOLVE_RUN, 0, RESULT_MATE},      // resume: the key is played
      {SOLVE_PAUSE, 0, SOLVE_STOP, 0, RESULT_NO_MATE},  // a stop during the pause
      {SOLVE_RUN, 1, SOLVE_RUN, 0, RESULT_MATE},        // the hold is lifted
      {SOLVE_RUN, 1, SOLVE_RUN, 2, RESULT_NO_MATE},     // the scheduler stops the context
  };
  for (const TCase& c : cases) {
    TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 3, 1);
    StoreSchedulerState(&f.problem, c.state, kAllThreads);
    SetContextHold(f.root->m_pSearchContext, c.hold);
    std::future<TSearchResult> result = std::async(std::launch::async, [&f] { return f.Solve(TChessMove{0, 56, 0, 0}); });
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(60)), std::future_status::timeout);
    StoreSchedulerState(&f.problem, c.laterState, kAllThreads);
    SetContextHold(f.root->m_pSearchContext, c.laterHold);
    EXPECT_EQ(result.get(), c.expected) << int(c.state) << " " << int(c.laterState) << " " << int(c.laterHold);
  }
}

// After each child search the root ends a skip request aimed below it: at
// its own thread, at every thread, or at the worker that searches below it
// (line index 4 here). A 32-bit id whose low 16 bits are that index names
// another thread, and a request at the root's own level is left to the poll.
TEST(RootRestore, EndsOnlyASkipAimedBelowTheRoot) {
  struct TCase {
    int32_t target;
    uint16_t level;
    uint8_t after;
  } const cases[] = {
      {0, 2, SOLVE_RUN},           {kAllThreads, 2, SOLVE_RUN}, {4, 2, SOLVE_RUN},
      {65536 + 4, 2, SOLVE_BREAK}, {5, 2, SOLVE_BREAK},         {kAllThreads, 3, SOLVE_BREAK},
  };
  for (const TCase& c : cases) {
    TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 3, 1);
    f.problem.m_nMultithreadingLevels = 1;
    f.Ctx().m_nWorkerCount = 4;
    StoreSavedSchedulerState(&f.problem, SOLVE_RUN, kAllThreads);
    StoreSchedulerState(&f.problem, SOLVE_BREAK, c.target);
    f.problem.m_shPausePlies = c.level;
    RestoreSolveStateAfterReply(f.root.get());
    EXPECT_EQ(f.problem.m_nSolveState.load(), c.after) << c.target << " " << c.level;
  }
}

// With a spare-record index at or above the root's plies the first move and
// each reply go to spare records of their own, so every reply starts from the
// unchanged first-move position and the answers stay those of the oracle.
TEST(FindMateRoot, SpareRecordsKeepFirstMoveAndReplyApart) {
  const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - -";
  const oracle::Position pos = oracle::FromFen(fen);
  const std::vector<oracle::Move> keys = oracle::MatingKeys(pos, 2);
  TRootFixture f(fen, 3, 1);
  f.Ctx().m_shSpareIndex = kSpareRecords - 1;
  TChessboard* stackRecord = &f.root->m_pSearchContext->m_pPlyStack[3];
  stackRecord->m_pParent = nullptr;
  for (const oracle::Move& m : oracle::LegalMoves(pos))
    EXPECT_EQ(f.Solve(ToEngineMove(m)) == RESULT_MATE, Contains(keys, m)) << oracle::MoveText(m);
  EXPECT_EQ(stackRecord->m_pParent, nullptr);
  EXPECT_EQ(f.root->m_pSearchContext->m_pSpareRecords[3].m_pParent, f.root.get());
}

// One-colour modes 1 and 2 store the root under a marked key. When every
// square of the mark's colour is taken the root is not stored at all: under
// the plain key it would answer positions outside the mode.
TEST(FindMateRoot, OneColourRootWithoutAMarkSquareIsNotStored) {
  // Every square of files b, d, f and h is occupied; files a, c, e, g are empty.
  const char* full = "1k1r1r1r/1p1p1p1p/1p1p1p1p/1b1b1b1n/1B1B1B1N/1P1P1P1P/1P1P1P1P/1K1R1R1R w - -";
  struct TCase {
    int mode;
    bool plainKeyStored;
  } const cases[] = {{0, true}, {1, false}, {2, false}};
  for (const TCase& c : cases) {
    TRootFixture f(full, 11, 1);
    f.root->m_cLineState = static_cast<uint8_t>((f.root->m_cLineState & ~LS_ONE_COLOUR_MASK) | c.mode);
    StoreSolvedRootPosition(f.root.get());
    f.root->m_cLineState &= static_cast<uint8_t>(~LS_ONE_COLOUR_MASK);
    EXPECT_EQ(FindMateInfo(f.problem.m_pRegister, 11, f.root.get(), 0, 0) == RESULT_MATE, c.plainKeyStored) << c.mode;
    EXPECT_EQ(f.root->m_aBoard[0], 0) << c.mode;  // the mode-2 mark is gone again
  }
}

}  // namespace
