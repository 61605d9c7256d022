#include "storage/registers/single_queen_recognition.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/attacks.h"
#include "engine/position/search_context.h"
#include "engine/predicates/position_helpers_standin.h"
#include "engine/predicates/single_queen_lock_standin.h"

namespace {

constexpr uint8_t kModeSetUp = 0, kModeLock = 1, kModeNone = 255;

TSearchState::Plain* StateOf(TChessboard* position) {
  return position->m_pSearchContext ? &position->m_pSearchContext->m_State.p : nullptr;
}

void SetMode(TChessboard* position, uint8_t mode) {
  if (TSearchState::Plain* state = StateOf(position)) state->m_nSingleQueenMode = mode;
}

void EmptySquareList(TChessboard* position) {
  if (TSearchState::Plain* state = StateOf(position)) state->m_SingleQueenFixedMen.Clear();
}

Square FirstSquareHolding(const TChessboard* position, FigureCode code, int rank = -1) {
  for (int sq = 0; sq < 64; ++sq)
    if (position->m_aBoard[sq] == code && (rank < 0 || RankOf(static_cast<Square>(sq)) == rank))
      return static_cast<Square>(sq);
  return NO_SQUARE;
}

// Black's men locked and White's other men blocked, with the first white queen lifted.
bool AreOtherMenLocked(TChessboard* position) {
  const Square queen = FirstSquareHolding(position, WHITE_QUEEN);
  if (queen == NO_SQUARE) return AreBlackFiguresLockedStrict(position) && AreWhiteFiguresBlockedByBlackPawns(position);
  TFigureLift lift(position, queen);
  return AreBlackFiguresLockedStrict(position) && AreWhiteFiguresBlockedByBlackPawns(position);
}

// The pawn may step onto `to`: it is not pinned, `to` is empty and Black does not guard it.
bool CanPawnStepSafely(const TChessboard* position, Square pawn, Square to) {
  return position->m_aBoard[to] == 0 && !IsWhiteFigurePinned(position, FileOf(pawn), RankOf(pawn)) &&
         !IsSquareAttackedByBlack(position, to);
}

// A pawn on the seventh rank that promotes safely by a push.
bool IsSeventhRankPromotionOpen(const TChessboard* position, Square pawn) {
  return CanPawnStepSafely(position, pawn, static_cast<Square>(pawn + 8));
}

// A pawn on the sixth rank beside the file of the black king on the eighth
// rank, whose path to the eighth rank is free and unguarded.
bool IsSixthRankPromotionOpen(const TChessboard* position) {
  if (!position->HasBlackKing() || position->m_cBlackKingRank != 7) return false;
  for (int side : {-1, 1}) {
    const int file = position->m_cBlackKingFile + side;
    if (file < 0 || file > 7) continue;
    const Square pawn = MakeSquare(file, 5);
    if (position->m_aBoard[pawn] != WHITE_PAWN) continue;
    if (CanPawnStepSafely(position, pawn, static_cast<Square>(pawn + 8)) && position->m_aBoard[pawn + 16] == 0)
      return true;
  }
  return false;
}

bool HasPromotionPattern(TChessboard* position) {
  if (position->IsWhiteInCheck()) return HasWhitePawnAboutToPromote(position);
  const Square seventh = FirstSquareHolding(position, WHITE_PAWN, 6);
  if (seventh != NO_SQUARE) return IsSeventhRankPromotionOpen(position, seventh);
  return IsSixthRankPromotionOpen(position);
}

}  // namespace

bool IsSingleQueenMateByLock(TChessboard* position) {
  if (position->BlackPieceCount() <= 1) return false;
  const bool locked = AreOtherMenLocked(position);
  if (position->m_nWhiteQueens == 1) return locked;
  if (position->m_nWhiteQueens == 0 && position->IsWhiteToMove() && HasPromotionPattern(position)) return locked;
  return locked && position->WhitePieceCount() == 0 && position->m_nWhitePawns == 1;
}

bool RecogniseSingleQueenMate(TChessboard* position) {
  if (IsSingleQueenMateSetUp(position, 0)) {
    const uint32_t squares = PackSquaresUncoveredExceptByQueen(position);
    if (TSearchState::Plain* state = StateOf(position)) state->m_uiSingleQueenTargets = squares;
    EmptySquareList(position);
    if (squares != 255) {
      position->Heur |= SH_SINGLEQUEENMATE;
      SetMode(position, kModeSetUp);
    }
  }
  if ((position->Heur & SH_SINGLEQUEENMATE) != 0) return true;
  if (IsSingleQueenMateByLock(position)) {
    EmptySquareList(position);
    position->Heur |= SH_SINGLEQUEENMATE;
    SetMode(position, kModeLock);
    return true;
  }
  SetMode(position, kModeNone);
  return false;
}
