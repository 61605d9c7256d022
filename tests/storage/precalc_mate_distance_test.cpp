#include <gtest/gtest.h>

#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/fen.h"
#include "storage/registers/precalc_mate_distance.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

constexpr Square sq(int file, int rank) { return MakeSquare(file, rank); }

// Installs a source of stored values for one test.
class TSourceScope {
 public:
  explicit TSourceScope(TStandinMateSource source) : m_Previous(SetStandinMateSource(source)) {}
  ~TSourceScope() { SetStandinMateSource(m_Previous); }

 private:
  TStandinMateSource m_Previous;
};

// Stored values as the oracle knows them, looked up to a mate in one.
bool OracleMateInOne(const TChessboard* position, int16_t* plies) {
  const std::string fen = GetFENString(position, true) + (position->IsWhiteToMove() ? " w" : " b");
  *plies = oracle::MateDistance(oracle::FromFen(fen), 1) == 1 ? 1 : 0;
  return true;
}

bool NothingMates(const TChessboard*, int16_t* plies) {
  *plies = 0;
  return true;
}

TGlobalRegister* RegisterOf(const TChessboard* position) { return GetGlobalRegisterIfLoaded(position); }

TEST(PrecalcMateDistanceTest, AgreesWithOracleUpToMateInTwo) {
  TSourceScope scope(OracleMateInOne);
  const char* kFens[] = {"k7/8/1K6/8/8/8/8/6Q1 w", "k7/8/2K5/8/8/8/8/6Q1 w", "7k/8/5K2/8/8/8/8/6R1 w",
                         "2k5/8/2K5/8/8/8/8/3R4 w"};
  for (const char* fen : kFens) {
    SCOPED_TRACE(fen);
    ContextBoard board = ContextBoardFromFen(fen, 21);
    const int n = oracle::MateDistance(oracle::FromFen(fen), 2);
    ASSERT_NE(n, 0);
    EXPECT_EQ(ComputeMateDistanceFromPrecalc(board.get(), RegisterOf(board.get())), 2 * n - 1);
  }
}

TEST(PrecalcMateDistanceTest, EveryMoveRefutedGivesZero) {
  TSourceScope scope(NothingMates);
  ContextBoard board = ContextBoardFromFen("k7/8/2K5/8/8/8/8/6Q1 w", 21);
  EXPECT_EQ(ComputeMateDistanceFromPrecalc(board.get(), RegisterOf(board.get())), 0);
  // A mate at once needs no stored value.
  ContextBoard mate = ContextBoardFromFen("k7/8/1K6/8/8/8/8/6Q1 w", 21);
  EXPECT_EQ(ComputeMateDistanceFromPrecalc(mate.get(), RegisterOf(mate.get())), 1);
}

// After Black's d7-d5 beside the e5 pawn the stored value is 7; every other
// position is stored as a mate in one.
bool DoubleStepStoredAsSeven(const TChessboard* position, int16_t* plies) {
  const bool afterDoubleStep = position->m_aBoard[sq(3, 4)] == BLACK_PAWN && position->m_aBoard[sq(4, 4)] == WHITE_PAWN;
  *plies = afterDoubleStep ? 7 : 1;
  return true;
}

TEST(PrecalcMateDistanceTest, EnPassantCaptureShortensTheDoubleStepReply) {
  TSourceScope scope(DoubleStepStoredAsSeven);
  // e5 is blocked by e6, so each White move leaves d7-d5 to Black.
  ContextBoard board = ContextBoardFromFen("7k/3p4/4p3/4P3/8/8/8/K7 w", 21);
  // The double step counts min(7, 3) + 2 = 5 plies, every other reply 1 + 2.
  EXPECT_EQ(ComputeMateDistanceFromPrecalc(board.get(), RegisterOf(board.get())), 5);
}

TEST(PrecalcMateDistanceTest, MissingRegisterStopsWithTheMessage) {
  TSourceScope scope(nullptr);
  ContextBoard board = ContextBoardFromFen("k7/8/2K5/8/8/8/8/6Q1 w", 21);
  try {
    ComputeMateDistanceFromPrecalc(board.get(), nullptr);
    FAIL() << "no exception";
  } catch (const SolverError& error) {
    const std::string& text = error.Message();
    EXPECT_EQ(text.rfind("Register not found or loaded for position ", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 2), " !");
  }
}

TEST(PrecalcMateDistanceTest, TooFewPliesForTheTwoPliesBelow) {
  TSourceScope scope(NothingMates);
  ContextBoard board = ContextBoardFromFen("k7/8/1K6/8/8/8/8/6Q1 w", 1);
  EXPECT_EQ(ComputeMateDistanceFromPrecalc(board.get(), RegisterOf(board.get())), 0);
}

}  // namespace
