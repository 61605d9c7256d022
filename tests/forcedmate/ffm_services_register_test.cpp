// The temporary register at a forced-mate node: when an answer may end the
// node (board key, line length, colour marker, doubtful answers) and when a
// proved mate is stored.
#include "engine/forcedmate/ffm_register.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "tests/forcedmate/ffm_services_support.h"

using ffm_services_test::TLine;

namespace {

constexpr uint16_t kUnbounded = 0x7ffe;

// Stores the node as mated and asks again: a usable key answers the lookup.
uint8_t StoreThenLookUp(TLine& line) {
  StoreFFMNodeMate(line.node, 9);
  return LookUpFFMNodeInRegister(line.node, kUnbounded);
}

// A register entry planted directly (bypassing the node's gates).
void PlantMate(TLine& line, uint16_t depth) { line.Register()->Insert(depth, line.node, true); }

}  // namespace

TEST(FFMRegisterTest, StoredMateAnswersTheLookupWithinItsDepthOnly) {
  TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 13);
  EXPECT_EQ(LookUpFFMNodeInRegister(line.node, kUnbounded), kFFMRegisterGoOn);
  StoreFFMNodeMate(line.node, 9);
  EXPECT_EQ(line.StoredMateDepth(), 9);
  EXPECT_EQ(LookUpFFMNodeInRegister(line.node, kUnbounded), kFFMRegisterMate);  // depth min(13, D) = 13
  EXPECT_EQ(LookUpFFMNodeInRegister(line.node, 5), kFFMRegisterMate);  // bound 9 plies
  // n = 4: bound 7 plies, below the stored mate's 9: a mate known only
  // beyond the bound decides nothing, neither mate nor no mate.
  EXPECT_EQ(LookUpFFMNodeInRegister(line.node, 4), kFFMRegisterGoOn);
}

TEST(FFMRegisterTest, ShortLinesNeitherLookUpNorStore) {
  TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 9);
  PlantMate(line, 3);
  EXPECT_EQ(LookUpFFMNodeInRegister(line.node, kUnbounded), kFFMRegisterGoOn);
  TLine other("k7/8/2K5/8/8/8/8/2Q5 w - -", 9);
  StoreFFMNodeMate(other.node, 9);
  EXPECT_EQ(other.StoredMateDepth(), 0);
}

// En passant after a Black double step: the board alone does not key the node.
TEST(FFMRegisterTest, OpenEnPassantBlocksLookupAndStore) {
  struct Case {
    const char* fen;
    const char* blackMove;
    bool usable;
  };
  const Case cases[] = {
      {"4k3/p7/8/1P6/8/8/8/4K3 b - -", "a7a5", false},   // b5 may take
      {"4k3/p7/8/2P5/8/8/8/4K3 b - -", "a7a5", true},    // c5 is not beside a5
      {"4k3/p7/8/8/7P/8/8/4K3 b - -", "a7a5", true},     // h4 is no neighbour of a5 (no wrap)
      {"4k3/7p/8/6P1/8/8/8/4K3 b - -", "h7h5", false},   // g5 may take
      {"4k3/7p/8/8/P7/8/8/4K3 b - -", "h7h5", true},     // a4 is no neighbour of h5
      {"4k3/p7/8/1P6/8/8/8/4K3 b - -", "a7a6", true},    // single step
      {"1b2k3/2p5/8/1P6/8/6K1/8/8 b - -", "c7c5", true},  // White in check from the b8 bishop
      {"4k3/2p5/8/1P6/3K4/8/8/8 b - -", "c7c5", false},   // the checking pawn itself may be taken
  };
  for (const Case& c : cases) {
    TLine line(c.fen, 14, {c.blackMove});
    EXPECT_EQ(IsBoardKeyComplete(line.node), c.usable) << c.fen << " " << c.blackMove;
    EXPECT_EQ(StoreThenLookUp(line), c.usable ? kFFMRegisterMate : kFFMRegisterGoOn) << c.fen << " " << c.blackMove;
  }
}

// The castling rights the board suggests must be alive on the line.
TEST(FFMRegisterTest, CastlingRightsMustMatchTheBoard) {
  struct Case {
    std::vector<std::string> moves;
    bool usable;
  };
  const Case cases[] = {
      {{"a1a2", "d8c8", "a2a1", "c8d8"}, false},  // the a1 rook went away and came back
      {{"e1e2", "d8c8", "e2e1", "c8d8"}, false},  // so did the king
      {{"a1b1", "d8c8", "b1a1", "c8d8"}, false},  // a move landed on a1
      {{"h1g1", "d8c8", "g1g2", "c8d8"}, true},   // h1 rook gone: only a1 is suggested, and it is alive
      {{"b2b3", "d8c8", "b3b4", "c8d8"}, true},   // nobody touched the home squares
  };
  for (const Case& c : cases) {
    TLine line("3k4/8/8/8/8/8/1P6/R3K2R w - -", 15, c.moves);
    EXPECT_EQ(IsBoardKeyComplete(line.node), c.usable) << c.moves[0];
    EXPECT_EQ(StoreThenLookUp(line), c.usable ? kFFMRegisterMate : kFFMRegisterGoOn) << c.moves[0];
  }
}

TEST(FFMRegisterTest, BlackCastlingRightsCountToo) {
  TLine moved("r3k2r/8/8/8/8/8/8/3K4 w - -", 15, {"d1c1", "h8h7", "c1d1", "h7h8"});
  EXPECT_FALSE(IsBoardKeyComplete(moved.node));
  TLine kept("r3k2r/8/8/8/8/8/8/3K4 w - -", 15, {"d1c1", "a8b8", "c1d1", "b8c8"});
  EXPECT_TRUE(IsBoardKeyComplete(kept.node));
}

// Under one-colour play the key carries a Black bishop on the first free
// square of the mode's pattern; the board is unchanged after each call.
TEST(FFMRegisterTest, OneColourModesKeyTheSameBoardApart) {
  TLine line("k7/8/1K6/8/8/8/8/1R1R4 w - -", 13);  // b1 and d1 occupied
  const auto setMode = [&](int mode) {
    line.node->m_cLineState = static_cast<uint8_t>((line.node->m_cLineState & ~LS_ONE_COLOUR_MASK) | mode);
  };
  uint8_t before[64];
  std::memcpy(before, line.node->m_aBoard, 64);
  setMode(1);
  StoreFFMNodeMate(line.node, 9);
  EXPECT_EQ(std::memcmp(before, line.node->m_aBoard, 64), 0);
  EXPECT_EQ(line.StoredMateDepth(), 0);  // not under the plain key
  line.node->m_aBoard[5] = BLACK_BISHOP;  // f1: the first free of b1, d1, f1, ...
  EXPECT_EQ(line.StoredMateDepth(), 9);
  line.node->m_aBoard[5] = 0;
  EXPECT_EQ(LookUpFFMNodeInRegister(line.node, kUnbounded), kFFMRegisterMate);
  EXPECT_EQ(std::memcmp(before, line.node->m_aBoard, 64), 0);
  for (int mode : {0, 2, 3}) {
    setMode(mode);
    EXPECT_EQ(LookUpFFMNodeInRegister(line.node, kUnbounded), kFFMRegisterGoOn) << "mode " << mode;
  }
}

// A board whose whole marker pattern is occupied gets no marker and no write
// beyond the board.
TEST(FFMRegisterTest, MarkerScanStaysOnTheBoard) {
  TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 13);
  uint8_t board[64];
  std::memcpy(board, line.node->m_aBoard, 64);
  for (int sq = 1; sq < 64; sq += 2)
    if (line.node->m_aBoard[sq] == 0) line.node->m_aBoard[sq] = BLACK_PAWN;
  line.node->m_cLineState = static_cast<uint8_t>((line.node->m_cLineState & ~LS_ONE_COLOUR_MASK) | 1);
  uint8_t filled[64];
  std::memcpy(filled, line.node->m_aBoard, 64);
  StoreFFMNodeMate(line.node, 9);
  EXPECT_EQ(LookUpFFMNodeInRegister(line.node, kUnbounded), kFFMRegisterMate);
  EXPECT_EQ(std::memcmp(filled, line.node->m_aBoard, 64), 0);
  std::memcpy(line.node->m_aBoard, board, 64);
}

// "No mate found under these heuristics" ends the node only in a heuristic
// pass of the forced-mate search.
TEST(FFMRegisterTest, DoubtfulAnswerEndsOnlyHeuristicForcedMatePasses) {
  struct Case {
    uint32_t heur;
    uint8_t pass;
    uint8_t expected;
  };
  const Case cases[] = {
      {SH_FINDFORCEDMATE, 1, kFFMRegisterNoMate},
      {SH_FINDFORCEDMATE, 2, kFFMRegisterGoOn},
      {SH_KEEPKINGONTHEEDGE, 1, kFFMRegisterGoOn},
  };
  for (const Case& c : cases) {
    TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 13);
    line.node->Heur = c.heur;
    line.node->HeurParams = 7;
    line.node->m_cPass = c.pass;
    InsertIntoSubRegister(line.Register(), 13, line.node, c.heur, 7);
    EXPECT_EQ(LookUpFFMNodeInRegister(line.node, kUnbounded), c.expected) << std::hex << c.heur << " pass " << int(c.pass);
  }
}

TEST(FFMRegisterTest, StoredNoMateEndsTheNodeWithZero) {
  TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 13);
  line.Register()->Insert(13, line.node, false);
  EXPECT_EQ(LookUpFFMNodeInRegister(line.node, kUnbounded), kFFMRegisterNoMate);
}

// Stops, cancels and a full register keep the mate out; requests aimed at
// another thread do not.
TEST(FFMRegisterTest, StoreGates) {
  struct Case {
    const char* name;
    void (*arrange)(TLine&);
    bool stored;
  };
  const Case cases[] = {
      {"plain", [](TLine&) {}, true},
      {"stop for this thread", [](TLine& l) { l.problem->SetSolveState(SOLVE_STOP, l.Context().m_nThreadId); }, false},
      {"break for all", [](TLine& l) { l.problem->SetSolveState(SOLVE_BREAK, -1); }, false},
      {"stop for another thread", [](TLine& l) { l.problem->SetSolveState(SOLVE_STOP, l.Context().m_nThreadId + 40000); },
       true},
      {"pause for this thread", [](TLine& l) { l.problem->SetSolveState(SOLVE_PAUSE, l.Context().m_nThreadId); }, true},
      {"context stop", [](TLine& l) { l.Context().m_bySchedulerHold = 2; }, false},
      {"context hold 1", [](TLine& l) { l.Context().m_bySchedulerHold = 1; }, true},
      {"cancel pending", [](TLine& l) { l.Context().m_byStopRequests = 1; }, false},
      {"item limit 0", [](TLine& l) { l.Register()->m_nMaxItems.store(0); }, false},
  };
  for (const Case& c : cases) {
    TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 13);
    c.arrange(line);
    StoreFFMNodeMate(line.node, 9);
    line.problem->SetSolveState(SOLVE_RUN, -1);
    EXPECT_EQ(line.StoredMateDepth() != 0, c.stored) << c.name;
  }
}

TEST(FFMRegisterTest, StoredDepthAddsTheUsedAllowanceTwice) {
  TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 11);
  EXPECT_EQ(FFMStoredMateDepth(line.node, 9), 9);
  EXPECT_EQ(FFMStoredMateDepth(line.node, 13), 11);
  line.Context().m_shAdditionalMoves = 3;
  EXPECT_EQ(FFMStoredMateDepth(line.node, 9), 9);  // allowance not used
  line.Context().m_bMateWithAdditionalMoves = 1;
  EXPECT_EQ(FFMStoredMateDepth(line.node, 9), 15);  // min(11 + 6, 9 + 6)
  StoreFFMNodeMate(line.node, 9);
  EXPECT_EQ(line.StoredMateDepth(), 15);
}

// A full register makes room once (the shallowest results go first) and then
// takes the mate; when it stays full the mate is dropped, and the node's
// result does not depend on it.
TEST(FFMRegisterTest, FullRegisterEvictsOnceThenStores) {
  TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 13);
  TLine shallow("k7/8/2K5/8/8/8/8/2Q5 w - -", 13);
  line.Register()->m_nMaxItems.store(1);
  line.Register()->Insert(5, shallow.node, true);  // fills the register with a shallow result
  ASSERT_EQ(line.Register()->GetItemCount(), 1u);
  line.Register()->m_qwLastEmptyTick.store(-1000000);  // no eviction ran lately
  StoreFFMNodeMate(line.node, 9);
  EXPECT_EQ(line.StoredMateDepth(), 9);
  EXPECT_EQ(line.Register()->GetItemCount(), 1u);

  TLine deep("k7/8/1K6/8/8/8/8/2Q5 w - -", 13);
  TLine other("k7/8/2K5/8/8/8/8/2Q5 w - -", 13);
  deep.Register()->m_nMaxItems.store(1);
  deep.Register()->m_qwLastEmptyTick.store(static_cast<int64_t>(platform::TickCountMs()) + 1000000);  // just ran
  deep.Register()->Insert(5, other.node, true);
  StoreFFMNodeMate(deep.node, 9);
  EXPECT_EQ(deep.StoredMateDepth(), 0);
}
