// White's move maker: en passant guards, checker fields of en passant, and the
// heuristic bookkeeping the maker keeps (marks, counters, DLFU, edge rules,
// knights-only endings) with the differences of the window and light makers.
#include <gtest/gtest.h>

#include <string>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }
TChessMove Mv(const char* from, const char* to, uint8_t promotion = 0) { return {Sq(from), Sq(to), promotion, 0}; }

TSearchState::Plain& Ctx(TChessboard* position) { return position->m_pSearchContext->m_State.p; }

// Plays Black's move on the next ply record; it must be made.
TChessboard* PlayBlack(TChessboard* position, TChessMove move) {
  TChessboard* next = CopyToNextPly(position);
  EXPECT_NE(MakeBlackMove(next, move, 0), MOVE_REFUSED);
  return next;
}

uint8_t PlayWhite(TChessboard* position, TChessMove move, TChessboard** out = nullptr,
                  TWhiteMoveRules rules = TWhiteMoveRules::Search) {
  TChessboard* next = CopyToNextPly(position);
  const uint8_t result = MakeWhiteMoveWithRules(next, move, rules);
  if (out) *out = next;
  return result;
}

// ---------------------------------------------------------------------------
// En passant
// ---------------------------------------------------------------------------

TEST(MakeWhiteMoveReview, DiagonalPawnStepOntoAnEmptiedSquareIsNoEnPassant) {
  // Mode 3 takes the first black bishop (c6) off the board on White's first
  // move, so b5xc6 lands on an empty square. Nothing stands behind it to be
  // taken en passant: the move is refused and the c5 man stays.
  struct Case {
    const char* name;
    const char* fen;
  };
  const Case cases[] = {
      {"a white knight behind the target", "4k3/8/2b5/1PN5/8/8/8/4K3 w"},
      {"an empty square behind the target", "4k3/8/2b5/1P6/8/8/8/4K3 w"},
      {"a black pawn that did not just step", "4k3/8/2b5/1Pp5/8/8/8/4K3 w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen(c.fen, 5);
    root->m_cLineState = 3;
    TChessboard* next = nullptr;
    EXPECT_EQ(PlayWhite(root.get(), Mv("b5", "c6"), &next), MOVE_REFUSED);
    // Another first move is made and removes the bishop as usual.
    EXPECT_EQ(PlayWhite(root.get(), Mv("e1", "d2"), &next), MOVE_MADE);
    EXPECT_EQ(next->m_aBoard[Sq("c6")], 0);
  }
}

TEST(MakeWhiteMoveReview, EnPassantTakesTheCheckingPawn) {
  // c7-c5 checks the king on d4; b5xc6 en passant removes the checker.
  ContextBoard root = ContextBoardFromFen("4k3/2p5/8/1P6/3K4/8/8/8 b", 4);
  TChessboard* after = PlayBlack(root.get(), Mv("c7", "c5"));
  ASSERT_EQ(after->m_cWhiteKingChecker, Sq("c5"));
  TChessboard* next = nullptr;
  TChessMove ep = Mv("b5", "c6");
  ASSERT_EQ(PlayWhite(after, ep, &next), MOVE_MADE);
  EXPECT_EQ(next->m_LastMove.Flag, 1);
  EXPECT_EQ(next->m_aBoard[Sq("c5")], 0);
  EXPECT_EQ(next->m_nBlackPawns, 0);
}

TEST(MakeWhiteMoveReview, EnPassantLineCheckerWinsOverTheSecondLine) {
  // The king on d4 was in check from a7; c7-c5 blocked. d5xc6 en passant
  // opens a7-d4 again and the d-file to the rook on d8: the field names the
  // bishop on the captured pawn's line, not a double check.
  ContextBoard root = ContextBoardFromFen("3R4/B1p5/8/3P4/3k4/8/8/7K b", 4);
  TChessboard* after = PlayBlack(root.get(), Mv("c7", "c5"));
  TChessboard* next = nullptr;
  ASSERT_EQ(PlayWhite(after, Mv("d5", "c6"), &next), MOVE_MADE);
  EXPECT_EQ(next->m_cBlackKingChecker, Sq("a7"));
}

// ---------------------------------------------------------------------------
// Marks and counters of the heuristic state
// ---------------------------------------------------------------------------

TEST(MakeWhiteMoveReview, HeuristicMarksAfterOneMove) {
  struct Case {
    const char* name;
    const char* fen;
    TChessMove move;
    int16_t flagsBefore;
    uint16_t stateBefore;
    int16_t flagsMask;  // bits of m_shHeurFlags compared
    int16_t flagsAfter;
    uint16_t stateMask;  // bits of m_shHeurState compared
    uint16_t stateAfter;
  };
  const int16_t minor = HF_NO_MATE_WITH_SINGLE_MINOR;
  const Case cases[] = {
      {"queen promotion marks the queen", "4k3/1P6/8/8/8/8/8/4K3 w", Mv("b7", "b8", QUEEN), 0, 0, 0, 0,
       HS_WHITE_PROMOTED_QUEEN, HS_WHITE_PROMOTED_QUEEN},
      {"knight promotion leaves the queen mark", "4k3/1P6/8/8/8/8/8/4K3 w", Mv("b7", "b8", KNIGHT), 0, 0, 0, 0,
       HS_WHITE_PROMOTED_QUEEN, 0},
      {"rook promotion clears the single-minor flag", "4k3/1P6/8/8/8/8/8/4K3 w", Mv("b7", "b8", ROOK), minor, 0,
       minor, 0, 0, 0},
      {"a quiet move keeps the single-minor flag", "4k3/1P6/8/8/8/8/8/4K3 w", Mv("e1", "e2"), minor, 0, minor,
       minor, 0, 0},
      {"an unmarked move clears the root mark", "4k3/8/8/8/8/8/8/R3K3 w", Mv("a1", "a2"), 0, HS_ROOT_MARK, 0, 0,
       HS_ROOT_MARK, 0},
      {"a marked move keeps the root mark", "4k3/8/8/8/8/8/8/R3K3 w", Mv("a1", "a2", PROMOTION_MARK_HIGH), 0,
       HS_ROOT_MARK, 0, 0, HS_ROOT_MARK, HS_ROOT_MARK},
      {"rook pawn with a dark bishop: pawn move sets the mark", "4k3/8/8/8/8/8/P7/2B1K3 w", Mv("a2", "a3"), 0, 0, 0,
       0, HS_WRONG_ROOK_PAWN, HS_WRONG_ROOK_PAWN},
      {"rook pawn with a dark bishop: bishop move sets the mark", "4k3/8/8/8/8/8/P7/2B1K3 w", Mv("c1", "d2"), 0, 0,
       0, 0, HS_WRONG_ROOK_PAWN, HS_WRONG_ROOK_PAWN},
      {"rook pawn with a light bishop: no mark", "4k3/8/8/8/8/8/P7/3BK3 w", Mv("a2", "a3"), 0, 0, 0, 0,
       HS_WRONG_ROOK_PAWN, 0},
      {"the pawn leaves the rook file: mark cleared", "4k3/8/8/8/8/1n6/P7/2B1K3 w", Mv("a2", "b3"), 0,
       HS_WRONG_ROOK_PAWN, 0, 0, HS_WRONG_ROOK_PAWN, 0},
      {"a bare black king sets its flag", "4k3/8/8/8/8/8/r7/R3K3 w", Mv("a1", "a2"), 0, 0, HF_BLACK_KING_ALONE,
       HF_BLACK_KING_ALONE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen(c.fen, 5);
    root->m_shHeurFlags = c.flagsBefore;
    root->m_shHeurState = static_cast<uint16_t>((root->m_shHeurState & ~HS_ROOT_MARK) | c.stateBefore);
    TChessMove move = c.move;
    TChessboard* next = nullptr;
    ASSERT_EQ(PlayWhite(root.get(), move, &next), MOVE_MADE);
    EXPECT_EQ(next->m_shHeurFlags & c.flagsMask, c.flagsAfter);
    EXPECT_EQ(next->m_shHeurState & c.stateMask, c.stateAfter);
  }
}

TEST(MakeWhiteMoveReview, TakingAPromotedManLowersThePromotionCounter) {
  // a2-a1=Q, then the rook takes the new queen: it began the line as a pawn.
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/p7/1R2K3 b", 6);
  TChessboard* after = PlayBlack(root.get(), Mv("a2", "a1", QUEEN));
  after->m_shHeurState = static_cast<uint16_t>((after->m_shHeurState & ~HS_PROMOTED_BLACK_MASK) | 1);
  TChessboard* next = nullptr;
  ASSERT_EQ(PlayWhite(after, Mv("b1", "a1"), &next), MOVE_MADE);
  EXPECT_EQ(next->m_shHeurState & HS_PROMOTED_BLACK_MASK, 0);

  // A queen that stood there from the start does not count.
  ContextBoard other = ContextBoardFromFen("4k3/8/8/8/8/8/8/qR2K3 b", 6);
  TChessboard* quiet = PlayBlack(other.get(), Mv("e8", "d8"));
  quiet->m_shHeurState = static_cast<uint16_t>((quiet->m_shHeurState & ~HS_PROMOTED_BLACK_MASK) | 1);
  ASSERT_EQ(PlayWhite(quiet, Mv("b1", "a1"), &next), MOVE_MADE);
  EXPECT_EQ(next->m_shHeurState & HS_PROMOTED_BLACK_MASK, 1);
}

// ---------------------------------------------------------------------------
// Capture bookkeeping and the differences of the light and window makers
// ---------------------------------------------------------------------------

TEST(MakeWhiteMoveReview, DlfuSlotsAndKeySquareAfterCaptures) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/r6n/R3K2R w", 5);
  root->Heur = SH_DONTLETFIGUREUNBLOCK | SH_KEYSQUARE;
  root->m_aDLFUSquares[0] = Sq("a2");
  root->m_aDLFUSquares[1] = Sq("h2");
  root->m_shHeurState |= HS_KEYSQUARE_MARK;
  Ctx(root.get()).m_HeurParams.m_sqKeySquare = Sq("b3");
  TChessboard* next = nullptr;

  // The rook on a2 is taken next to the key square: the key-square heuristic ends.
  ASSERT_EQ(PlayWhite(root.get(), Mv("a1", "a2"), &next), MOVE_MADE);
  EXPECT_EQ(next->m_aDLFUSquares[0], NO_SQUARE);
  EXPECT_EQ(next->m_aDLFUSquares[1], Sq("h2"));
  EXPECT_EQ(next->Heur, SH_DONTLETFIGUREUNBLOCK);
  EXPECT_EQ(next->m_shHeurState & HS_KEYSQUARE_MARK, 0);

  // A knight taken far from the key square only frees its slot.
  ASSERT_EQ(PlayWhite(root.get(), Mv("h1", "h2"), &next), MOVE_MADE);
  EXPECT_EQ(next->m_aDLFUSquares[1], NO_SQUARE);
  EXPECT_EQ(next->Heur, SH_DONTLETFIGUREUNBLOCK | SH_KEYSQUARE);

  // The light maker keeps neither the slots nor the ply value.
  Ctx(root.get()).m_aPlyValue[4] = 7;
  ASSERT_EQ(PlayWhite(root.get(), Mv("h1", "h2"), &next, TWhiteMoveRules::Light), MOVE_MADE);
  EXPECT_EQ(next->m_aDLFUSquares[1], Sq("h2"));
  EXPECT_EQ(Ctx(root.get()).m_aPlyValue[4], 7);
  ASSERT_EQ(PlayWhite(root.get(), Mv("h1", "h2"), &next), MOVE_MADE);
  EXPECT_EQ(Ctx(root.get()).m_aPlyValue[4], 0);
}

TEST(MakeWhiteMoveReview, KnightsOnlyEndingsAfterACapture) {
  struct Case {
    const char* name;
    const char* fen;
    TChessMove move;
    uint16_t plies;
    uint8_t search;  // MakeWhiteMove
    uint8_t window;  // MakeWhiteMoveOnGuiBoard
  };
  const Case cases[] = {
      {"two knights mate the bare king", "7k/5r2/5NK1/4N3/8/8/8/8 w", Mv("e5", "f7"), 5, MOVE_MADE, MOVE_MADE},
      {"two knights check, the king has a flight", "7k/5r2/5N2/4N1K1/8/8/8/8 w", Mv("e5", "f7"), 5, MOVE_REFUSED,
       MOVE_MADE},
      {"one knight left with the bare king", "7k/5r2/6K1/4N3/8/8/8/8 w", Mv("e5", "f7"), 5, MOVE_REFUSED, MOVE_MADE},
      {"no rule with one ply left", "7k/5r2/6K1/4N3/8/8/8/8 w", Mv("e5", "f7"), 1, MOVE_MADE, MOVE_MADE},
      {"black queen left, cornered king in check", "7k/q4r2/6K1/4N3/8/8/8/8 w", Mv("e5", "f7"), 5, MOVE_MADE,
       MOVE_MADE},
      {"black queen left, no check", "7k/8/6K1/3N4/8/2r5/8/q7 w", Mv("d5", "c3"), 5, MOVE_REFUSED, MOVE_MADE},
      {"black knight left: no rule", "7k/n4r2/6K1/4N3/8/8/8/8 w", Mv("e5", "f7"), 5, MOVE_MADE, MOVE_MADE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen(c.fen, c.plies);
    EXPECT_EQ(PlayWhite(root.get(), c.move), c.search);
    EXPECT_EQ(PlayWhite(root.get(), c.move, nullptr, TWhiteMoveRules::GuiBoard), c.window);
  }
}

TEST(MakeWhiteMoveReview, EdgeHeuristicsRelaxAfterTakingTheLastPiece) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/7n/4K2R w", 11);
  TSearchState::Plain& c = Ctx(root.get());
  c.m_bEdgeRelaxation = 1;
  c.m_bEdgeRelaxGate1 = 1;
  TChessboard* next = nullptr;

  root->Heur = SH_KEEPKINGONTHEEDGE;
  ASSERT_EQ(PlayWhite(root.get(), Mv("h1", "h2"), &next), MOVE_MADE);
  EXPECT_EQ(next->Heur, SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK);

  c.m_bEdgeRelaxGate1 = 0;  // the gate keeps the heuristic
  ASSERT_EQ(PlayWhite(root.get(), Mv("h1", "h2"), &next), MOVE_MADE);
  EXPECT_EQ(next->Heur, SH_KEEPKINGONTHEEDGE);

  root->Heur = SH_CAPTUREKNIGHT | SH_KEEPKINGWITHINEXTEDGE;
  ASSERT_EQ(PlayWhite(root.get(), Mv("h1", "h2"), &next), MOVE_MADE);
  EXPECT_EQ(next->Heur, 0u);
}

TEST(MakeWhiteMoveReview, QueenPromotionCheckOnTheRankEndsTheEdgeHeuristics) {
  ContextBoard root = ContextBoardFromFen("4k3/P7/8/8/8/8/8/R3K3 w", 9);
  TSearchState::Plain& c = Ctx(root.get());
  TChessboard* next = nullptr;
  root->Heur = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE;
  ASSERT_EQ(PlayWhite(root.get(), Mv("a7", "a8", QUEEN), &next), MOVE_MADE);
  EXPECT_EQ(next->Heur, SH_FINDFORCEDMATE);

  c.m_bEdgeRelaxed = 1;  // only the two other edge heuristics count now
  ASSERT_EQ(PlayWhite(root.get(), Mv("a7", "a8", QUEEN), &next), MOVE_MADE);
  EXPECT_EQ(next->Heur, SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE);

  c.m_bEdgeRelaxed = 0;
  c.m_bQueenPromotionBlock = 1;
  ASSERT_EQ(PlayWhite(root.get(), Mv("a7", "a8", QUEEN), &next), MOVE_MADE);
  EXPECT_EQ(next->Heur, SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE);
}

}  // namespace
