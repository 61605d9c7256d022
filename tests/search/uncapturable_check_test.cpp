#include <gtest/gtest.h>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/search/cut_tests.h"
#include "engine/search/uncapturable_check.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// The oracle's answer: some legal checking move of the White man on `square`
// after which no legal Black reply captures the moved man (en passant
// included).
bool OracleHasUncapturableCheck(const char* fen, int square) {
  const oracle::Position pos = oracle::FromFen(fen);
  for (const oracle::Move& move : oracle::LegalMoves(pos)) {
    if (move.from != square) continue;
    const oracle::Position after = oracle::Play(pos, move);
    if (!oracle::InCheck(after)) continue;
    bool taken = false;
    for (const oracle::Move& reply : oracle::LegalMoves(after)) {
      const bool enPassant = after.board[reply.from] == 'p' && reply.to == after.epSquare;
      taken |= (enPassant ? reply.to + 8 : reply.to) == move.to;
    }
    if (!taken) return true;
  }
  return false;
}

TEST(UncapturableCheck, AnswersTable) {
  struct TCase {
    const char* fen;
    const char* square;
    uint8_t expected;
  } cases[] = {
      {"7k/8/8/8/8/8/8/K2Q4 w - -", "e4", 0},     // empty square
      {"7k/8/8/8/8/8/8/K2Q4 w - -", "d1", 1},     // Qd4+ or Qd8+ cannot be taken
      {"7k/8/8/8/8/8/8/K2Q4 w - -", "a1", 0},     // the king gives no check
      {"7k/6p1/8/8/8/8/8/K5Q1 w - -", "g1", 1},   // Qh1+ along the open h-file
      {"7k/6pp/8/8/8/8/8/K6R w - -", "h1", 0},    // only Rxh7+, and the king takes back
      {"6k1/8/8/8/8/8/8/K4N2 w - -", "f1", 0},    // the knight has no checking move
      {"6k1/8/8/8/6N1/8/8/K7 w - -", "g4", 1},    // Nf6+ and Nh6+ stand safe
      {"6k1/6p1/8/8/6N1/8/8/K7 w - -", "g4", 0},  // the g7 pawn takes on f6 and on h6
      {"7k/8/8/8/8/8/K7/6R1 w - -", "g1", 1},     // Rh1+
      {"7k/8/8/8/8/8/K7/1r4R1 w - -", "g1", 0},   // Rh1+ is taken along the rank, Rg8+ by the king
      {"7k/8/8/8/3N4/8/8/B6K w - -", "d4", 1},    // a knight move uncovers the bishop
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.square);
    ASSERT_EQ(OracleHasUncapturableCheck(c.fen, Sq(c.square)), c.expected == 1);
    ContextBoard board = ContextBoardFromFen(c.fen, 3);
    EXPECT_EQ(HasUncapturableCheckByFigure(board.get(), Sq(c.square)), c.expected);
    // Without a played line there is nothing to repeat.
    EXPECT_EQ(HasUncapturableCheckByFigureIgnoringRepetition(board.get(), Sq(c.square)), c.expected);
  }
}

TEST(UncapturableCheck, BlackToMoveAsksAfterAPass) {
  ContextBoard board = ContextBoardFromFen("7k/8/8/8/8/8/8/K2Q4 b - -", 4);
  EXPECT_EQ(HasUncapturableCheckByFigure(board.get(), Sq("d1")), 1);
  EXPECT_EQ(board->m_shPliesLeft, 4);  // the position itself is unchanged
}

TEST(UncapturableCheck, PawnCheckTakenEnPassantIsNotSafe) {
  // e2-e4+ against the king on f5, the pawn covered by the g3 knight: Black's
  // d4 pawn takes it en passant; without that pawn the check is safe.
  ContextBoard board = ContextBoardFromFen("8/8/8/5k2/3p4/6N1/4P3/K7 w - -", 3);
  EXPECT_EQ(HasUncapturableCheckByFigure(board.get(), Sq("e2")), 0);
  ContextBoard noTaker = ContextBoardFromFen("8/8/8/5k2/8/6N1/4P3/K7 w - -", 3);
  EXPECT_EQ(HasUncapturableCheckByFigure(noTaker.get(), Sq("e2")), 1);
}

// ---- cut tests ----

struct TCutFixture {
  TProblem problem{1u};
  ContextBoard board;
  explicit TCutFixture(const char* fen) : board(ContextBoardFromFen(fen, 5)) {
    board->m_pProblem = &problem;
    board->m_cPass = 1;
  }
  TChessboard* Play(const char* from, const char* to, uint32_t heur, bool strict) {
    board->Heur = heur;
    board->m_pSearchContext->m_State.p.m_bStrictEdge = strict ? 1 : 0;
    TChessboard* child = CopyToNextPly(board.get());
    TChessMove move{Sq(from), Sq(to), 0, 0};
    EXPECT_EQ(MakeWhiteMove(child, move), MOVE_MADE);
    child->Heur = heur;
    return child;
  }
};

TEST(CutTests, BishopLeavingTheKingsDiagonalTable) {
  const uint32_t both = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
  struct TCase {
    uint32_t heur;
    bool strict;
    bool cut;
  } cases[] = {{both, true, true}, {both, false, false}, {SH_KEEPKINGONTHEEDGE, true, false}};
  for (const TCase& c : cases) {
    TCutFixture f("7k/8/8/8/8/8/1B6/K5R1 w - -");  // Bb2 on the long diagonal of h8
    TChessboard* child = f.Play("b2", "c1", c.heur, c.strict);
    EXPECT_EQ(IsCutAfterWhiteMove(child).m_bCut, c.cut) << c.heur << " strict " << c.strict;
  }
}

// How many White men check the black king after the move (2: a double check).
int CountWhiteCheckersAfter(const char* fen, const char* from, const char* to) {
  return oracle::CountWhiteCheckers(oracle::Play(oracle::FromFen(fen), oracle::Move{Sq(from), Sq(to), 0}));
}

TEST(CutTests, AssertSurroundedNeverCutsADoubleCheck) {
  // One position, two moves: a double check, and a single check that leaves
  // the king as many or more flights and is cut by the flight test.
  const struct {
    const char* fen;
    const char* from;
    const char* twice;
    const char* once;
  } cases[] = {
      {"K7/8/8/4k3/8/4N3/8/4R3 w - -", "e3", "g4", "c2"},  // the knight uncovers the rook
      {"K7/8/8/4k3/3N4/8/1B6/8 w - -", "d4", "f3", "b3"},  // the knight uncovers the bishop
      {"K7/8/8/4k3/8/4B3/8/4R3 w - -", "e3", "c3", "f2"},  // the bishop uncovers the rook
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.from + "-" + c.twice);
    ASSERT_EQ(CountWhiteCheckersAfter(c.fen, c.from, c.twice), 2);
    ASSERT_EQ(CountWhiteCheckersAfter(c.fen, c.from, c.once), 1);
    for (const bool filterMark : {true, false}) {
      TCutFixture f(c.fen);
      if (filterMark) f.board->m_shHeurFlags |= HF_FILTER_MARK;
      TChessboard* once = f.Play(c.from, c.once, SH_ASSERTBLACKKINGSURROUNDED, false);
      ASSERT_TRUE(once->IsBlackInCheck());
      ASSERT_NE(once->m_cBlackKingChecker, MULTIPLE_CHECKERS);
      if (filterMark) {
        EXPECT_TRUE(IsCutAfterWhiteMove(once).m_bCut);
      }
      TChessboard* twice = f.Play(c.from, c.twice, SH_ASSERTBLACKKINGSURROUNDED, false);
      ASSERT_EQ(twice->m_cBlackKingChecker, MULTIPLE_CHECKERS);
      EXPECT_FALSE(IsCutAfterWhiteMove(twice).m_bCut) << (filterMark ? "with" : "without") << " the filter mark";
    }
  }
  EXPECT_TRUE(HasCutTestHeuristics(SH_ASSERTBLACKKINGSURROUNDED));
  EXPECT_FALSE(HasCutTestHeuristics(SH_ONECOLORPLAYPOSSIBLE));
}

TEST(CutTests, MarkedReplyTestsNeedTheMark) {
  // Without the 0x80 mark on Black's last move the promoted-figure tests never cut.
  TCutFixture f("7k/8/8/8/8/8/8/K6R w - -");
  TChessboard* child = f.Play("h1", "h2", SH_DONTLETPROMOTEDFIGUREMOVE | SH_DONTLETPROMOTEDQUEENMOVE, false);
  EXPECT_FALSE(IsCutAfterWhiteMove(child).m_bCut);
}

}  // namespace
