#include "app/core/plain_white_move.h"

#include "engine/heuristics/heuristics_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/history.h"
#include "engine/position/make_move.h"
#include "engine/position/make_move_internal.h"
#include "engine/position/piece_lists.h"
#include "engine/predicates/make_move_predicates_standin.h"

namespace {

using make_move_detail::IsCornerHistoryIntact;
using make_move_detail::LineDirection;
using make_move_detail::LowerCount;
using make_move_detail::TLineDirection;

// The one-colour and restricted-square modes; false refuses the move.
bool PassesLineMode(const TChessboard* position, const TChessMove& move) {
  const int mode = position->OneColourMode();
  if (mode == 0) return true;
  const FigureCode man = position->m_aBoard[move.From];
  if (mode == 1 || mode == 2) {
    if (((FileOf(move.To) + RankOf(move.To) + mode) & 1) != 0) return false;
    return !((man & KIND_MASK) == PAWN && move.To == move.From + 16);
  }
  const TSearchContext* context = position->m_pSearchContext;
  if (context == nullptr) return true;
  const auto& targets = context->m_State.p.m_OneColourForbiddenA;
  const auto& barriers = context->m_State.p.m_OneColourForbiddenB;
  if (targets.Contains(move.To) || barriers.Contains(move.To)) return false;
  const TChessboard* before = position->m_pParent;
  if (before != nullptr && before->m_pParent != nullptr && targets.Contains(before->m_LastMove.From)) return false;
  const int kind = man & KIND_MASK;
  if (kind == KING || kind == KNIGHT) return true;
  const TLineDirection dir = LineDirection(move.From, move.To);
  if (!dir.valid) return true;
  const int step = dir.dr * 8 + dir.df;
  for (int sq = move.From + step; sq != move.To; sq += step)
    if (barriers.Contains(static_cast<Square>(sq))) return false;
  return true;
}

void MoveListEntry(Square* list, Square from, Square to) {
  if (list[0] == from)
    list[0] = to;
  else
    list[1] = to;
}

// Castling's rook, then the safety of the king's new square.
bool MoveWhiteKing(TChessboard* position, const TChessMove& move) {
  if (FileOf(move.From) == 4 && (FileOf(move.To) == 6 || FileOf(move.To) == 2)) {
    const bool kingside = FileOf(move.To) == 6;
    const Square corner = kingside ? 7 : 0, rookTarget = kingside ? 5 : 3;
    if (!IsCornerHistoryIntact(position, corner)) return false;
    position->m_aBoard[rookTarget] = position->m_aBoard[corner];
    position->m_aBoard[corner] = 0;
    MoveListEntry(position->m_aWhiteRookSquares, corner, rookTarget);
  }
  if (IsSquareAttackedByBlack(position, FileOf(move.To), RankOf(move.To))) return false;
  position->m_cWhiteKingFile = static_cast<int8_t>(FileOf(move.To));
  position->m_cWhiteKingRank = static_cast<int8_t>(RankOf(move.To));
  return true;
}

// Whether the White king is safe after a move of another man: in check
// before, the whole king square is tested; else only the lines the move opens.
bool IsWhiteKingSafeAfter(const TChessboard* position, Square vacated, Square enPassantVictim) {
  if (position->m_cWhiteKingChecker != NO_CHECKER)
    return !IsSquareAttackedByBlack(position, position->m_cWhiteKingFile, position->m_cWhiteKingRank);
  const Square king = position->WhiteKingSquare();
  if (enPassantVictim != NO_SQUARE && IsKingExposedThroughSquare(position, king, enPassantVictim, BLACK)) return false;
  return !IsKingExposedThroughSquare(position, king, vacated, BLACK);
}

Square FirstWhiteBishop(const TChessboard* position) {
  for (int sq = 0; sq < 64; ++sq)
    if (position->m_aBoard[sq] == WHITE_BISHOP) return static_cast<Square>(sq);
  return NO_SQUARE;
}

bool HasLoneBishopAmongPieces(const TChessboard* position) {
  return position->m_nWhiteBishops == 1 && position->m_nWhiteQueens == 0 && position->m_nWhiteRooks == 0 &&
         position->m_nWhiteKnights == 0;
}

// Whether the bishop's squares differ in colour from the promotion square of the file.
bool MissesPromotionSquare(Square bishop, int file) {
  return bishop != NO_SQUARE && SquareColour(bishop) != SquareColour(MakeSquare(file, 7));
}

// The wrong-bishop mark of the counter word, after a capture.
void UpdateWrongBishopMark(TChessboard* position, const TChessMove& move, bool pawnMoved) {
  uint16_t& state = position->m_shHeurState;
  const Square bishop = FirstWhiteBishop(position);
  if (pawnMoved) {
    const int file = FileOf(move.To);
    const bool rookFile = file == 0 || file == 7;
    if ((state & HS_WRONG_ROOK_PAWN) != 0) {
      if (!rookFile) state = static_cast<uint16_t>(state & ~HS_WRONG_ROOK_PAWN);
    } else if (HasLoneBishopAmongPieces(position) && rookFile && MissesPromotionSquare(bishop, file) &&
               AreAllWhitePawnsOnOneRookFile(position)) {
      state = static_cast<uint16_t>(state | HS_WRONG_ROOK_PAWN);
    }
    return;
  }
  if (!HasLoneBishopAmongPieces(position) || position->m_nWhitePawns == 0) return;
  for (int sq = 0; sq < 64; ++sq) {
    if (position->m_aBoard[sq] != WHITE_PAWN) continue;
    if (MissesPromotionSquare(bishop, FileOf(static_cast<Square>(sq))) && AreAllWhitePawnsOnOneRookFile(position))
      state = static_cast<uint16_t>(state | HS_WRONG_ROOK_PAWN);
    return;
  }
}

// The captured man leaves Black's counts and enters the capture record.
void RecordCapture(TChessboard* position, const TChessMove& move, FigureCode captured, Square square) {
  LowerCount(position, captured);
  const int recorded = position->BlackMenCapturedOnLine();
  if (recorded < 3 && position->m_pSearchContext != nullptr) {
    auto& record = position->m_pSearchContext->m_State.p;
    record.m_aBlackCapturedCodes[recorded] = captured;
    record.m_aBlackCapturedSquares[recorded] = square;
    position->m_cLineState = static_cast<uint8_t>(position->m_cLineState + (1 << LS_BLACK_CAPTURED_SHIFT));
  }
  const int promoted = position->m_shHeurState & HS_PROMOTED_BLACK_MASK;
  if (!IsBlackPawn(captured) && (promoted == 1 || promoted == 2) && position->m_pParent != nullptr &&
      DidFigureStartAsBlackPawn(position->m_pParent, move.To))
    position->m_shHeurState = static_cast<uint16_t>(position->m_shHeurState - 1);
  if (position->BlackPieceCount() + position->m_nBlackPawns == 0)
    position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags | HF_BLACK_KING_ALONE);
}

}  // namespace

uint8_t MakeWhiteMoveWithoutHeuristics(TChessboard* position, TChessMove& move) {
  if (move.From > 63 || move.To > 63) return MOVE_REFUSED;
  if (!PassesLineMode(position, move)) return MOVE_REFUSED;
  const FigureCode man = position->m_aBoard[move.From];
  const int kind = man & KIND_MASK;
  const bool enPassant = kind == PAWN && position->m_aBoard[move.To] == 0 && FileOf(move.From) != FileOf(move.To);
  move.Flag = enPassant ? 1 : 0;

  FigureCode captured = position->m_aBoard[move.To];
  Square captureSquare = move.To;
  if (enPassant) {
    captureSquare = static_cast<Square>(move.To - 8);
    captured = position->m_aBoard[captureSquare];
    if (!IsBlackPawn(captured)) return MOVE_REFUSED;
  }

  // The board and, for a promotion, the counts, lists and flags.
  const bool promotes = kind == PAWN && RankOf(move.To) == 7;
  if (promotes) {
    const uint8_t promoted = move.PromotionKind() == 0 ? QUEEN : move.PromotionKind();
    position->m_aBoard[move.To] = static_cast<FigureCode>(WHITE | promoted);
    TChessMove counted = move;
    counted.Promotion = promoted;
    UpdateCountsForWhitePromotion(position, counted);
    if (promoted == QUEEN) position->m_shHeurState = static_cast<uint16_t>(position->m_shHeurState | HS_WHITE_PROMOTED_QUEEN);
    const bool heavy = promoted == QUEEN || promoted == ROOK;
    if (heavy || ((position->m_shHeurFlags & HF_NO_MATE_WITH_SINGLE_MINOR) != 0 &&
                  !CannotMateWithSingleMinorPiece(position)))
      position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags & ~HF_NO_MATE_WITH_SINGLE_MINOR);
  } else {
    position->m_aBoard[move.To] = man;
  }
  position->m_aBoard[move.From] = 0;

  if (kind == KING) {
    if (!MoveWhiteKing(position, move)) return MOVE_REFUSED;
  } else {
    switch (kind) {
      case BISHOP: MoveListEntry(position->m_aWhiteBishopSquares, move.From, move.To); break;
      case ROOK: MoveListEntry(position->m_aWhiteRookSquares, move.From, move.To); break;
      case KNIGHT: MoveListEntry(position->m_aWhiteKnightSquares, move.From, move.To); break;
      case QUEEN: position->m_cWhiteQueenSquare = move.To; break;
      default: break;
    }
    if (enPassant) position->m_aBoard[captureSquare] = 0;
    if (!IsWhiteKingSafeAfter(position, move.From, enPassant ? captureSquare : NO_SQUARE)) return MOVE_REFUSED;
  }

  if (captured != 0) {
    RecordCapture(position, move, captured, captureSquare);
    UpdateWrongBishopMark(position, move, kind == PAWN);
  }
  position->m_LastMove = move;
  if (position->m_shPliesLeft != 0) ComputeBlackKingChecker(position, move);
  --position->m_shPliesLeft;
  position->m_cWhiteKingChecker = NO_CHECKER;
  return MOVE_MADE;
}
