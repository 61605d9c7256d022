// Move texts read from files and the keyboard, and the in-place check test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/position/board_moves.h"
#include "engine/position/make_move.h"
#include "engine/position/notation.h"
#include "tests/position/test_boards.h"

namespace {

constexpr Square sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// The text of whatever the call throws: SolverError or a plain text.
template <class F>
std::string ErrorText(F&& f) {
  try {
    f();
  } catch (const SolverError& e) {
    return e.what();
  } catch (const std::string& e) {
    return e;
  }
  return "<nothing thrown>";
}

TEST(ParseMoveTextReview, TrailingLetterIsThePromotionKind) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"e7e8Q", "Improper string length"},              // the letter is read, four characters remain
      {"e2-4b", "Improper string length"},              // b names a bishop
      {"e2-4e", "Improper full description of move"},   // e names no piece: a malformed pair
      {"e2e", "Unknown figure letter: e"},              // shorter texts give the letter's own error
      {"e7-e8x", "Unknown figure letter: x"},
  };
  for (const Case& c : cases) {
    TChessMove move;
    EXPECT_EQ(ErrorText([&] { ParseMoveText(&move, c.text, 1); }), c.error) << c.text;
  }
}

TEST(ParseTypedMoveReview, OnlyTheCastlingTextsNameTheKing) {
  // King on e2 and rook on h2 look like a castling set-up one rank up.
  auto root = ContextBoardFromFen("4k3/8/8/8/8/8/4K2R/8 w - - 0 1", 3);
  for (const char* text : {"0e2-e4", "0e2-g2"}) {
    TChessMove move{};
    EXPECT_EQ(ErrorText([&] { ParseTypedMove(root.get(), &move, text); }), "Improper move description") << text;
  }
}

TEST(ParseTypedMoveReview, EnPassantCaptureComesBackFlagged) {
  auto root = ContextBoardFromFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 4);
  TChessboard* afterDoubleStep = CopyToNextPly(root.get());
  TChessMove doubleStep{sq("d7"), sq("d5"), 0, 0};
  ASSERT_NE(MakeBlackMove(afterDoubleStep, doubleStep, 0), MOVE_REFUSED);
  TChessMove out{};
  const TChessMove result = ParseTypedMove(afterDoubleStep, &out, "e5:d6");
  EXPECT_EQ(result.From, sq("e5"));
  EXPECT_EQ(result.To, sq("d6"));
  EXPECT_EQ(result.Flag, 1);
  EXPECT_EQ(out.Flag, 1);
}

TEST(QuietCheckReview, PositionComesBackAsItCameWhateverManStoodOnFrom) {
  // The testers trust the caller's geometry; the man is put back all the same.
  auto root = ContextBoardFromFen("7k/6pp/8/8/8/8/8/Q5K1 w - - 0 1", 1);
  FigureCode before[64];
  std::memcpy(before, root->m_aBoard, sizeof before);
  IsMateAfterRookCheck(root.get(), 0, 0, 0, 7);
  EXPECT_EQ(root->m_aBoard[sq("a1")], WHITE_QUEEN);
  EXPECT_EQ(std::memcmp(before, root->m_aBoard, sizeof before), 0);
  EXPECT_EQ(root->m_cBlackKingChecker, NO_CHECKER);
}

}  // namespace
