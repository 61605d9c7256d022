#include "engine/predicates/make_move_predicates_standin.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/attacks.h"
#include "engine/position/reach.h"

bool AreAllWhitePawnsOnOneRookFile(const TChessboard* position) {
  int file = -1;
  for (int sq = 8; sq < 56; ++sq) {
    if (position->m_aBoard[sq] != WHITE_PAWN) continue;
    if (file >= 0 && FileOf(static_cast<Square>(sq)) != file) return false;
    file = FileOf(static_cast<Square>(sq));
  }
  return file < 0 || file == 0 || file == 7;
}

namespace {

bool CanBlackTakeManOn(TChessboard* position, Square sq) {
  const int kf = position->m_cBlackKingFile, kr = position->m_cBlackKingRank;
  const int df = FileOf(sq) - kf, dr = RankOf(sq) - kr;
  if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1 && !IsSquareAttackedByWhite(position, FileOf(sq), RankOf(sq)))
    return true;
  Square from = NO_SQUARE;
  return FindLegalBlackMoveToSquare(position, static_cast<int8_t>(FileOf(sq)), static_cast<int8_t>(RankOf(sq)), &from) != 0;
}

}  // namespace

bool CanBlackCaptureWhiteQueenOrRook(TChessboard* position, Square skipSquare) {
  const FigureCode target = position->m_nWhiteQueens > 0 ? WHITE_QUEEN : WHITE_ROOK;
  for (int sq = 0; sq < 64; ++sq) {
    if (sq == skipSquare || position->m_aBoard[sq] != target) continue;
    if (CanBlackTakeManOn(position, static_cast<Square>(sq))) return true;
  }
  return false;
}

bool CanWhitePawnCapture(const TChessboard* position) {
  const TChessMove& last = position->m_LastMove;
  const bool blackDoubleStep = position->m_pParent && last.To + 16 == last.From && RankOf(last.To) == 4 &&
                               IsBlackPawn(position->m_aBoard[last.To]);
  for (int sq = 8; sq < 56; ++sq) {
    if (position->m_aBoard[sq] != WHITE_PAWN) continue;
    const int file = FileOf(static_cast<Square>(sq)), rank = RankOf(static_cast<Square>(sq));
    for (int df = -1; df <= 1; df += 2) {
      if (file + df < 0 || file + df > 7) continue;
      if (IsBlack(position->m_aBoard[MakeSquare(file + df, rank + 1)]) &&
          (position->m_aBoard[MakeSquare(file + df, rank + 1)] & KIND_MASK) != KING)
        return true;
      if (blackDoubleStep && rank == 4 && last.To == MakeSquare(file + df, rank)) return true;
    }
  }
  return false;
}

uint8_t CountBlackPawnsWithinTwoOfBlackKing(const TChessboard* position) {
  uint8_t count = 0;
  for (int f = position->m_cBlackKingFile - 2; f <= position->m_cBlackKingFile + 2; ++f)
    for (int r = position->m_cBlackKingRank - 2; r <= position->m_cBlackKingRank + 2; ++r)
      if (IsOnBoard(f, r) && IsBlackPawn(position->m_aBoard[MakeSquare(f, r)])) ++count;
  return count;
}

bool ApplySingleQueenMateHeuristic(TChessboard* position) { return (position->Heur & SH_SINGLEQUEENMATE) != 0; }

uint8_t AreBlackFiguresLockedWithoutWhiteQueen(TChessboard*, uint8_t) { return 0; }

bool TryWhiteChecksAgainstRepliesForBoard(TChessboard*) { return true; }
