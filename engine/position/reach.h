// Which men reach a square, which of them may take there, and what White wins.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Flags of a reach-list entry; the square sits in the low six bits.
constexpr uint8_t REACH_SQUARE_MASK = 0x3F;
constexpr uint8_t REACH_PINNED = 0x40;  // pinned to his own king for this capture
constexpr uint8_t REACH_BEHIND = 0x80;  // stands behind another listed man of his side (battery)

// A caller-owned list of reach entries. Every square appears at most once, so
// 64 entries always suffice; Append refuses anything beyond that.
constexpr int kMaxReachEntries = 64;
struct TReachList {
  uint8_t m_aEntries[kMaxReachEntries];
  uint8_t m_nCount = 0;

  void Clear() { m_nCount = 0; }
  bool Append(uint8_t entry) {
    if (m_nCount >= kMaxReachEntries) return false;
    m_aEntries[m_nCount++] = entry;
    return true;
  }
  uint8_t operator[](int i) const { return m_aEntries[i]; }
};

// Knight squares around a square in the offset order -17, -15, -10, -6, +6, +10, +15, +17,
// those off the board left out. Returns how many were written (at most 8).
uint8_t KnightSquaresInTableOrder(Square sq, Square out[8]);

// White men attacking (file, rank): the king when adjacent, pawns with the bishops and
// queens behind them, knights, then diagonal and orthogonal rays with batteries.
// Entries carry REACH_PINNED / REACH_BEHIND. Clears `out` first; returns its count.
uint8_t ListWhiteFiguresReachingSquare(TChessboard* position, int8_t file, int8_t rank, TReachList& out);

// The same list without batteries: only the first man of each ray; pinned men flagged.
uint8_t ListWhiteFiguresReachingSquareWithPins(TChessboard* position, int8_t file, int8_t rank, TReachList& out);

// 1 and the square of the first Black man other than the king that may take on
// (file, rank) under the pin rule; else 0.
uint8_t FindLegalBlackMoveToSquare(TChessboard* position, int8_t file, int8_t rank, Square* outSquare);

// FindLegalBlackMoveToSquare with `emptiedSquare` emptied during the call.
uint8_t FindLegalBlackMoveToSquareWithSquareEmptied(TChessboard* position, int8_t file, int8_t rank,
                                                    Square* outSquare, Square emptiedSquare);

// 1 when a White pawn may take on (file, rank) under the pin rule.
uint8_t CanWhitePawnCaptureOnSquare(TChessboard* position, int8_t file, int8_t rank);

// 1 when White can take the Black man on (file, rank) without losing the taker.
uint8_t CanWhiteWinFigureOnSquare(TChessboard* position, int8_t file, int8_t rank);

// 1 when the side to move can take the man that made the last move without loss.
// The position must have a previous position.
uint8_t CanLastMovedPieceBeCaptured(TChessboard* position);

// The square of the most valuable Black man the White man on `sq` can win; 255 when none.
Square FindTargetWonByWhiteFigure(TChessboard* position, Square sq);

// ---- men able to move to an empty square ----

// Up to 17 (file, rank) pairs: one pawn, eight knights, one man per ray.
constexpr int kMaxMoversToSquare = 17;
struct TMoverList {
  int8_t m_aFileRank[kMaxMoversToSquare][2];
  uint8_t m_nCount = 0;

  void Clear() { m_nCount = 0; }
  bool Append(int8_t file, int8_t rank) {
    if (m_nCount >= kMaxMoversToSquare) return false;
    m_aFileRank[m_nCount][0] = file;
    m_aFileRank[m_nCount][1] = rank;
    ++m_nCount;
    return true;
  }
  int8_t File(int i) const { return m_aFileRank[i][0]; }
  int8_t Rank(int i) const { return m_aFileRank[i][1]; }
  Square SquareAt(int i) const { return MakeSquare(m_aFileRank[i][0], m_aFileRank[i][1]); }
};

// White men other than the king that reach the empty square (file, rank) without
// capturing (pins not tested). Clears `out`; returns its count.
uint8_t ListWhiteMenMovingToSquare(const TChessboard* position, int8_t file, int8_t rank, TMoverList& out);

// The Black twin (Black has no piece lists).
uint8_t ListBlackMenMovingToSquare(const TChessboard* position, int8_t file, int8_t rank, TMoverList& out);

// 1 and the (file, rank) of the first Black man that may legally move to the empty
// square (pins tested); else 0.
uint8_t FindLegalBlackMoveToEmptySquare(TChessboard* position, int8_t file, int8_t rank, int8_t* outFile,
                                        int8_t* outRank);
