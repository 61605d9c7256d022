// Black's move maker: the edge-break mark of marked king moves, the rule sets
// of the window and the variant replay, the mate-in-two verdict, and the
// early exits of the line-repetition test.
#include <gtest/gtest.h>

#include <string>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/history.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }
TChessMove Mv(const char* from, const char* to, uint8_t promotion = 0) { return {Sq(from), Sq(to), promotion, 0}; }

TChessboard* PlayLine(TChessboard* position, std::initializer_list<TChessMove> moves) {
  for (TChessMove move : moves) {
    TChessboard* next = CopyToNextPly(position);
    const uint8_t made = position->IsWhiteToMove() ? MakeWhiteMove(next, move) : MakeBlackMove(next, move, 0);
    EXPECT_EQ(made, MOVE_MADE) << int(move.From) << "-" << int(move.To);
    position = next;
  }
  return position;
}

TEST(MakeBlackMoveReview, EdgeBreakDepthFollowsEveryMarkedKingMoveWhileTheMarkIsSet) {
  struct EdgeCase {
    const char* name;
    bool markBefore;
    TChessMove move;
    bool markAfter;
    int16_t depthAfter;  // the context's edge-break depth, 0 before the move
  };
  // Ten plies left, base 2: a recorded break gives the depth 10 - 2 * 2 = 6.
  const EdgeCase cases[] = {
      {"marked move along the edge, no earlier break", false, Mv("e8", "d8", PROMOTION_MARK_LOW), false, 0},
      {"marked move off the edge", false, Mv("e8", "e7", PROMOTION_MARK_LOW), true, 6},
      {"marked move along the edge after an earlier break", true, Mv("e8", "d8", PROMOTION_MARK_LOW), true, 6},
      {"unmarked move after an earlier break", true, Mv("e8", "d8"), true, 0},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K3 b", 10);
    TSearchState::Plain& p = root->m_pSearchContext->m_State.p;
    p.m_shEdgeBreakBase = 2;
    p.m_shEdgeBreakDepth = 0;
    p.m_bEdgeRelaxed = 0;
    root->Heur = SH_KEEPKINGONTHEEDGE;
    if (c.markBefore) root->m_shHeurState |= HS_KING_LEFT_EDGE_ZONE;
    TChessboard* next = CopyToNextPly(root.get());
    TChessMove move = c.move;
    ASSERT_EQ(MakeBlackMove(next, move, 0), MOVE_MADE);
    EXPECT_EQ((next->m_shHeurState & HS_KING_LEFT_EDGE_ZONE) != 0, c.markAfter);
    EXPECT_EQ(p.m_shEdgeBreakDepth, c.depthAfter);
  }
}

TEST(MakeBlackMoveReview, KeyWhiteFigureTestOnKingMoves) {
  struct KeyCase {
    const char* name;
    uint8_t lineMode;
    const char* key;
    uint8_t guard;
    TChessMove move;
    bool kept;  // SH_KEYWHITEFIGURE still set (one ply left: dropped whenever the test applies)
  };
  const KeyCase cases[] = {
      {"line mode, king joins the key's file", 1, "d4", 0, Mv("e8", "d8"), true},
      {"line mode, king off the key's file and rank", 1, "d4", 0, Mv("e8", "f8"), false},
      {"diagonal mode, king joins the key's diagonal", 0, "h5", 0, Mv("e8", "f7"), true},
      {"diagonal mode, king off the key's diagonals", 0, "h5", 0, Mv("e8", "d8"), false},
      {"guard set: no test", 1, "d4", 1, Mv("e8", "f8"), true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K3 b", 2);
    TSearchState::Plain& p = root->m_pSearchContext->m_State.p;
    p.m_HeurParams.m_sqKeyWhiteFigure = Sq(c.key);
    p.m_bKeyWhiteFigureLineMode = c.lineMode;
    p.m_bKeyWhiteFigureGuard = c.guard;
    root->Heur = SH_KEYWHITEFIGURE;
    TChessboard* next = CopyToNextPly(root.get());
    TChessMove move = c.move;
    ASSERT_EQ(MakeBlackMove(next, move, 0), MOVE_MADE);
    EXPECT_EQ((next->Heur & SH_KEYWHITEFIGURE) != 0, c.kept);
    EXPECT_EQ(next->m_shPliesLeft, 1);
    EXPECT_EQ(p.m_bKeyWhiteFigureGuard, c.guard);
  }
}

TEST(MakeBlackMoveReview, RuleSetsOfTheWindowAndTheVariantReplay) {
  struct RulesCase {
    const char* name;
    const char* fen;
    uint16_t heurState;  // extra m_shHeurState bits before the move
    TChessMove move;
    uint8_t trusted;
    uint8_t search, guiBoard, variantReplay;
  };
  const RulesCase cases[] = {
      // White keeps a bare king: only the search's material judgement refutes.
      {"material judgement", "8/8/8/3k4/8/7r/7R/4K3 b", 0, Mv("h3", "h2"), 0, MOVE_REFUTES_LINE, MOVE_MADE, MOVE_MADE},
      // Rook pawn with the wrong bishop, black king in the corner: the window
      // judges it too, the replay does not.
      {"wrong-coloured bishop", "1k6/8/8/P7/8/8/8/2B1K3 b", HS_WRONG_ROOK_PAWN, Mv("b8", "a8"), 0,
       MOVE_REFUTES_LINE, MOVE_REFUTES_LINE, MOVE_MADE},
      // The trust byte serves the search only.
      {"trusted king move into check", "4k3/8/8/8/8/8/8/3RK3 b", 0, Mv("e8", "d8"), 1, MOVE_MADE, MOVE_REFUSED,
       MOVE_REFUSED},
  };
  const TBlackMoveRules rules[] = {TBlackMoveRules::Search, TBlackMoveRules::GuiBoard, TBlackMoveRules::VariantReplay};
  for (const RulesCase& c : cases) {
    const uint8_t expected[] = {c.search, c.guiBoard, c.variantReplay};
    for (int r = 0; r < 3; ++r) {
      SCOPED_TRACE(std::string(c.name) + ", rule set " + std::to_string(r));
      ContextBoard root = ContextBoardFromFen(c.fen, 8);
      root->m_shHeurState |= c.heurState;
      TChessboard* next = CopyToNextPly(root.get());
      TChessMove move = c.move;
      EXPECT_EQ(MakeBlackMoveWithRules(next, move, c.trusted, rules[r]), expected[r]);
    }
  }
}

TEST(MakeBlackMoveReview, PlyValueIsClearedBySearchMovesOnly) {
  const TBlackMoveRules rules[] = {TBlackMoveRules::Search, TBlackMoveRules::GuiBoard, TBlackMoveRules::VariantReplay};
  const uint16_t expected[] = {0, 77, 77};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/8/3QK3 b", 8);
    uint16_t& value = root->m_pSearchContext->m_State.p.m_aPlyValue[7];
    value = 77;
    TChessMove move = Mv("e8", "f7");
    ASSERT_EQ(MakeBlackMoveWithRules(CopyToNextPly(root.get()), move, 0, rules[r]), MOVE_MADE);
    EXPECT_EQ(value, expected[r]);
    TChessMove pass = Mv("e8", "e8");  // the pass clears it under every rule set
    value = 77;
    ASSERT_EQ(MakeBlackMoveWithRules(CopyToNextPly(root.get()), pass, 0, rules[r]), MOVE_MADE);
    EXPECT_EQ(value, 0);
  }
}

TEST(MakeBlackMoveReview, RookAgainstTwoKnightsCorneredKingMatedInTwoIsKept) {
  // Black takes White's rook; the knights mate the cornered king (Nd5-b6#).
  const char* fen = "k7/2K5/2N5/3N4/8/7r/7R/8 b";
  ContextBoard root = ContextBoardFromFen(fen, 8);
  TChessboard* next = CopyToNextPly(root.get());
  TChessMove move = Mv("h3", "h2");
  ASSERT_EQ(MakeBlackMove(next, move, 0), MOVE_MADE);
  EXPECT_NE(next->m_shHeurState & HS_BLACK_MAKER_0400, 0);
  const oracle::Position after =
      oracle::Play(oracle::FromFen(fen), oracle::Move{Sq("h3"), Sq("h2"), 0});
  EXPECT_TRUE(oracle::WhiteMatesIn(after, 2));
}

TEST(IsLineStartPositionRepeatedReview, EarlyExitsOnTheLineStateAndTheCaptureRecord) {
  // The line returns to its start apart from the pawn taken on e5; each case
  // falsifies one precondition that the boards alone would not catch.
  struct ExitCase {
    const char* name;
    uint8_t extraWhiteCaptures;  // added to bits 2-3 of the line state
    uint8_t extraBlackCaptures;  // added to bits 4-5
    FigureCode recordedCode;     // entry 0 of the black capture records
    bool expected;
  };
  const ExitCase cases[] = {
      {"the line as played", 0, 0, BLACK_PAWN, true},
      {"a marked pawn taken", 0, 0, BLACK_PAWN_BLOCKED, true},
      {"Black also took a white man", 1, 0, BLACK_PAWN, false},
      {"White took a second black man", 0, 1, BLACK_PAWN, false},
      {"the recorded man is a knight", 0, 0, BLACK_KNIGHT, false},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen("8/8/5k2/4p3/8/8/8/K3R3 w", 9);
    TChessboard* line = PlayLine(root.get(), {Mv("e1", "e5"), Mv("f6", "f7"), Mv("e5", "e1"), Mv("f7", "f6")});
    line->m_cLineState = static_cast<uint8_t>(line->m_cLineState + (c.extraWhiteCaptures << LS_WHITE_CAPTURED_SHIFT) +
                                              (c.extraBlackCaptures << LS_BLACK_CAPTURED_SHIFT));
    root->m_pSearchContext->m_State.p.m_aBlackCapturedCodes[0] = c.recordedCode;
    EXPECT_EQ(IsLineStartPositionRepeated(line), c.expected);
  }
}

}  // namespace
