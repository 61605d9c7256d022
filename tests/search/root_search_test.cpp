#include "engine/search/root_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "engine/search/first_move_cuts.h"
#include "engine/search/pre_search.h"
#include "engine/search/search_lookups.h"
#include "engine/search/stage3_forced_mate.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

// FindMateOnRootMove on the single handed move: 1 when that move mates in n.
bool RootSearchMatesWith(const char* fen, int n, const oracle::Move& key) {
  auto board = ContextBoardFromFen(fen, static_cast<uint16_t>(2 * n - 1));
  TSearchState::Plain& s = board->m_pSearchContext->m_State.p;
  TChessMove handed = ToEngineMove(key);
  s.m_pHandedMoves = &handed;
  s.m_nHandedMoves = 1;
  s.m_byUseHandedMoves = 2;
  return FindMateOnRootMove(board.get()) == RESULT_MATE;
}

struct TKeyCase {
  const char* fen;
  int moves;
};

// Mates in one to three, stalemate traps, promotions and castling among them.
const TKeyCase kKeyCases[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1},
    {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 1},
    {"k7/2Q5/1K6/8/8/8/8/8 w - - 0 1", 1},
    {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 2},
    {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 2},
    {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 2},
    {"7k/5K2/8/8/8/8/8/6R1 w - - 0 1", 2},
    {"k7/P7/1K6/8/8/8/8/8 w - - 0 1", 2},
    {"8/6P1/8/8/8/5K1k/8/8 w - - 0 1", 3},
    {"4k3/8/4K3/8/8/8/8/R6R w - - 0 1", 2},
    {"r3k3/8/8/8/8/8/8/4K2R w K - 0 1", 2},
    {"8/8/8/8/8/1k6/8/1K1R4 w - - 0 1", 3},
};

TEST(FindMateOnRootMove, AgreesWithOracleOnEveryFirstMove) {
  for (const TKeyCase& c : kKeyCases) {
    const oracle::Position pos = oracle::FromFen(c.fen);
    const std::vector<oracle::Move> keys = oracle::MatingKeys(pos, c.moves);
    if (c.moves == 1) continue;  // one ply left: the node answers for the whole position
    for (const oracle::Move& move : oracle::LegalMoves(pos)) {
      const bool isKey = std::find(keys.begin(), keys.end(), move) != keys.end();
      EXPECT_EQ(RootSearchMatesWith(c.fen, c.moves, move), isKey) << c.fen << " " << oracle::MoveText(move);
    }
  }
}

TEST(FindMateOnRootMove, ReportsAMatingKeyInTheFoundMoveWord) {
  for (const TKeyCase& c : kKeyCases) {
    const oracle::Position pos = oracle::FromFen(c.fen);
    const std::vector<oracle::Move> keys = oracle::MatingKeys(pos, c.moves);
    auto board = ContextBoardFromFen(c.fen, static_cast<uint16_t>(2 * c.moves - 1));
    const TSearchResult r = FindMateOnRootMove(board.get());
    ASSERT_EQ(r == RESULT_MATE, !keys.empty()) << c.fen;
    if (r != RESULT_MATE) continue;
    const TChessMove found = board->m_pSearchContext->m_State.p.m_FoundRootMove;
    bool listed = false;
    for (const oracle::Move& k : keys) listed |= IsSameSearchMove(ToEngineMove(k), found);
    EXPECT_TRUE(listed) << c.fen;
  }
}

// Random positions of two kings and up to two men, White to move, legal.
std::string RandomSmallFen(std::mt19937& rng);

TEST(FindMateOnRootMove, RandomSmallPositionsAgreeWithOracle) {
  std::mt19937 rng(20261217);
  for (int moves = 2; moves <= 3; ++moves)
    for (int checked = 0; checked < (moves == 2 ? 80 : 40);) {
      const std::string fen = RandomSmallFen(rng);
      if (fen.empty()) continue;
      const oracle::Position pos = oracle::FromFen(fen);
      auto board = ContextBoardFromFen(fen.c_str(), static_cast<uint16_t>(2 * moves - 1));
      EXPECT_EQ(FindMateOnRootMove(board.get()) == RESULT_MATE, oracle::WhiteMatesIn(pos, moves)) << fen;
      ++checked;
    }
}

std::string RandomSmallFen(std::mt19937& rng) {
  const char pieces[] = {'Q', 'R', 'R', 'B', 'N', 'P', 'p', 'n'};
  {
    std::string squares(64, '.');
    const int wk = rng() % 64, bk = rng() % 64;
    if (Chebyshev(static_cast<Square>(wk), static_cast<Square>(bk)) < 2) return "";
    squares[wk] = 'K', squares[bk] = 'k';
    for (int i = 0; i < 2; ++i) {
      const int sq = rng() % 64;
      const char piece = pieces[rng() % 8];
      if (squares[sq] != '.' || ((piece == 'P' || piece == 'p') && (sq < 8 || sq >= 56))) continue;
      squares[sq] = piece;
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
      int empty = 0;
      for (int file = 0; file < 8; ++file) {
        const char c = squares[rank * 8 + file];
        if (c == '.') {
          ++empty;
          continue;
        }
        if (empty) fen += static_cast<char>('0' + empty), empty = 0;
        fen += c;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      if (rank) fen += '/';
    }
    fen += " w - - 0 1";
    try {
      const oracle::Position pos = oracle::FromFen(fen);
      if (oracle::InCheck(pos) || oracle::LegalMoves(pos).empty()) return "";
    } catch (const std::invalid_argument&) {
      return "";
    }
    return fen;
  }
}

TEST(FindMateForcedStage3, MatesAsTheOracleWithinTheBudget) {
  for (const TKeyCase& c : kKeyCases) {
    const oracle::Position pos = oracle::FromFen(c.fen);
    auto board = ContextBoardFromFen(c.fen, 5);
    EXPECT_EQ(FindForcedMateStage3(board.get(), 3) == RESULT_MATE, oracle::WhiteMatesIn(pos, 3)) << c.fen;
  }
}

TEST(FindMateForcedStage3, SmallBudgetUsesTheShortNodeOnADeeperPosition) {
  // Budget 2 (three plies) on five plies left: mate in two is found, mate in three is not.
  auto two = ContextBoardFromFen("kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 5);
  EXPECT_EQ(FindForcedMateStage3(two.get(), 2), RESULT_MATE);
  const char* three = "8/6P1/8/8/8/5K1k/8/8 w - - 0 1";
  if (!oracle::WhiteMatesIn(oracle::FromFen(three), 2)) {
    auto board = ContextBoardFromFen(three, 5);
    EXPECT_EQ(FindForcedMateStage3(board.get(), 2), RESULT_NO_MATE);
  }
}

TEST(FindMateOnRootMove, EmptyZugzwangListIsDoubtfulInTheHeuristicPass) {
  // SH_ZUGZWANG without stored moves and more than 13 plies: nothing to search.
  auto board = ContextBoardFromFen("kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 15);
  board->Heur = SH_ZUGZWANG;
  board->m_cPass = 1;
  EXPECT_EQ(FindMateOnRootMove(board.get()), RESULT_DOUBTFUL);
}

TEST(FindMateForcedStage3, HandedListIsSearchedExactly) {
  const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";
  const oracle::Position pos = oracle::FromFen(fen);
  const auto keys = oracle::MatingKeys(pos, 3);
  for (const oracle::Move& move : oracle::LegalMoves(pos)) {
    auto board = ContextBoardFromFen(fen, 5);
    TSearchState::Plain& s = board->m_pSearchContext->m_State.p;
    TChessMove handed = ToEngineMove(move);
    s.m_pHandedMoves = &handed;
    s.m_nHandedMoves = 1;
    s.m_byUseHandedMoves = 2;
    const bool isKey = std::find(keys.begin(), keys.end(), move) != keys.end();
    EXPECT_EQ(FindForcedMateStage3(board.get(), 3) == RESULT_MATE, isKey) << oracle::MoveText(move);
    EXPECT_EQ(s.m_byUseHandedMoves, 0);
  }
}

TEST(SearchMateForRootCandidateStep, BudgetOneNeedsMateInOne) {
  auto mateInOne = ContextBoardFromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
  EXPECT_TRUE(SearchMateForRootCandidateStep(mateInOne.get(), 1, NO_SQUARE, NO_SQUARE));
  auto mateInTwo = ContextBoardFromFen("kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 3);
  EXPECT_FALSE(SearchMateForRootCandidateStep(mateInTwo.get(), 1, NO_SQUARE, NO_SQUARE));
  EXPECT_TRUE(SearchMateForRootCandidateStep(mateInTwo.get(), 3, NO_SQUARE, NO_SQUARE));
}

TEST(SearchMateForRootCandidateStep, TrackedManReachingTheTargetAnswersTheReply) {
  // Black's only man besides the king is the pawn on h3: with h2 as target every
  // pawn step answers itself, so the king moves decide.
  auto board = ContextBoardFromFen("k7/8/1K6/8/8/7p/8/7R w - - 0 1", 3);
  EXPECT_TRUE(SearchMateForRootCandidateStep(board.get(), 3, 23, 15));
  EXPECT_TRUE(SearchMateForRootCandidateStep(board.get(), 3, 23, NO_SQUARE));
}

}  // namespace
