// Fixtures and oracle helpers of the forced-mate node tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace ffm_node_test {

inline constexpr uint16_t kRootBound = 0x7ffe;

// A root position of a problem, heuristics off (Heur without SH_ flags).
struct TNodeFixture : TProblemBoard {
  TNodeFixture(const std::string& fen, uint16_t plies) : TProblemBoard(fen, plies) {
    problem.m_shRepetitionStartPlies = plies;
  }
  TSearchState::Plain& Ctx() { return Context(); }
};

// White mates in n moves playing checks only (the stage-0 search's reach).
inline bool OracleMatesByChecks(const oracle::Position& pos, int n) {
  if (n <= 0) return false;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) {
    const oracle::Position after = oracle::Play(pos, m);
    if (!oracle::InCheck(after)) continue;
    if (oracle::IsCheckmate(after)) return true;
    if (n == 1) continue;
    bool all = true;
    for (const oracle::Move& r : oracle::LegalMoves(after))
      if (!OracleMatesByChecks(oracle::Play(after, r), n - 1)) {
        all = false;
        break;
      }
    if (all) return true;
  }
  return false;
}

inline std::vector<std::string> OracleKeysByChecks(const oracle::Position& pos, int n) {
  std::vector<std::string> keys;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) {
    const oracle::Position after = oracle::Play(pos, m);
    if (!oracle::InCheck(after)) continue;
    bool all = !oracle::LegalMoves(after).empty() || oracle::IsCheckmate(after);
    for (const oracle::Move& r : oracle::LegalMoves(after))
      if (!OracleMatesByChecks(oracle::Play(after, r), n - 1)) {
        all = false;
        break;
      }
    if (all) keys.push_back(oracle::MoveText(m));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

inline std::vector<std::string> OracleKeys(const oracle::Position& pos, int n) {
  std::vector<std::string> keys;
  for (const oracle::Move& m : oracle::MatingKeys(pos, n)) keys.push_back(oracle::MoveText(m));
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The test's first-move loop: each legal first move, then every Black reply
// answered by the node; the moves for which every reply is mated.
template <uint8_t Stage>
std::vector<std::string> EngineKeys(const std::string& fen, int n) {
  TNodeFixture f(fen, static_cast<uint16_t>(2 * n - 1));
  const oracle::Position pos = oracle::FromFen(fen);
  std::vector<std::string> keys;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) {
    TChessMove move = ToEngineMove(m);
    TChessboard* child = CopyToNextPly(f.get());
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    if (Stage == 0 && !child->IsBlackInCheck()) continue;  // stage 0 plays checks only
    bool mated = true;
    int legal = 0;
    for (const oracle::Move& r : oracle::LegalMoves(oracle::Play(pos, m))) {
      TChessMove reply = ToEngineMove(r);
      TChessboard* grandchild = CopyToNextPly(child);
      const uint8_t made = MakeBlackMove(grandchild, reply, 0);
      if (made == MOVE_REFUSED) continue;
      ++legal;
      if (made == MOVE_REFUTES_LINE || FindForcedMate<Stage, 255, 0, 1, 0, 9>(grandchild, kRootBound) != RESULT_MATE) {
        mated = false;
        break;
      }
    }
    if (mated && (legal > 0 || child->IsBlackInCheck())) keys.push_back(oracle::MoveText(m));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

template <uint8_t Stage, uint8_t Verify, uint8_t Log = 0, uint8_t Registers = 1, uint8_t QueenCap = 0,
          int16_t Depth = kFFMDepth9>
TSearchResult NodeAtRoot(const std::string& fen, int n) {
  TNodeFixture f(fen, static_cast<uint16_t>(2 * n - 1));
  return FindForcedMate<Stage, Verify, Log, Registers, QueenCap, Depth>(f.get(), kRootBound);
}

// Stage 0's keys: every checking key of a mate by checks, and only mating
// checks (the short searches near the leaves may add quiet last moves).
// The oracle confirms `key` mates in n: every reply leaves a mate in n - 1.
inline bool OracleConfirmsKey(const oracle::Position& pos, const oracle::Move& key, int n) {
  const oracle::Position after = oracle::Play(pos, key);
  if (oracle::IsCheckmate(after)) return true;
  const std::vector<oracle::Move> replies = oracle::LegalMoves(after);
  if (replies.empty() || n <= 1) return false;
  for (const oracle::Move& r : replies)
    if (!oracle::WhiteMatesIn(oracle::Play(after, r), n - 1)) return false;
  return true;
}

// Stage 0's keys: every checking key of a mate by checks, and only keys the
// oracle confirms (the short searches near the leaves may add quiet last moves).
inline void ExpectStageZeroKeys(const std::string& fen, int n) {
  const oracle::Position pos = oracle::FromFen(fen);
  const std::vector<std::string> found = EngineKeys<0>(fen, n);
  for (const std::string& key : OracleKeysByChecks(pos, n))
    EXPECT_TRUE(std::binary_search(found.begin(), found.end(), key)) << "missed " << key;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) {
    const std::string text = oracle::MoveText(m);
    if (std::binary_search(found.begin(), found.end(), text)) {
      EXPECT_TRUE(OracleConfirmsKey(pos, m, n)) << text;
    }
  }
}

// A mate by checks in n moves: stage 0 finds the oracle's checking keys and
// the node at the root answers mate. Returns the number of cases that are
// mates by checks (the others are passed over).
struct TStageZeroCase {
  const char* fen;
  int n;
};
template <size_t N>
int CheckStageZeroCases(const TStageZeroCase (&cases)[N]) {
  int checked = 0;
  for (const TStageZeroCase& c : cases) {
    SCOPED_TRACE(c.fen);
    if (!OracleMatesByChecks(oracle::FromFen(c.fen), c.n)) continue;
    ++checked;
    ExpectStageZeroKeys(c.fen, c.n);
    EXPECT_EQ((NodeAtRoot<0, 255>(c.fen, c.n)), RESULT_MATE);
  }
  return checked;
}

}  // namespace ffm_node_test
