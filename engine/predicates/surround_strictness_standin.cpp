#include "engine/predicates/surround_strictness_standin.h"

#include <algorithm>

#include "engine/position/attacks.h"
#include "engine/position/evasions.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/search_context.h"
#include "engine/search/mate_in_one.h"

namespace {

template <typename Visit>
void ForEachSquareAround(Square centre, int distance, Visit visit) {
  for (int df = -distance; df <= distance; ++df)
    for (int dr = -distance; dr <= distance; ++dr) {
      if (std::max(df < 0 ? -df : df, dr < 0 ? -dr : dr) != distance) continue;
      const int f = FileOf(centre) + df, r = RankOf(centre) + dr;
      if (IsOnBoard(f, r)) visit(MakeSquare(f, r));
    }
}

}  // namespace

uint8_t CountBlackKingBoxSquares(TChessboard* position) {
  if (!position->HasBlackKing()) return 0;
  uint8_t count = 0;
  ForEachSquareAround(position->BlackKingSquare(), 1, [&](Square sq) {
    if (IsBlack(position->m_aBoard[sq]) || IsSquareAttackedByWhite(position, sq)) ++count;
  });
  return count;
}

uint8_t CountWhiteAttacksAroundSquare(const TChessboard* position, int file, int rank) {
  uint8_t count = 0;
  ForEachSquareAround(MakeSquare(file, rank), 1, [&](Square sq) {
    if (IsSquareAttackedByWhite(position, sq)) ++count;
  });
  return count;
}

uint8_t CountBlackKingSecondRingFreeSquares(TChessboard* position) {
  if (!position->HasBlackKing()) return 0;
  const Square king = position->BlackKingSquare();
  TFigureLift lift(position, king);
  uint8_t count = 0;
  ForEachSquareAround(king, 2, [&](Square sq) {
    if (position->m_aBoard[sq] == 0 && !IsSquareAttackedByWhiteScan(position, FileOf(sq), RankOf(sq))) ++count;
  });
  return count;
}

uint8_t CountWhiteCapturesNextToBlackKing(TChessboard* position) {
  if (!position->HasBlackKing()) return 0;
  const Square king = position->BlackKingSquare();
  uint8_t count = 0;
  for (int from = 0; from < 64; ++from) {
    if (!IsWhite(position->m_aBoard[from])) continue;
    bool attacks = false;
    ForEachSquareAround(king, 1, [&](Square sq) {
      attacks = attacks || DoesPieceOnSquareAttackSquare(position, sq, static_cast<Square>(from));
    });
    if (attacks) ++count;
  }
  return count;
}

uint8_t SearchWhiteChecksWithKingSteps(TChessboard* position, Square excludedTarget, TMoveList& out) {
  out.Clear();
  TMoveList candidates;
  for (int sq = 0; sq < 64; ++sq)
    if (IsWhite(position->m_aBoard[sq])) GenerateWhiteFigureMoves(position, static_cast<Square>(sq), candidates);
  for (TChessMove move : candidates) {
    if (move.To == excludedTarget) continue;
    TChessboard* child = CopyToNextPly(position);
    TChessMove played = move;
    if (MakeWhiteMove(child, played) == MOVE_MADE && child->IsBlackInCheck()) out.Append(move);
  }
  return static_cast<uint8_t>(out.Size());
}

uint8_t CountBlackKingFlightSquaresAfterMove(TChessboard* position, const TChessMove& move) {
  TChessboard* child = CopyToNextPly(position);
  TChessMove played = move;
  if (MakeWhiteMove(child, played) != MOVE_MADE) return 8;
  if (!child->HasBlackKing()) return 0;
  const Square king = child->BlackKingSquare();
  uint8_t count = 0;
  TFigureLift lift(child, king);
  ForEachSquareAround(king, 1, [&](Square sq) {
    if (!IsBlack(child->m_aBoard[sq]) && !IsSquareAttackedByWhiteScan(child, FileOf(sq), RankOf(sq))) ++count;
  });
  return count;
}

uint8_t CanBlackAvoidMateOnKingMove(TChessboard* position, TChessMove* reply, Square excludedTarget) {
  TMoveList moves;
  GenerateBlackMovesAll(position, moves);
  int escapes = 0, legal = 0;
  TChessMove escape{};
  for (TChessMove move : moves) {
    if (move.To == excludedTarget) continue;
    TChessboard* child = CopyToNextPly(position);
    TChessMove played = move;
    if (MakeBlackMove(child, played, 0) != MOVE_MADE) continue;
    ++legal;
    if (IsMateInOne(child)) continue;
    if (++escapes == 1) escape = move;
    if (escapes >= 2) return 0;
  }
  if (escapes == 1) {
    *reply = escape;
    return 1;
  }
  return (legal > 0 || position->IsBlackInCheck()) ? 2 : 0;
}
