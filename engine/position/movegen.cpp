#include "engine/position/movegen.h"

#include <cstdlib>

#include "engine/position/attacks.h"
#include "engine/position/search_context.h"

namespace {

constexpr int Sign(int v) { return (v > 0) - (v < 0); }

int GenerateRays(const TChessboard* p, Square sq, const int (*rays)[2], FigureCode ownColour, TMoveList& moves) {
  const int start = moves.Size();
  for (int i = 0; i < 4; ++i) {
    int file = FileOf(sq) + rays[i][0], rank = RankOf(sq) + rays[i][1];
    for (; IsOnBoard(file, rank); file += rays[i][0], rank += rays[i][1]) {
      const Square to = MakeSquare(file, rank);
      const FigureCode code = p->m_aBoard[to];
      if (code == 0) {
        AppendGeneratedMove(moves, sq, to);
        continue;
      }
      if ((code & ownColour) == 0) AppendGeneratedMove(moves, sq, to);
      break;
    }
  }
  return moves.Size() - start;
}

int GenerateSteps(const TChessboard* p, int file, int rank, const int (*steps)[2], FigureCode ownColour,
                  TMoveList& moves) {
  const int start = moves.Size();
  const Square from = MakeSquare(file, rank);
  for (int i = 0; i < 8; ++i) {
    const int f = file + steps[i][0], r = rank + steps[i][1];
    if (IsOnBoard(f, r) && (p->m_aBoard[MakeSquare(f, r)] & ownColour) == 0)
      AppendGeneratedMove(moves, from, MakeSquare(f, r));
  }
  return moves.Size() - start;
}

void AppendPawnMove(TMoveList& moves, Square from, Square to) {
  const int lastRank = RankOf(to);
  if (lastRank == 7 || lastRank == 0)
    AppendPromotions(moves, from, to);
  else
    AppendGeneratedMove(moves, from, to);
}

// Castling of one side: `rank` 0 for White, 7 for Black.
struct CastlingSide {
  int rank;
  FigureCode rook;
  uint8_t checker;
  bool (*attacked)(const TChessboard*, Square);
};

bool AttackedByBlack(const TChessboard* p, Square sq) { return IsSquareAttackedByBlack(p, sq); }
bool AttackedByWhite(const TChessboard* p, Square sq) { return IsSquareAttackedByWhite(p, sq); }

bool CanCastle(const TChessboard* p, const CastlingSide& side, bool shortSide) {
  const Square king = MakeSquare(4, side.rank);
  const Square rook = MakeSquare(shortSide ? 7 : 0, side.rank);
  const int step = shortSide ? 1 : -1;
  const Square next = static_cast<Square>(king + step), target = static_cast<Square>(king + 2 * step);
  if (p->m_aBoard[next] != 0 || p->m_aBoard[target] != 0) return false;
  if (!shortSide && p->m_aBoard[king - 3] != 0) return false;
  if (p->m_aBoard[rook] != side.rook) return false;
  if (!HasCastlingRight(p, king, rook)) return false;
  if (side.checker != NO_CHECKER) return false;
  return !side.attacked(p, next) && !side.attacked(p, target);
}

void GenerateCastling(const TChessboard* p, const CastlingSide& side, TMoveList& moves) {
  const Square king = MakeSquare(4, side.rank);
  if (CanCastle(p, side, true)) AppendGeneratedMove(moves, king, static_cast<Square>(king + 2));
  if (CanCastle(p, side, false)) AppendGeneratedMove(moves, king, static_cast<Square>(king - 2));
}

// White pawn moves outside check, with optional leaving-out of pushes and of
// captures onto the Black king's diagonals.
int GenerateWhitePawnMovesFree(const TChessboard* p, int file, int rank, TMoveList& moves, bool noPushes,
                               bool noKingDiagonalCaptures) {
  const int start = moves.Size();
  const Square from = MakeSquare(file, rank);
  if (!noPushes && rank < 7 && p->m_aBoard[from + 8] == 0) {
    AppendPawnMove(moves, from, static_cast<Square>(from + 8));
    if (rank == 1 && p->m_aBoard[from + 16] == 0) AppendGeneratedMove(moves, from, static_cast<Square>(from + 16));
  }
  if (rank >= 7) return moves.Size() - start;
  for (int side = -1; side <= 1; side += 2) {
    const int f = file + side;
    if (f < 0 || f > 7) continue;
    const Square to = MakeSquare(f, rank + 1);
    if (noKingDiagonalCaptures &&
        std::abs(f - p->m_cBlackKingFile) == std::abs(rank + 1 - p->m_cBlackKingRank))
      continue;
    if (IsBlack(p->m_aBoard[to])) AppendPawnMove(moves, from, to);
    if (rank == 4 && p->m_aBoard[MakeSquare(f, 4)] == BLACK_PAWN && WasLastMoveBlackDoubleStepOnFile(p, f))
      AppendGeneratedMove(moves, from, to);
  }
  return moves.Size() - start;
}

// The square where the line from the checker to the king crosses `file`, or
// NO_SQUARE when the walk meets the king first.
Square LineCrossingFile(Square checker, Square king, int file) {
  const int df = Sign(FileOf(king) - FileOf(checker)), dr = Sign(RankOf(king) - RankOf(checker));
  int f = FileOf(checker), r = RankOf(checker);
  do {
    f += df;
    r += dr;
    if (MakeSquare(f, r) == king) return NO_SQUARE;
  } while (f != file && IsOnBoard(f, r));
  return IsOnBoard(f, r) ? MakeSquare(f, r) : NO_SQUARE;
}

}  // namespace

void AppendGeneratedMove(TMoveList& moves, Square from, Square to, uint8_t promotion) {
  if (moves.m_nCount >= kMaxMoves) throw MoveListFull();
  TChessMove& slot = moves.m_aMoves[moves.m_nCount++];
  slot.From = from;
  slot.To = to;
  slot.Promotion = promotion;
}

void AppendPromotions(TMoveList& moves, Square from, Square to) {
  for (uint8_t kind : kPromotionOrder) AppendGeneratedMove(moves, from, to, kind);
}

// ---- dispatch ----

int GenerateWhiteFigureMoves(TChessboard* p, Square sq, TMoveList& moves) {
  const int file = FileOf(sq), rank = RankOf(sq);
  switch (p->m_aBoard[sq]) {
    case WHITE_KING: return GenerateWhiteKingMoves(p, file, rank, moves);
    case WHITE_PAWN: return GenerateWhitePawnMoves(p, file, rank, moves);
    case WHITE_BISHOP: return GenerateWhiteBishopMoves(p, sq, moves);
    case WHITE_ROOK: return GenerateWhiteRookMoves(p, sq, moves);
    case WHITE_QUEEN: return GenerateWhiteRookMoves(p, sq, moves) + GenerateWhiteBishopMoves(p, sq, moves);
    case WHITE_KNIGHT: return GenerateWhiteKnightMoves(p, file, rank, moves);
    default: return 0;
  }
}

int GenerateBlackFigureMoves(const TChessboard* p, Square sq, TMoveList& moves) {
  const int file = FileOf(sq), rank = RankOf(sq);
  switch (p->m_aBoard[sq]) {
    case BLACK_KING: return GenerateBlackKingMoves(p, file, rank, moves);
    case BLACK_PAWN:
    case BLACK_PAWN_BLOCKED: return GenerateBlackPawnMoves(p, file, rank, moves);
    case BLACK_BISHOP: return GenerateBlackBishopMoves(p, sq, moves);
    case BLACK_ROOK: return GenerateBlackRookMoves(p, sq, moves);
    case BLACK_QUEEN: return GenerateBlackRookMoves(p, sq, moves) + GenerateBlackBishopMoves(p, sq, moves);
    case BLACK_KNIGHT: return GenerateBlackKnightMoves(p, file, rank, moves);
    default: return 0;
  }
}

// ---- kings ----

int GenerateWhiteKingMoves(const TChessboard* p, int file, int rank, TMoveList& moves) {
  int n = GenerateSteps(p, file, rank, kKingStepOrder, WHITE, moves);
  if (file == 4 && rank == 0) {
    const int before = moves.Size();
    GenerateCastling(p, CastlingSide{0, WHITE_ROOK, p->m_cWhiteKingChecker, AttackedByBlack}, moves);
    n += moves.Size() - before;
  }
  return n;
}

int GenerateBlackKingMoves(const TChessboard* p, int file, int rank, TMoveList& moves) {
  int n = GenerateSteps(p, file, rank, kKingStepOrder, BLACK, moves);
  if (file == 4 && rank == 7) {
    const int before = moves.Size();
    GenerateCastling(p, CastlingSide{7, BLACK_ROOK, p->m_cBlackKingChecker, AttackedByWhite}, moves);
    n += moves.Size() - before;
  }
  return n;
}

// ---- pawns ----

int GenerateWhitePawnMoves(TChessboard* p, int file, int rank, TMoveList& moves) {
  if (p->m_cWhiteKingChecker != NO_CHECKER) return GenerateWhitePawnMovesInCheck(p, file, rank, moves);
  return GenerateWhitePawnMovesFree(p, file, rank, moves, false, false);
}

int GenerateBlackPawnMoves(const TChessboard* p, int file, int rank, TMoveList& moves) {
  const int start = moves.Size();
  const Square from = MakeSquare(file, rank);
  // A marked pawn may capture but not advance.
  const bool mayAdvance = p->m_aBoard[from] != BLACK_PAWN_BLOCKED;
  if (mayAdvance && rank > 0 && p->m_aBoard[from - 8] == 0) {
    AppendPawnMove(moves, from, static_cast<Square>(from - 8));
    if (rank == 6 && p->m_aBoard[from - 16] == 0) AppendGeneratedMove(moves, from, static_cast<Square>(from - 16));
  }
  if (rank <= 0) return moves.Size() - start;
  for (int side = -1; side <= 1; side += 2) {
    const int f = file + side;
    if (f < 0 || f > 7) continue;
    const Square to = MakeSquare(f, rank - 1);
    if (IsWhite(p->m_aBoard[to])) AppendPawnMove(moves, from, to);
    if (rank == 3 && p->m_aBoard[MakeSquare(f, 3)] == WHITE_PAWN && WasLastMoveWhiteDoubleStepOnFile(p, f))
      AppendGeneratedMove(moves, from, to);
  }
  return moves.Size() - start;
}

int GenerateWhitePawnMovesInCheck(TChessboard* p, int file, int rank, TMoveList& moves) {
  const uint8_t checker = p->m_cWhiteKingChecker;
  if (checker == NO_CHECKER) return GenerateWhitePawnMovesFree(p, file, rank, moves, false, false);
  if (checker == MULTIPLE_CHECKERS || rank >= 7) return 0;
  const int start = moves.Size();
  const Square from = MakeSquare(file, rank), ahead = static_cast<Square>(from + 8);
  const Square king = p->WhiteKingSquare();
  const int cf = FileOf(checker), cr = RankOf(checker);
  // Capture of the checker.
  if (cr == rank + 1 && std::abs(cf - file) == 1 && !IsWhiteMoveForbiddenByPin(p, from, checker))
    AppendPawnMove(moves, from, checker);
  // Block by a push.
  if ((p->m_aBoard[checker] & 0x0C) != 0 && cf != FileOf(king) && p->m_aBoard[ahead] == 0 &&
      !IsWhiteMoveForbiddenByPin(p, from, ahead)) {
    const Square block = LineCrossingFile(checker, king, file);
    if (block == ahead) {
      AppendPawnMove(moves, from, ahead);
      if (rank == 6) return moves.Size() - start;
    } else if (rank == 1 && block == from + 16 && p->m_aBoard[block] == 0) {
      AppendGeneratedMove(moves, from, block);
    }
  }
  // En passant capture of a checking pawn.
  if (p->m_aBoard[checker] == BLACK_PAWN && rank == 4 && cr == 4 && std::abs(cf - file) == 1 &&
      WasLastMoveBlackDoubleStepOnFile(p, cf)) {
    const Square to = static_cast<Square>(checker + 8);
    p->m_aBoard[checker] = 0;
    const bool forbidden = IsWhiteMoveForbiddenByPin(p, from, to);
    p->m_aBoard[checker] = BLACK_PAWN;
    if (!forbidden) AppendGeneratedMove(moves, from, to);
  }
  return moves.Size() - start;
}

int GenerateWhitePawnMovesNearBlackKing(TChessboard* p, int file, int rank, TMoveList& moves) {
  if (p->m_cWhiteKingChecker != NO_CHECKER) return GenerateWhitePawnMovesInCheck(p, file, rank, moves);
  const bool onKingFile = file == p->m_cBlackKingFile;
  const bool offKingLines = !onKingFile && rank != p->m_cBlackKingRank;
  return GenerateWhitePawnMovesFree(p, file, rank, moves, onKingFile, offKingLines);
}

// ---- knights and sliders ----

int GenerateWhiteKnightMoves(const TChessboard* p, int file, int rank, TMoveList& moves) {
  return GenerateSteps(p, file, rank, kKnightJumpOrder, WHITE, moves);
}

int GenerateBlackKnightMoves(const TChessboard* p, int file, int rank, TMoveList& moves) {
  return GenerateSteps(p, file, rank, kKnightJumpOrder, BLACK, moves);
}

int GenerateWhiteRookMoves(const TChessboard* p, Square sq, TMoveList& moves) {
  return GenerateRays(p, sq, kRookRayOrder, WHITE, moves);
}

int GenerateBlackRookMoves(const TChessboard* p, Square sq, TMoveList& moves) {
  return GenerateRays(p, sq, kRookRayOrder, BLACK, moves);
}

int GenerateWhiteBishopMoves(const TChessboard* p, Square sq, TMoveList& moves) {
  return GenerateRays(p, sq, kBishopRayOrder, WHITE, moves);
}

int GenerateBlackBishopMoves(const TChessboard* p, Square sq, TMoveList& moves) {
  return GenerateRays(p, sq, kBishopRayOrder, BLACK, moves);
}

// ---- castling rights and the line ----

const TChessboard* CastlingRootPosition(const TChessboard* p) {
  if (p->m_pSearchContext && p->m_pSearchContext->m_State.p.m_pLineStartPosition)
    return p->m_pSearchContext->m_State.p.m_pLineStartPosition;
  return FindRootPosition(p);
}

bool DidLineMoveEndOn(const TChessboard* p, Square sq) {
  for (const TChessboard* q = p; q->m_pParent != nullptr; q = q->m_pParent)
    if (q->m_LastMove.To == sq) return true;
  return false;
}

bool HasCastlingRight(const TChessboard* p, Square kingSquare, Square rookSquare) {
  const FigureCode king = p->m_aBoard[kingSquare], rook = p->m_aBoard[rookSquare];
  if ((king & KIND_MASK) != KING || (rook & KIND_MASK) != ROOK || (king & 0xC0) != (rook & 0xC0)) return false;
  const TChessboard* root = CastlingRootPosition(p);
  if (root->m_aBoard[rookSquare] != p->m_aBoard[rookSquare]) return false;
  if (DidLineMoveEndOn(p, rookSquare)) return false;
  if (root->m_aBoard[kingSquare] != p->m_aBoard[kingSquare]) return false;
  return !DidLineMoveEndOn(p, kingSquare);
}

bool WasLastMoveBlackDoubleStepOnFile(const TChessboard* p, int file) {
  return p->m_pParent != nullptr && p->m_LastMove.To == MakeSquare(file, 4) &&
         p->m_LastMove.From == MakeSquare(file, 6);
}

bool WasLastMoveWhiteDoubleStepOnFile(const TChessboard* p, int file) {
  return p->m_pParent != nullptr && p->m_LastMove.To == MakeSquare(file, 3) &&
         p->m_LastMove.From == MakeSquare(file, 1);
}
