#include <gtest/gtest.h>

#include <algorithm>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/register_mate_search.h"
#include "engine/position/search_context.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "storage/registers/temporary_register.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

constexpr Square sq(int file, int rank) { return MakeSquare(file, rank); }
constexpr TChessMove kNoMove{0xFF, 0xFF, 0, 0};

bool SameMove(const TChessMove& a, const TChessMove& b) { return a.From == b.From && a.To == b.To; }

// A problem with its temporary register, and positions that belong to it.
class RegisterMateSearchTest : public ::testing::Test {
 protected:
  RegisterMateSearchTest() { m_Problem.m_pRegister = &m_Register; }

  // A position `plies` plies left; with `linePlies` above it the position lies below the line's root.
  ContextBoard Board(const char* fen, uint16_t plies, uint16_t linePlies = 0) {
    ContextBoard board = ContextBoardFromFen(fen, plies);
    board->m_pProblem = &m_Problem;
    if (linePlies != 0) board->m_shLinePlies = linePlies;
    return board;
  }

  TProblem m_Problem;
  TAggregatedTemporaryChessboardRegister m_Register;
};

TEST_F(RegisterMateSearchTest, AgreesWithOracleAtTheRoot) {
  const char* kFens[] = {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "kbK5/pp6/1P6/8/8/8/8/R7 w - -",
                         "2k5/8/2K5/8/8/8/8/3R4 w - -",   "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
                         "6rk/6pp/8/6N1/8/8/8/6K1 w - -", "7k/8/7K/8/8/8/8/6R1 w - -"};
  for (const char* fen : kFens) {
    const oracle::Position reference = oracle::FromFen(fen);
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE(std::string(fen) + " n=" + std::to_string(n));
      ContextBoard board = Board(fen, static_cast<uint16_t>(2 * n - 1));
      TChessMove key = kNoMove;
      const bool expected = oracle::WhiteMatesIn(reference, n);
      EXPECT_EQ(FindMateWithRegisterStores(board.get(), static_cast<uint16_t>(2 * n - 1), &key) == 1, expected);
      if (!expected || SameMove(key, kNoMove)) continue;  // the mate-in-one pre-test names no move
      const auto keys = oracle::MatingKeys(reference, n);
      EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
                              [&](const oracle::Move& m) { return m.from == key.From && m.to == key.To; }));
    }
  }
}

TEST_F(RegisterMateSearchTest, RegistersAreAskedOnlyBelowTheRoot) {
  const char* fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - -";  // Ra8 mates
  ContextBoard below = Board(fen, 11, 13);
  m_Register.Insert(11, below.get(), false);  // a stored "no mate" that contradicts the board
  TChessMove key = kNoMove;
  EXPECT_EQ(FindMateWithRegisterStores(below.get(), 3, &key), 0);

  ContextBoard root = Board(fen, 11);
  EXPECT_EQ(FindMateWithRegisterStores(root.get(), 3, &key), 1);
  EXPECT_TRUE(SameMove(key, TChessMove{sq(0, 0), sq(0, 7), 0, 0}));
}

TEST_F(RegisterMateSearchTest, MateIsStoredAtThePliesLeft) {
  ContextBoard below = Board("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 11, 13);
  TChessMove key = kNoMove;
  ASSERT_EQ(FindMateWithRegisterStores(below.get(), 3, &key), 1);
  TChessboardRegisterEntry entry;
  ASSERT_TRUE(m_Register.FindEntryCopy(below.get(), &entry));
  EXPECT_EQ(entry.MovesMate, 11);
}

TEST_F(RegisterMateSearchTest, NoMateStoreKeepsTheHeuristicWords) {
  ContextBoard below = Board("r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 11, 13);
  below->Heur = SH_CAPTUREKNIGHT;
  below->HeurParams = 0x5A5A;
  TChessMove key = kNoMove;
  ASSERT_EQ(FindMateWithRegisterStores(below.get(), 3, &key), 0);
  EXPECT_EQ(FindMateInfo(&m_Register, 11, below.get(), SH_CAPTUREKNIGHT, 0x5A5A), REGISTER_NO_MATE_UNDER_HEURISTICS);
  EXPECT_EQ(FindMateInfo(&m_Register, 11, below.get(), SH_CAPTUREKNIGHT, 0x5A5B), REGISTER_NO_ENTRY);
}

TEST_F(RegisterMateSearchTest, NothingIsStoredWhileTheSolveIsStopped) {
  ContextBoard below = Board("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 11, 13);
  m_Problem.m_nSolveState = SOLVE_STOP;
  TChessMove key = kNoMove;
  EXPECT_EQ(FindMateWithRegisterStores(below.get(), 3, &key), 0);  // stops before the first candidate
  EXPECT_EQ(m_Register.GetItemCount(), 0u);
}

TEST_F(RegisterMateSearchTest, RootFilterLeavesCaptureKnightSet) {
  ContextBoard root = Board("r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 3);
  root->Heur = 0;
  TChessMove key = kNoMove;
  FindMateWithRegisterStores(root.get(), 3, &key);
  EXPECT_NE(root->Heur & SH_CAPTUREKNIGHT, 0u);
}

TEST_F(RegisterMateSearchTest, OppositionPreTestAnswersAtAnyDepth) {
  // Black king e8 on the edge, White king e6: Rh8 mates, found before any candidate.
  ContextBoard root = Board("4k3/8/4K3/8/8/8/8/7R w - -", 5);
  TChessMove key = kNoMove;
  EXPECT_EQ(FindMateWithRegisterStores(root.get(), 5, &key), 1);
  EXPECT_TRUE(SameMove(key, kNoMove));
}

TEST_F(RegisterMateSearchTest, SafeKnightCaptureIsDecidedByTheWorkerSearch) {
  // No mate in one; Rxh7 (no pawn to retake) mates next move. Depth 1 finds it
  // through the knight rule alone.
  ContextBoard root = Board("k7/7n/1K6/8/8/8/8/7R w - -", 3);
  TChessMove key = kNoMove;
  EXPECT_EQ(FindMateWithRegisterStores(root.get(), 1, &key), 1);
  EXPECT_TRUE(SameMove(key, TChessMove{sq(7, 0), sq(7, 6), 0, 0}));
}

TEST_F(RegisterMateSearchTest, RegisterKeyNeedsNoCastlingOrEnPassant) {
  ContextBoard castling = Board("r3k2r/8/8/8/8/8/8/4K3 w - -", 11);
  EXPECT_FALSE(IsRegisterKeyUsable(castling.get()));
  ContextBoard plain = Board("4k3/8/8/8/8/8/8/4K3 w - -", 11);
  EXPECT_TRUE(IsRegisterKeyUsable(plain.get()));

  ContextBoard before = Board("4k3/3p4/8/4P3/8/8/8/4K3 b - -", 12);
  TChessMove doubleStep{sq(3, 6), sq(3, 4), 0, 0};
  TChessboard* after = CopyToNextPly(before.get());
  ASSERT_EQ(MakeBlackMove(after, doubleStep, 0), MOVE_MADE);
  EXPECT_FALSE(IsRegisterKeyUsable(after));
  EXPECT_FALSE(AreRegisterStoreConditionsMet(after));
}

TEST_F(RegisterMateSearchTest, BlackNodeNeedsEveryReplyMated) {
  // Black checkmated counts as lost; Black stalemated does not.
  ContextBoard mated = Board("R5k1/5ppp/8/8/8/8/8/6K1 b - -", 2);
  EXPECT_TRUE(DoAllRepliesLoseWithRegisterStores(mated.get(), 2));
  ContextBoard stalemated = Board("k7/2Q5/1K6/8/8/8/8/8 b - -", 2);
  EXPECT_FALSE(DoAllRepliesLoseWithRegisterStores(stalemated.get(), 2));
}

}  // namespace
