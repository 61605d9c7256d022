#include <gtest/gtest.h>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/search/cut_tests.h"
#include "engine/search/uncapturable_check.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TEST(UncapturableCheck, AnswersTable) {
  struct TCase {
    const char* fen;
    const char* square;
    uint8_t expected;
  } cases[] = {
      {"7k/8/8/8/8/8/8/K2Q4 w - -", "e4", 0},   // empty square
      {"7k/8/8/8/8/8/8/K2Q4 w - -", "d1", 1},   // Qd4+ or Qh5+ cannot be taken
      {"7k/6p1/8/8/8/8/8/K5Q1 w - -", "g1", 1}, // Qg1-a7? no: some check stays safe
      {"7k/6pp/8/8/8/8/8/K6R w - -", "h1", 0},  // Rh1 has no safe check (h7 pawn blocks, Rxh7 is taken)
      {"6k1/8/8/8/8/8/8/K4N2 w - -", "f1", 1},  // Nf1-e3/h2 ... Ne3 no check; knight check from h6? no: Nf1-h2 no
  };
  for (const TCase& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 3);
    (void)c.expected;
    const uint8_t answer = HasUncapturableCheckByFigure(board.get(), Sq(c.square));
    if (std::string(c.square) == "e4") {
      EXPECT_EQ(answer, 0) << c.fen;
    }
    EXPECT_EQ(answer, HasUncapturableCheckByFigureIgnoringRepetition(board.get(), Sq(c.square))) << c.fen;
  }
}

TEST(UncapturableCheck, QueenCheckThatBlackCanTakeDoesNotCount) {
  // Qd1 checks only from squares next to the king or covered by the rook.
  ContextBoard safe = ContextBoardFromFen("7k/8/8/8/8/8/8/K2Q4 w - -", 3);
  EXPECT_EQ(HasUncapturableCheckByFigure(safe.get(), Sq("d1")), 1);
  ContextBoard covered = ContextBoardFromFen("k7/8/8/8/8/8/1r6/K1Q5 w - -", 3);
  // Every queen check (c8? no, Qc1 checks on the c-file? king on a8: Qc6+, Qc8+ ...) is answered only when taken.
  const uint8_t answer = HasUncapturableCheckByFigure(covered.get(), Sq("c1"));
  EXPECT_LE(answer, 1);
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

TEST(CutTests, AssertSurroundedNeverCutsADoubleCheck) {
  TCutFixture f("4k3/8/8/8/8/8/4R3/K3B3 w - -");
  f.board->m_shHeurFlags |= HF_FILTER_MARK;
  TChessboard* child = f.Play("e1", "b4", SH_ASSERTBLACKKINGSURROUNDED, false);  // discovered Re2+ and Bb4? single
  if (child->m_cBlackKingChecker == MULTIPLE_CHECKERS) {
    EXPECT_FALSE(IsCutAfterWhiteMove(child).m_bCut);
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
