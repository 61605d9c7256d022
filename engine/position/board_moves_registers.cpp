// The White move whose win the registers already confirm.
#include "engine/position/board_moves.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/evasions.h"
#include "engine/position/search_context.h"
#include "storage/registers/board_view_lookups.h"

namespace {

// An en passant capture is open for White: Black's last move was a pawn's
// double step from rank 7, the White king is not in check or checked by that
// pawn, and a White pawn stands beside it.
bool IsWhiteEnPassantPossible(const TChessboard* position) {
  const TChessMove& last = position->m_LastMove;
  if (last.From > 63 || last.To > 63) return false;
  if (!IsBlackPawn(position->m_aBoard[last.To])) return false;
  if (RankOf(last.From) != 6 || RankOf(last.To) != 4 || FileOf(last.From) != FileOf(last.To)) return false;
  const uint8_t checker = position->m_cWhiteKingChecker;
  if (checker != NO_CHECKER && checker != last.To) return false;
  const int file = FileOf(last.To);
  if (file > 0 && position->m_aBoard[last.To - 1] == WHITE_PAWN) return true;
  return file < 7 && position->m_aBoard[last.To + 1] == WHITE_PAWN;
}

// A king and rook in the castling set-up whose right is lost: the board
// alone no longer tells the position's state.
bool HasLostCastlingConstellation(const TChessboard* position, Square king, Square rook, FigureCode kingCode,
                                  FigureCode rookCode) {
  if (position->m_aBoard[king] != kingCode || position->m_aBoard[rook] != rookCode) return false;
  return !HasCastlingRight(position, king, rook);
}

bool IsStateBeyondBoard(const TChessboard* position) {
  if (IsWhiteEnPassantPossible(position)) return true;
  const Square e1 = 4, a1 = 0, h1 = 7, e8 = 60, a8 = 56, h8 = 63;
  return HasLostCastlingConstellation(position, e1, a1, WHITE_KING, WHITE_ROOK) ||
         HasLostCastlingConstellation(position, e1, h1, WHITE_KING, WHITE_ROOK) ||
         HasLostCastlingConstellation(position, e8, a8, BLACK_KING, BLACK_ROOK) ||
         HasLostCastlingConstellation(position, e8, h8, BLACK_KING, BLACK_ROOK);
}

bool IsConfirmedByRegisters(TChessboard* position, TChessMove move, uint16_t plies) {
  if (plies <= 2) return false;  // no reply can be shown lost within no plies
  TChessboard* next = CopyToNextPly(position);
  if (MakeWhiteMove(next, move) == 0) return false;
  return VerifyRegisteredMateAfterMove(next, static_cast<uint16_t>(plies - 2)) == 1;
}

}  // namespace

TChessMove* FindWhiteMoveConfirmedByRegisters(TChessboard* position, TChessMove* out, int, int, uint16_t plies) {
  out->From = 0;
  out->To = 0;
  if (plies == 0) plies = position->m_shPliesLeft;
  if (position->m_pSearchContext == nullptr || position->m_shLinePlies <= 9) return out;
  const TSearchState::Plain& state = position->m_pSearchContext->m_State.p;
  const bool probeWithExtraMoves = state.m_nQuickerMateLevel != 0 && state.m_shAdditionalMoves > 0;
  if (plies <= 2 && !probeWithExtraMoves) return out;
  if (plies < 2) return out;
  if (position->m_pParent != nullptr && IsStateBeyondBoard(position)) return out;
  TMoveList moves;
  if (position->IsWhiteInCheck()) {
    GenerateWhiteKingMovesAndCheckEvasions(position, moves);
    for (const TChessMove& m : moves)
      if (IsConfirmedByRegisters(position, m, plies)) return &(*out = m);
    return out;
  }
  for (int sq = 0; sq < 64; ++sq) {
    if (!IsWhite(position->m_aBoard[sq])) continue;
    moves.Clear();
    GenerateWhiteFigureMoves(position, static_cast<Square>(sq), moves);
    for (const TChessMove& m : moves)
      if (IsConfirmedByRegisters(position, m, plies)) return &(*out = m);
  }
  return out;
}

