// Attack, pin and attacker-list tests on a position record.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// ---- attacks on a square ----

// A white man attacks (file, rank); the White king's own square counts as
// attacked. Reads White's piece lists while they are valid.
bool IsSquareAttackedByWhite(const TChessboard* position, int file, int rank);
inline bool IsSquareAttackedByWhite(const TChessboard* position, Square sq) {
  return IsSquareAttackedByWhite(position, FileOf(sq), RankOf(sq));
}
// The same question answered by scanning lines, never by the piece lists.
bool IsSquareAttackedByWhiteScan(const TChessboard* position, int file, int rank);
// IsSquareAttackedByWhiteScan with `emptied` cleared during the test (derived data untouched).
bool IsSquareAttackedByWhiteWithSquareEmptied(TChessboard* position, int file, int rank, Square emptied);
// Attack by White where one (list branch) or any number (scan branch) of
// White's own pieces, not pawns, may stand between a slider and the square.
bool IsSquareAttackedByWhiteExt(const TChessboard* position, int file, int rank);

// A black man attacks (file, rank).
bool IsSquareAttackedByBlack(const TChessboard* position, int file, int rank);
inline bool IsSquareAttackedByBlack(const TChessboard* position, Square sq) {
  return IsSquareAttackedByBlack(position, FileOf(sq), RankOf(sq));
}
// As IsSquareAttackedByBlack without the Black king.
bool IsSquareAttackedByBlackExceptKing(const TChessboard* position, int file, int rank);

// The man on `from` reaches `target` by his own pattern (the colour on target is not read).
bool DoesPieceOnSquareAttackSquare(const TChessboard* position, Square target, Square from);

// ---- line walks ----

// Square of the first man met from (file, rank), the start not counted, stepping
// (fileStep, rankStep); NO_SQUARE when the walk leaves the board first.
Square FirstManSquareOnLine(const TChessboard* position, int file, int rank, int fileStep, int rankStep);
// No man stands strictly between two squares that share a rank, file or diagonal.
bool IsLineClearBetween(const TChessboard* position, Square a, Square b);

// ---- pins ----

// The black (white) man on (file, rank), known to share a line with his king,
// is pinned: the squares towards the king are empty and the first man beyond
// him is a white (black) slider of that line.
bool IsBlackFigurePinned(const TChessboard* position, int file, int rank);
bool IsWhiteFigurePinned(const TChessboard* position, int file, int rank);

// The pin rule for a move: true when the man on `from` may not go to `to`
// because he would leave the line that shields his own king. Cheap tests
// first (no shared line, edge man, move along the line), then the pin test.
// The Black version reads the king's edge distance from m_shHeurState.
bool IsWhiteMoveForbiddenByPin(const TChessboard* position, Square from, Square to);
bool IsBlackMoveForbiddenByPin(const TChessboard* position, Square from, Square to);

// Whether the white man at (file, rank) is pinned for a move to (targetFile,
// targetRank), with the man on `lifted` taken off the board during the test.
bool IsPiecePinnedAgainstWhiteKingWithout(TChessboard* position, int file, int rank, int targetFile,
                                          int targetRank, Square lifted);
// The Black twin.
bool IsPiecePinnedAgainstBlackKingWithout(TChessboard* position, int file, int rank, int targetFile,
                                          int targetRank, Square lifted);

// For a black en passant capture (rank 4 to rank 3): true when it leaves the
// Black king attacked (pinned capturer, opened diagonal, or both pawns
// leaving the king's rank). The board is unchanged on return.
bool DoesBlackEnPassantExposeKing(TChessboard* position, const TChessMove& move);

// ---- attacker lists ----

// Men of one colour other than the king that attack a square: two pawns,
// eight knights and one man per ray at most.
constexpr int kMaxAttackers = 18;
struct TAttackerList {
  Square m_aSquares[kMaxAttackers];
  uint8_t m_nCount = 0;

  void Clear() { m_nCount = 0; }
  bool Append(Square sq) {
    if (m_nCount >= kMaxAttackers) return false;
    m_aSquares[m_nCount++] = sq;
    return true;
  }
  int Size() const { return m_nCount; }
  Square operator[](int i) const { return m_aSquares[i]; }
};

// Checker code of `sq` against White's men: 0xFF none, the square of the
// single attacker, 64 two or more; the White king next to the square counts.
// When `out` is given, the attackers other than the king are appended to it
// in the order pawns, knights, diagonal rays, orthogonal rays; no pin test.
uint8_t ListWhiteFiguresAttackingSquare(const TChessboard* position, Square sq, TAttackerList* out = nullptr);
// The Black twin.
uint8_t ListBlackFiguresAttackingSquare(const TChessboard* position, Square sq, TAttackerList* out = nullptr);

// Count form: number of attackers of `sq`, the adjacent king included, and
// the square of the first of them in `first` (0xFF when none).
int CountWhiteFiguresAttackingSquare(const TChessboard* position, Square sq, Square* first);
int CountBlackFiguresAttackingSquare(const TChessboard* position, Square sq, Square* first);
