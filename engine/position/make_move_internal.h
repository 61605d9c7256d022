// Small helpers shared by White's and Black's move makers.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"

namespace make_move_detail {

constexpr int Sign(int v) { return (v > 0) - (v < 0); }

// Direction from `a` toward `b` along a shared file, rank or diagonal;
// valid is false when the squares share no line (or are equal).
struct TLineDirection {
  int df = 0, dr = 0;
  bool valid = false;
  bool IsDiagonal() const { return df != 0 && dr != 0; }
};
constexpr TLineDirection LineDirection(Square a, Square b) {
  const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
  if (df == 0 && dr == 0) return {};
  if (df != 0 && dr != 0 && df != dr && df != -dr) return {};
  return {Sign(df), Sign(dr), true};
}

// First occupied square after `start` in the direction, or NO_SQUARE at the edge.
inline Square FirstManFrom(const TChessboard* position, Square start, TLineDirection dir) {
  int file = FileOf(start) + dir.df, rank = RankOf(start) + dir.dr;
  for (; IsOnBoard(file, rank); file += dir.df, rank += dir.dr) {
    const Square sq = MakeSquare(file, rank);
    if (position->m_aBoard[sq] != 0) return sq;
  }
  return NO_SQUARE;
}

// True when every square strictly between a and b (on one line) is empty.
inline bool IsLineClear(const TChessboard* position, Square a, Square b) {
  const TLineDirection dir = LineDirection(a, b);
  if (!dir.valid) return false;
  const int step = dir.dr * 8 + dir.df;
  for (int sq = a + step; sq != b; sq += step)
    if (position->m_aBoard[sq] != 0) return false;
  return true;
}

inline bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }
inline bool IsEdge(int file, int rank) { return file == 0 || file == 7 || rank == 0 || rank == 7; }
inline int EdgeDistance(int file, int rank) {
  const int a = kEdgeDistance[file & 7], b = kEdgeDistance[rank & 7];
  return a < b ? a : b;
}

// Counts as RecountFigures keeps them: a marked black pawn is not counted.
inline uint8_t* CountFor(TChessboard* position, FigureCode code) {
  if (code == BLACK_PAWN_BLOCKED) return nullptr;
  const bool white = IsWhite(code);
  switch (code & KIND_MASK) {
    case PAWN: return white ? &position->m_nWhitePawns : &position->m_nBlackPawns;
    case BISHOP: return white ? &position->m_nWhiteBishops : &position->m_nBlackBishops;
    case ROOK: return white ? &position->m_nWhiteRooks : &position->m_nBlackRooks;
    case QUEEN: return white ? &position->m_nWhiteQueens : &position->m_nBlackQueens;
    case KNIGHT: return white ? &position->m_nWhiteKnights : &position->m_nBlackKnights;
    default: return nullptr;
  }
}
inline void LowerCount(TChessboard* position, FigureCode code) {
  if (uint8_t* count = CountFor(position, code); count && *count > 0) --*count;
}

// The position castling compares its corners with.
inline const TChessboard* LineStartOf(const TChessboard* position) {
  const TSearchContext* context = position->m_pSearchContext;
  if (context && context->m_State.p.m_pLineStartPosition) return context->m_State.p.m_pLineStartPosition;
  return FindRootPosition(position);
}

// The rook's corner keeps its right: the parent's corner equals the line
// start's, and no move of the line (back through every position that has a
// parent) ended on it.
inline bool IsCornerHistoryIntact(const TChessboard* position, Square corner) {
  const TChessboard* parent = position->m_pParent;
  if (!parent) return false;
  if (parent->m_aBoard[corner] != LineStartOf(position)->m_aBoard[corner]) return false;
  for (const TChessboard* y = parent; y && y->m_pParent; y = y->m_pParent)
    if (y->m_LastMove.To == corner) return false;
  return true;
}

// Whether the White move that led to `position` captured (a pass does not).
inline bool DidMoveCapture(const TChessboard* position) {
  const TChessMove& move = position->m_LastMove;
  if (move.From == move.To) return false;
  const TChessboard* parent = position->m_pParent;
  if (!parent) return false;
  return parent->m_aBoard[move.To] != 0 || move.Flag == 1;
}

}  // namespace make_move_detail
