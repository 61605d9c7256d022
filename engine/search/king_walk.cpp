#include "engine/search/king_walk.h"

#include <algorithm>
#include <cstdlib>

#include "engine/position/attacks.h"
#include "engine/predicates/sea_snake_predicates_standin.h"
#include "engine/search/solve_state.h"

namespace {

bool IsStoppedForThisThread(TChessboard* position) {
  TProblem* problem = position->m_pProblem;
  if (problem == nullptr || problem->m_nSolveState.load() != SOLVE_STOP) return false;
  LockStateSpinFlag(problem);
  const bool stopped = problem->m_nSolveState.load() >= SOLVE_STOP &&
                       SolveStateAppliesTo(problem, ContextThreadId(position));
  UnlockStateSpinFlag(problem);
  return stopped;
}

bool IsAttackedByBlackCached(TChessboard* position, Square sq, uint8_t* attackCache) {
  if (attackCache[sq] == 0xFF) {
    bool attacked;
    if (position->HasWhiteKing()) {
      TFigureLift lift(position, position->WhiteKingSquare());
      attacked = IsSquareAttackedByBlack(position, FileOf(sq), RankOf(sq));
    } else {
      attacked = IsSquareAttackedByBlack(position, FileOf(sq), RankOf(sq));
    }
    attackCache[sq] = attacked ? 1 : 0;
  }
  return attackCache[sq] != 0;
}

TSquareList WalkCandidates(TChessboard* position, uint8_t depth, const Square* path, Square from,
                           uint8_t* attackCache) {
  TSquareList candidates;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = FileOf(from) + df, r = RankOf(from) + dr;
      if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
      const Square sq = MakeSquare(f, r);
      if (IsWhite(position->m_aBoard[sq]) || IsAttackedByBlackCached(position, sq, attackCache)) continue;
      if (std::find(path, path + depth, sq) != path + depth) continue;
      if (depth > 0 && IsSquareWithinKingReach(position, path, depth - 1, sq)) continue;
      if (!candidates.Contains(sq)) candidates.Append(sq);
    }
  return candidates;
}

constexpr int kMaxWalkDepth = 62;  // the path holds the walk and the target

}  // namespace

bool FindWhiteKingWalk(TChessboard* position, uint8_t depth, Square* path, Square fromSquare, Square targetSquare,
                       uint8_t* attackCache, uint8_t* openSquares) {
  if (IsStoppedForThisThread(position) || depth >= kMaxWalkDepth || fromSquare >= 64 || targetSquare >= 64)
    return false;
  TSquareList candidates = WalkCandidates(position, depth, path, fromSquare, attackCache);
  SortSquareListByDistance(candidates, targetSquare);
  for (int i = 0; i < candidates.m_nCount; ++i) {
    const Square h = candidates.m_aSquares[i];
    path[depth] = h;
    if (Chebyshev(h, targetSquare) <= 1) {
      path[depth + 1] = targetSquare;
      return true;
    }
    if (openSquares[h] == 0) continue;
    if (FindWhiteKingWalk(position, static_cast<uint8_t>(depth + 1), path, h, targetSquare, attackCache,
                          openSquares)) {
      openSquares[h] = 1;
      return true;
    }
    openSquares[h] = 0;
  }
  return false;
}

uint8_t MakePromotionMovesAttackingSquare(const TChessboard* position, int8_t fromFile, int8_t fromRank,
                                          int8_t toFile, int8_t toRank, int8_t targetFile, int8_t targetRank,
                                          TChessMove* out) {
  if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank) || !IsOnBoard(targetFile, targetRank)) return 0;
  const Square from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
  const int df = targetFile - toFile, dr = targetRank - toRank;
  if (std::abs(df * dr) == 2) {
    out[0] = TChessMove{from, to, KNIGHT, 0};
    return 1;
  }
  const bool straight = (df == 0) != (dr == 0);
  const bool diagonal = df != 0 && std::abs(df) == std::abs(dr);
  if (!straight && !diagonal) return 0;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int f = toFile + sf, r = toRank + sr; f != targetFile || r != targetRank; f += sf, r += sr) {
    const Square sq = MakeSquare(f, r);
    if (sq != from && position->m_aBoard[sq] != 0) return 0;
  }
  out[0] = TChessMove{from, to, QUEEN, 0};
  out[1] = TChessMove{from, to, static_cast<uint8_t>(straight ? ROOK : BISHOP), 0};
  return 2;
}
