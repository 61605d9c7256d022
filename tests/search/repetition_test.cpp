#include "engine/search/repetition.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/position/raw_play.h"
#include "tests/search/short_search_support.h"

namespace {

using namespace short_search_support;

// Plays the moves (e.g. "h1h2") with the window's move makers.
TChessboard* PlayLine(TLinePosition& line, std::initializer_list<const char*> moves) {
  TChessboard* p = line.position;
  for (const char* m : moves) {
    const oracle::Move move{raw_play::Sq(m), raw_play::Sq(m + 2), 0};
    p = PlayOnEngine(p, move);
    line.reference = oracle::Play(line.reference, move);
  }
  return p;
}

TEST(BoardKey, RootAlwaysPasses) {
  // A root may hold a pawn able to take en passant: it has no previous position.
  TLinePosition line = PositionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - -");
  EXPECT_TRUE(IsBoardKeyExact(line.position));
}

TEST(BoardKey, EnPassantPendingFails) {
  struct {
    const char* fen;
    bool exact;
  } cases[] = {
      {"4k3/3p4/8/4P3/8/8/8/4K3 b - -", false},  // e5 could take on d6
      {"4k3/3p4/8/8/4P3/8/8/4K3 b - -", true},   // the pawn on e4 cannot
      {"4k3/3p4/8/2P5/8/8/8/4K3 b - -", false},  // c5 from the other side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    TLinePosition line = PositionFromFen(c.fen, kRootPlies + 1);
    TChessboard* after = PlayLine(line, {"d7d5"});
    EXPECT_EQ(IsBoardKeyExact(after), c.exact);
    // One more pair of moves and the chance is gone.
    TLinePosition later = PositionFromFen(c.fen, kRootPlies + 1);
    EXPECT_TRUE(IsBoardKeyExact(PlayLine(later, {"d7d5", "e1d1", "e8d8"})));
  }
}

TEST(BoardKey, CastlingRightsLostOnTheLineFail) {
  // The rook went h1-h2-h1: the board suggests rights 3, the line leaves 2.
  TLinePosition rookMoved = PositionFromFen("4k1n1/8/8/8/8/8/8/R3K2R w - -");
  TChessboard* p = PlayLine(rookMoved, {"h1h2", "g8f6", "h2h1", "f6g8"});
  EXPECT_EQ(BoardCastlingPattern(p, true), 3);
  EXPECT_EQ(TracedCastlingRights(p, true), 2);
  EXPECT_FALSE(IsBoardKeyExact(p));

  // Only knights moved: the rights are what the board says.
  TLinePosition knights = PositionFromFen("1n2k3/8/8/8/8/8/8/RN2K2R w - -");
  EXPECT_TRUE(IsBoardKeyExact(PlayLine(knights, {"b1c3", "b8c6", "c3b1", "c6b8"})));

  // The black rook went h8-h7-h8.
  TLinePosition blackRook = PositionFromFen("4k2r/8/8/8/8/8/8/1N2K3 w - -");
  EXPECT_FALSE(IsBoardKeyExact(PlayLine(blackRook, {"b1c3", "h8h7", "c3b1", "h7h8"})));
}

TEST(RepetitionWalk, FindsTheEarlierPosition) {
  TLinePosition line = PositionFromFen("1n2k3/8/8/8/8/8/8/1N2K3 w - -");
  TChessboard* p = PlayLine(line, {"b1c3", "b8c6", "c3b1", "c6b8"});
  EXPECT_EQ(FindRepeatedPosition(p), line.root.get());
  // One ply on, the position of four plies back repeats again.
  TLinePosition longer = PositionFromFen("1n2k3/8/8/8/8/8/8/1N2K3 w - -");
  TChessboard* r = PlayLine(longer, {"b1c3", "b8c6", "c3b1", "c6b8", "b1c3"});
  ASSERT_NE(FindRepeatedPosition(r), nullptr);
  EXPECT_EQ(FindRepeatedPosition(r)->m_shPliesLeft, r->m_shPliesLeft + 4);
  EXPECT_EQ(FindRepeatedPosition(r->m_pParent->m_pParent), nullptr);  // three plies into the line
}

TEST(RepetitionWalk, StopsAtAnIrreversibleMove) {
  // The pawn goes a2-a3 and (edited) back: equal boards across a pawn move.
  TLinePosition line = PositionFromFen("4k3/8/8/8/8/8/P7/4K3 w - -");
  TChessboard* p = raw_play::PlayRaw(line.position, "a2", "a3");
  p = raw_play::PlayRaw(p, "e8", "d8");
  p = raw_play::PlayRaw(p, "a3", "a2");
  p = raw_play::PlayRaw(p, "d8", "e8");
  EXPECT_EQ(FindRepeatedPosition(p), nullptr);

  TLinePosition kings = PositionFromFen("4k3/8/8/8/8/8/P7/4K3 w - -");
  TChessboard* k = raw_play::PlayRaw(kings.position, "e1", "d1");
  k = raw_play::PlayRaw(k, "e8", "d8");
  k = raw_play::PlayRaw(k, "d1", "e1");
  k = raw_play::PlayRaw(k, "d8", "e8");
  EXPECT_EQ(FindRepeatedPosition(k), kings.root.get());
}

TEST(RepetitionWalk, BlackCastlingRightsMustAgree) {
  // The a8 rook leaves and comes back: same board, the right is gone.
  TLinePosition corner = PositionFromFen("r3k3/8/8/8/8/8/8/4K3 w - -");
  TChessboard* p = PlayLine(corner, {"e1d1", "a8a7", "d1e1", "a7a8", "e1d1"});
  EXPECT_EQ(FindRepeatedPosition(p), nullptr);
  // A rook off the corner carries no right: the repetition counts.
  TLinePosition off = PositionFromFen("1r2k3/8/8/8/8/8/8/4K3 w - -");
  TChessboard* q = PlayLine(off, {"e1d1", "b8b7", "d1e1", "b7b8", "e1d1"});
  ASSERT_NE(FindRepeatedPosition(q), nullptr);
  EXPECT_EQ(FindRepeatedPosition(q)->m_shPliesLeft, q->m_shPliesLeft + 4);
}

}  // namespace
