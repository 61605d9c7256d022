#include "engine/search/short_searches.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engine/search/mate_in_one.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "storage/registers/register_entry.h"
#include "storage/registers/temporary_register.h"
#include "tests/position/raw_play.h"
#include "tests/search/short_search_support.h"

namespace {

using namespace short_search_support;

TEST(ShortSearches, AgreeWithOracleOnRandomPositions) {
  std::mt19937 rng(4242);
  int mates2 = 0, mates3 = 0;
  for (int i = 0; i < 240; ++i) {
    TLinePosition line = i % 3 == 0
                             ? PlayRandomLine(LineStartFens()[i % LineStartFens().size()], 2 * (1 + i % 3), rng)
                             : PositionFromFen(RandomPlacement(rng, i % 2 ? "RBNP" : "QRP", 1 + i % 2, "ppnb", i % 3));
    if (!line.reference.whiteToMove || oracle::LegalMoves(line.reference).empty()) continue;
    SCOPED_TRACE(line.text);
    const bool two = oracle::WhiteMatesIn(line.reference, 2);
    mates2 += two;
    EXPECT_EQ(IsWhiteMateInTwo(line.position), two ? 1 : 0);
    if (i % 2 != 0) continue;  // the three-movers on half of them
    const bool three = two || oracle::WhiteMatesIn(line.reference, 3);
    mates3 += three;
    EXPECT_EQ(FindMateInUpTo3Moves(line.position), three ? 1 : 0);
    EXPECT_EQ(FindMateSubsearch(line.position), three);
  }
  EXPECT_GT(mates2, 20);
  EXPECT_GT(mates3, 8);
}

struct TLadderCase {
  const char* fen;
  uint16_t plies;
  uint8_t (*search)(TChessboard*);
  uint8_t expected;
  const char* what;
};

uint8_t Subsearch(TChessboard* p) { return FindMateSubsearch(p) ? 1 : 0; }
uint8_t Subsearch7(TChessboard* p) { return FindMateSubsearchUpTo7Plies(p) ? 1 : 0; }

// "7k/8/7K/8/8/8/8/6R1": mate in three, not in two. "R6k/8/6K1": mate in one.
const TLadderCase kLadder[] = {
    {"7k/8/7K/8/8/8/8/6R1 w - -", 1, &FindMateInUpTo3Moves, 0, "1 ply: mate in one only"},
    {"7k/8/7K/8/8/8/8/6R1 w - -", 3, &FindMateInUpTo3Moves, 0, "3 plies: mate in two only"},
    {"7k/8/7K/8/8/8/8/6R1 w - -", 4, &FindMateInUpTo3Moves, 0, "4 plies: searched as 3"},
    {"7k/8/7K/8/8/8/8/6R1 w - -", 5, &FindMateInUpTo3Moves, 1, "5 plies: the three-mover"},
    {"7k/8/7K/8/8/8/8/6R1 w - -", 9, &FindMateInUpTo3Moves, 1, "capped at 5 plies"},
    {"7k/8/7K/8/8/8/8/6R1 w - -", 9, &IsWhiteMateInTwo, 0, "mate in two is three plies"},
    {"7k/8/7K/8/8/8/8/6R1 w - -", 5, &FindMateInUpTo4Moves, 1, "4 moves below 7 plies"},
    {"7k/8/7K/8/8/8/8/6R1 w - -", 4, &Subsearch, 0, "subsearch on 4 plies"},
    {"7k/8/7K/8/8/8/8/6R1 w - -", 9, &Subsearch7, 1, "subsearch up to 7 plies"},
    {"6k1/8/6K1/8/8/8/8/1R6 w - -", 1, &FindMateInUpTo3Moves, 1, "mate in one at 1 ply"},
    {"k7/8/1K6/8/8/8/8/1R6 w - -", 3, &IsWhiteMateInTwo, 1, "a quiet key: Rb1-c1 ... is a mate in two"},
};

TEST(ShortSearches, LadderFollowsThePliesLeft) {
  for (const TLadderCase& c : kLadder) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    TLinePosition line = PositionFromFen(c.fen, static_cast<uint16_t>(c.plies | 1));
    line.position->m_shPliesLeft = c.plies;  // an even count with White to move, as the ladder is handed
    EXPECT_EQ(c.search(line.position), c.expected);
  }
}

TEST(ShortSearches, StalemateIsNoMateAndMateInOneCounts) {
  // Queen moves that stalemate are no solution; the mating ones are.
  TLinePosition stalemate = PositionFromFen("7k/8/5K2/8/8/8/8/6Q1 w - -", 3);
  EXPECT_EQ(IsWhiteMateInTwo(stalemate.position), oracle::WhiteMatesIn(stalemate.reference, 2) ? 1 : 0);
  TLinePosition trap = PositionFromFen("k7/8/1K6/8/8/8/8/2Q5 w - -", 3);
  EXPECT_EQ(IsWhiteMateInTwo(trap.position), 1);
  TLinePosition onlyStalemate = PositionFromFen("k7/2Q5/8/1K6/8/8/8/8 w - -", 1);
  EXPECT_EQ(IsMateInOne(onlyStalemate.position), 0);
}

// ---- register ----

class ShortSearchRegister : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Problem = std::make_unique<TProblem>(1);
    m_Register.m_nMaxItems = 100000;
    m_Problem->m_pRegister = &m_Register;
  }

  TLinePosition Line(const char* fen, uint16_t plies) {
    TLinePosition line = PositionFromFen(fen, plies);
    line.root->m_pProblem = m_Problem.get();
    return line;
  }

  void Plant(const TChessboard* position, uint16_t mate, uint16_t noMate) {
    const TChessboardRegisterItem item = TChessboardRegisterItem::FromPosition(position);
    m_Register.m_Store.AddEntry(GetPositionHash(item), item, mate | static_cast<uint32_t>(noMate) << 16);
  }

  bool Entry(const TChessboard* position, TChessboardRegisterEntry* out) { return m_Register.FindEntryCopy(position, out); }

  std::unique_ptr<TProblem> m_Problem;
  TAggregatedTemporaryChessboardRegister m_Register;
};

// No mate in three at all; mate in two.
const char* const kNoMate = "4k3/8/8/8/8/8/8/4K2N w - -";
const char* const kMateInTwo = "k7/8/1K6/8/8/8/8/1R6 w - -";

TEST_F(ShortSearchRegister, ThresholdsOfTheFixedDepths) {
  struct {
    const char* fen;
    uint16_t mate, noMate;
    uint8_t (*search)(TChessboard*);
    uint8_t expected;
    const char* what;
  } cases[] = {
      {kNoMate, 2, 0, &IsWhiteMateInTwo, 1, "MovesMate 2 answers mate without a search"},
      {kNoMate, 3, 0, &IsWhiteMateInTwo, 1, "MovesMate 3 still answers"},
      {kNoMate, 5, 2, &IsWhiteMateInTwo, 0, "MovesMate 5, MovesNoMate 2: searched"},
      {kMateInTwo, 0, 3, &IsWhiteMateInTwo, 0, "MovesNoMate 3 answers no mate"},
      {kMateInTwo, 0, 2, &IsWhiteMateInTwo, 1, "MovesNoMate 2: searched"},
      {kNoMate, 5, 0, &FindMateInUpTo3Moves, 1, "MovesMate 5 answers the three-mover"},
      {kNoMate, 6, 0, &FindMateInUpTo3Moves, 0, "MovesMate 6 does not"},
      {kNoMate, 6, 0, &FindMateInUpTo4Moves, 1, "but answers the four-mover"},
      {kNoMate, 9, 0, &FindMateInUpTo4Moves, 0, "MovesMate 9 does not"},
      {kMateInTwo, 0, 5, &FindMateInUpTo3Moves, 0, "MovesNoMate 5 answers no mate"},
      {kMateInTwo, 0, 4, &FindMateInUpTo3Moves, 1, "MovesNoMate 4: searched"},
      {kMateInTwo, 0, 7, &FindMateInUpTo4Moves, 0, "MovesNoMate 7 answers the four-mover"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_Register.m_Store.Free();
    TLinePosition line = Line(c.fen, 11);
    Plant(line.position, c.mate, c.noMate);
    EXPECT_EQ(c.search(line.position), c.expected);
  }
}

TEST_F(ShortSearchRegister, ShortLinesNeverTouchTheRegister) {
  TLinePosition line = Line(kNoMate, 9);
  Plant(line.position, 2, 0);
  EXPECT_EQ(IsWhiteMateInTwo(line.position), 0);
  TLinePosition mate = Line(kMateInTwo, 9);
  EXPECT_EQ(IsWhiteMateInTwo(mate.position), 1);
  TChessboardRegisterEntry entry;
  EXPECT_FALSE(Entry(mate.position, &entry));
}

TEST_F(ShortSearchRegister, ResultsAreStoredAtTheirDepth) {
  TLinePosition two = Line(kMateInTwo, 11);
  EXPECT_EQ(IsWhiteMateInTwo(two.position), 1);
  TChessboardRegisterEntry entry;
  ASSERT_TRUE(Entry(two.position, &entry));
  EXPECT_EQ(entry.MovesMate, 3);

  TLinePosition none = Line(kNoMate, 11);
  EXPECT_EQ(FindMateInUpTo4Moves(none.position), 0);
  ASSERT_TRUE(Entry(none.position, &entry));
  EXPECT_EQ(entry.MovesNoMate, 7);
  EXPECT_EQ(entry.MovesMate, 0);
}

TEST_F(ShortSearchRegister, NothingStoredUnderStopBreakOrHold) {
  const uint8_t states[] = {SOLVE_BREAK, SOLVE_STOP};
  for (const uint8_t state : states) {
    m_Register.m_Store.Free();
    m_Problem->SetSolveState(state, -1);
    TLinePosition line = Line(kMateInTwo, 11);
    EXPECT_EQ(IsWhiteMateInTwo(line.position), 1);  // the answer is still given
    TChessboardRegisterEntry entry;
    EXPECT_FALSE(Entry(line.position, &entry));
  }
  m_Problem->SetSolveState(SOLVE_PAUSE, -1);
  TLinePosition paused = Line(kMateInTwo, 11);
  EXPECT_EQ(IsWhiteMateInTwo(paused.position), 1);
  TChessboardRegisterEntry entry;
  EXPECT_TRUE(Entry(paused.position, &entry));  // a pause keeps nothing out

  m_Problem->SetSolveState(SOLVE_RUN, -1);
  m_Register.m_Store.Free();
  TLinePosition held = Line(kMateInTwo, 11);
  held.root->m_pSearchContext->m_State.p.m_bySchedulerHold = 2;
  EXPECT_EQ(IsWhiteMateInTwo(held.position), 1);
  EXPECT_FALSE(Entry(held.position, &entry));
}

TEST_F(ShortSearchRegister, InexactKeysAreNeitherLookedUpNorStored) {
  // After ...d7-d5 the pawn on e5 may take en passant.
  TLinePosition ep = Line("4k3/3p4/8/4P3/8/8/1R6/4K3 b - -", 12);
  const oracle::Move d5{raw_play::Sq("d7"), raw_play::Sq("d5"), 0};
  TChessboard* after = PlayOnEngine(ep.position, d5);
  Plant(after, 2, 0);
  EXPECT_EQ(IsWhiteMateInTwo(after), oracle::WhiteMatesIn(oracle::Play(ep.reference, d5), 2) ? 1 : 0);
  m_Register.m_Store.Free();
  IsWhiteMateInTwo(after);
  TChessboardRegisterEntry entry;
  EXPECT_FALSE(Entry(after, &entry));
}

TEST_F(ShortSearchRegister, OneColourModesStoreUnderTheMarker) {
  TLinePosition line = Line("k7/8/1K6/8/8/8/8/1R6 w - -", 11);
  line.root->m_cLineState = (line.root->m_cLineState & ~LS_ONE_COLOUR_MASK) | 2;
  IsWhiteMateInTwo(line.position);
  TChessboardRegisterEntry entry;
  EXPECT_FALSE(Entry(line.position, &entry));
  TChessboard marked = *line.position;
  marked.m_aBoard[0] = BLACK_BISHOP;  // a1, the first empty even square
  EXPECT_TRUE(Entry(&marked, &entry));
  EXPECT_EQ(line.position->m_aBoard[0], 0);  // the marker is gone again
}

// ---- pass threat ----

TEST(PassThreat, LineIsRestoredAndCheckRefuses) {
  TLinePosition line = PositionFromFen("k7/8/1K6/8/8/8/8/2R5 b - -", 12);
  TChessboard* p = line.position;
  const char* moves[] = {"a8b8", "c1c2", "b8a8", "c2c1"};
  for (const char* m : moves) p = PlayOnEngine(p, oracle::Move{raw_play::Sq(m), raw_play::Sq(m + 2), 0});
  std::vector<TChessboard> before;
  for (TChessboard* q = p; q != line.root.get(); q = q->m_pParent) before.push_back(*q);
  // Had Black passed at the start, Rc8 would mate at once.
  EXPECT_TRUE(DoesWhiteMateAfterBlackPassAt(p, line.root.get()));
  size_t i = 0;
  for (TChessboard* q = p; q != line.root.get(); q = q->m_pParent, ++i)
    EXPECT_EQ(std::memcmp(q->m_aBoard, before[i].m_aBoard, 64), 0);

  TLinePosition check = PositionFromFen("k7/8/1K6/8/8/8/8/R7 b - -", 12);
  TChessboard* c = PlayOnEngine(check.position, oracle::Move{raw_play::Sq("a8"), raw_play::Sq("b8"), 0});
  c = PlayOnEngine(c, oracle::Move{raw_play::Sq("a1"), raw_play::Sq("a2"), 0});
  EXPECT_FALSE(DoesWhiteMateAfterBlackPassAt(c, check.root.get()));  // Black is in check at the root
}

// ---- worker numbering ----

TEST(WorkerNumbering, FirstIdAndRange) {
  TProblem problem(1);
  problem.m_nMultithreadingLevels = 3;
  problem.m_nThreadsPerLevel = 4;
  TLinePosition line = PositionFromFen("4k3/8/8/8/8/8/8/4K3 w - -", 11);
  line.root->m_pProblem = &problem;
  TSearchState::Plain& state = line.root->m_pSearchContext->m_State.p;
  state.m_nWorkerCount = 4;
  state.m_nThreadId = 1;
  TChessboard* p = line.position;
  p->m_shPliesLeft = 7;  // two full moves below the root
  EXPECT_EQ(ComputeFirstWorkerThreadId(p), 4 + 1 * 4);
  EXPECT_EQ(IsIdInNodeWorkerRange(p, 8), 1);
  EXPECT_EQ(IsIdInNodeWorkerRange(p, 12), 1);
  EXPECT_EQ(IsIdInNodeWorkerRange(p, 13), 0);
  EXPECT_EQ(IsIdInNodeWorkerRange(p, 7), 0);
  p->m_shPliesLeft = 5;  // three full moves: x = 4, 20, 100; y = 20
  EXPECT_EQ(ComputeFirstWorkerThreadId(p), 100 + (1 - 20) * 4);
  EXPECT_EQ(IsIdInNodeWorkerRange(p, 24), 0);  // no level this deep
  p->m_shPliesLeft = 1;  // far below: no overflow
  state.m_nWorkerCount = 64;
  p->m_shLinePlies = 599;
  EXPECT_EQ(IsIdInNodeWorkerRange(p, 0), 0);
}

}  // namespace
