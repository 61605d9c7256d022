// Plain versions of the position helpers the position code calls: every
// question is answered by trying moves on a private copy of the position.
#include "engine/predicates/position_helpers_standin.h"

#include <cstdlib>

#include "engine/position/attacks.h"
#include "engine/position/movegen.h"

const uint8_t FigureValueTable[32] = {0, 10, 1, 0, 3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0,
                                      3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {

// The board after `move`, with derived data recounted. Castling moves the
// rook too; a pawn's diagonal step onto an empty square takes en passant;
// a pawn on the last rank becomes the promotion kind (a queen for 0).
// Returns false when the move takes a king or the board is not valid.
bool PlayOnCopy(const TChessboard* position, const TChessMove& move, TChessboard* copy) {
  *copy = *position;
  FigureCode* b = copy->m_aBoard;
  const FigureCode mover = b[move.From];
  if (mover == 0 || (b[move.To] & KIND_MASK) == KING) return false;
  const int df = FileOf(move.To) - FileOf(move.From);
  if ((mover & KIND_MASK) == KING && std::abs(df) == 2) {
    const Square rookFrom = df > 0 ? move.From + 3 : move.From - 4;
    b[move.From + (df > 0 ? 1 : -1)] = b[rookFrom];
    b[rookFrom] = 0;
  }
  if ((mover & KIND_MASK) == PAWN && df != 0 && b[move.To] == 0)
    b[IsWhite(mover) ? move.To - 8 : move.To + 8] = 0;
  FigureCode placed = mover;
  const int toRank = RankOf(move.To);
  if ((mover & KIND_MASK) == PAWN && (toRank == 0 || toRank == 7)) {
    const uint8_t kind = move.PromotionKind() ? move.PromotionKind() : QUEEN;
    placed = static_cast<FigureCode>((IsWhite(mover) ? WHITE : BLACK) | kind);
  }
  b[move.To] = placed;
  b[move.From] = 0;
  copy->m_pParent = const_cast<TChessboard*>(position);
  copy->m_LastMove = move;
  return copy->RecountFigures(false);
}

bool IsWhiteKingSafeAfter(const TChessboard* copy) {
  return !IsSquareAttackedByBlack(copy, copy->WhiteKingSquare());
}

bool IsBlackKingSafeAfter(const TChessboard* copy) {
  return !IsSquareAttackedByWhite(copy, copy->BlackKingSquare());
}

// Calls `visit(move, copy)` for each legal move of the man on `sq` until it returns true.
template <typename Visit>
bool AnyLegalMoveOf(TChessboard* position, Square sq, Visit visit) {
  const FigureCode code = position->m_aBoard[sq];
  if (code == 0) return false;
  TMoveList moves;
  if (IsWhite(code))
    GenerateWhiteFigureMoves(position, sq, moves);
  else
    GenerateBlackFigureMoves(position, sq, moves);
  TChessboard copy;
  for (const TChessMove& move : moves) {
    if (!PlayOnCopy(position, move, &copy)) continue;
    if (!(IsWhite(code) ? IsWhiteKingSafeAfter(&copy) : IsBlackKingSafeAfter(&copy))) continue;
    if (visit(move, copy)) return true;
  }
  return false;
}

template <typename Visit>
bool AnyLegalBlackMove(TChessboard* position, Visit visit) {
  for (int sq = 0; sq < 64; ++sq)
    if (IsBlack(position->m_aBoard[sq]) && AnyLegalMoveOf(position, static_cast<Square>(sq), visit)) return true;
  return false;
}

// The man on `from` takes on `target` (a pawn only diagonally): whether the
// capture is legal, and whether it fails only because it opens a line to
// its own king (a pin).
struct TCaptureTest {
  bool legal;
  bool pinned;
};

TCaptureTest TestCapture(const TChessboard* position, Square from, Square target) {
  TChessboard copy;
  if (!PlayOnCopy(position, TChessMove{from, target, 0, 0}, &copy)) return {false, false};
  const bool white = IsWhite(position->m_aBoard[from]);
  const bool safe = white ? IsWhiteKingSafeAfter(&copy) : IsBlackKingSafeAfter(&copy);
  if (safe) return {true, false};
  const bool checkedBefore = white ? position->IsWhiteInCheck() : position->IsBlackInCheck();
  return {false, !checkedBefore};
}

bool AttacksSquare(const TChessboard* position, Square from, Square target) {
  return from != target && DoesPieceOnSquareAttackSquare(position, target, from);
}

// White men other than the king that can go to `target`: pawns take
// diagonally onto a Black man and push onto an empty square.
bool CanWhiteManGoTo(const TChessboard* position, Square from, Square target) {
  const FigureCode code = position->m_aBoard[from];
  if ((code & KIND_MASK) != PAWN) return AttacksSquare(position, from, target);
  if (IsBlack(position->m_aBoard[target])) return AttacksSquare(position, from, target);
  if (position->m_aBoard[target] != 0 || FileOf(from) != FileOf(target)) return false;
  if (target == from + 8) return true;
  return target == from + 16 && RankOf(from) == 1 && position->m_aBoard[from + 8] == 0;
}

int BlackCaptureGroup(FigureCode code) {
  switch (code & KIND_MASK) {
    case PAWN: return 0;
    case KNIGHT: return 1;
    default: return 2;
  }
}

void AppendPawnMovesTo(TMoveList* moves, Square from, Square to) {
  if (RankOf(to) != 7) {
    moves->Append(from, to, 0);
    return;
  }
  for (uint8_t kind : {QUEEN, KNIGHT, ROOK, BISHOP}) moves->Append(from, to, kind);
}

}  // namespace

uint8_t FindWhiteFigureCapturingOnSquare(TChessboard* position, int8_t file, int8_t rank, Square* out) {
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (!IsWhite(code) || (code & KIND_MASK) == KING || !CanWhiteManGoTo(position, sq, target)) continue;
    if (!TestCapture(position, static_cast<Square>(sq), target).legal) continue;
    *out = static_cast<Square>(sq);
    return 1;
  }
  return 0;
}

uint8_t FindWhiteFigureCapturingOnSquareWithKingFlagPinned(TChessboard* position, int8_t file, int8_t rank,
                                                           Square* out) {
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  if (position->HasWhiteKing() && Chebyshev(position->WhiteKingSquare(), target) == 1) {
    *out = position->WhiteKingSquare();
    return 1;
  }
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (!IsWhite(code) || (code & KIND_MASK) == KING || !AttacksSquare(position, sq, target)) continue;
    *out = static_cast<Square>(sq) | (TestCapture(position, static_cast<Square>(sq), target).pinned ? 0x40 : 0);
    return 1;
  }
  return 0;
}

uint8_t FindBlackFigureCapturingOnSquareFlagPinned(TChessboard* position, int8_t file, int8_t rank, Square* out) {
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  for (int group = 0; group < 3; ++group)
    for (int sq = 0; sq < 64; ++sq) {
      const FigureCode code = position->m_aBoard[sq];
      if (!IsBlack(code) || (code & KIND_MASK) == KING || BlackCaptureGroup(code) != group) continue;
      if (!AttacksSquare(position, sq, target)) continue;
      *out = static_cast<Square>(sq) | (TestCapture(position, static_cast<Square>(sq), target).pinned ? 0x40 : 0);
      return 1;
    }
  return 0;
}

uint8_t ListBlackFiguresCapturingOnSquareWithKingXRay(TChessboard* position, int8_t file, int8_t rank,
                                                      uint8_t* out) {
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  const FigureCode* b = position->m_aBoard;
  uint8_t count = 0;
  auto pinned = [&](int sq) { return TestCapture(position, static_cast<Square>(sq), target).pinned; };
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = b[sq];
    const FigureCode kind = code & KIND_MASK;
    if (IsBlack(code) && (kind == PAWN || kind == KNIGHT) && AttacksSquare(position, sq, target) && !pinned(sq))
      out[count++] = static_cast<uint8_t>(sq);
  }
  static constexpr int kRays[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  for (const auto& ray : kRays) {
    const FigureCode slider = (ray[0] != 0 && ray[1] != 0) ? (BLACK | BISHOP) : (BLACK | ROOK);
    bool behind = false;
    for (int f = file + ray[0], r = rank + ray[1]; IsOnBoard(f, r); f += ray[0], r += ray[1]) {
      const int sq = MakeSquare(f, r);
      if (b[sq] == 0) continue;
      if ((b[sq] & slider) != slider) break;
      if (behind) {
        out[count++] = static_cast<uint8_t>(sq | 0x80);
      } else if (!pinned(sq)) {
        out[count++] = static_cast<uint8_t>(sq);
      }
      behind = true;
    }
  }
  return count;
}

uint8_t GenerateWhitePawnMovesToSquare(TChessboard* position, TMoveList* moves, Square target) {
  if (target >= 64 || RankOf(target) < 2) return 0;
  const FigureCode* b = position->m_aBoard;
  const int before = moves->Size();
  const int file = FileOf(target);
  if (IsBlack(b[target]) && (b[target] & KIND_MASK) != KING) {
    if (file > 0 && b[target - 9] == WHITE_PAWN) AppendPawnMovesTo(moves, target - 9, target);
    if (file < 7 && b[target - 7] == WHITE_PAWN) AppendPawnMovesTo(moves, target - 7, target);
  }
  if (b[target] == 0) {
    if (b[target - 8] == WHITE_PAWN) AppendPawnMovesTo(moves, target - 8, target);
    if (RankOf(target) == 3 && b[target - 8] == 0 && b[target - 16] == WHITE_PAWN)
      moves->Append(target - 16, target, 0);
  }
  return static_cast<uint8_t>(moves->Size() - before);
}

uint8_t GenerateWhitePawnMovesToSquareLimited(TChessboard* position, TMoveList* moves, Square target) {
  return GenerateWhitePawnMovesToSquare(position, moves, target);
}

bool HasBlackCheckWithUncapturableChecker(TChessboard* position) {
  return AnyLegalBlackMove(position, [&](const TChessMove&, TChessboard& after) {
    const uint8_t checker = after.m_cWhiteKingChecker;
    if (checker == NO_CHECKER) return false;
    if (checker == MULTIPLE_CHECKERS) return true;
    Square taker;
    return !CanWhiteLegallyCaptureOnSquare(&after, FileOf(checker), RankOf(checker), &taker);
  });
}

bool CanBlackPieceMoveAtAll(TChessboard* position, int8_t file, int8_t rank) {
  if (!IsOnBoard(file, rank) || !IsBlack(position->m_aBoard[MakeSquare(file, rank)])) return false;
  return AnyLegalMoveOf(position, MakeSquare(file, rank), [](const TChessMove&, TChessboard&) { return true; });
}

bool CanWhiteLegallyCaptureOnSquare(TChessboard* position, int8_t file, int8_t rank, Square* out) {
  if (!IsOnBoard(file, rank)) return false;
  const Square target = MakeSquare(file, rank);
  const TChessMove& last = position->m_LastMove;
  const bool enPassantVictim = position->m_pParent != nullptr && last.To == target && RankOf(target) == 4 &&
                               last.From == target + 16 && IsBlackPawn(position->m_aBoard[target]);
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (!IsWhite(code)) continue;
    Square to = target;
    if (enPassantVictim && code == WHITE_PAWN && RankOf(sq) == 4 && std::abs(FileOf(sq) - file) == 1)
      to = target + 8;
    else if (!AttacksSquare(position, sq, target))
      continue;
    if (!TestCapture(position, static_cast<Square>(sq), to).legal) continue;
    *out = static_cast<Square>(sq);
    return true;
  }
  return false;
}

bool CanWhitePawnAdvanceSafely(TChessboard* position) {
  for (int sq = 8; sq < 56; ++sq) {
    if (position->m_aBoard[sq] != WHITE_PAWN || position->m_aBoard[sq + 8] != 0) continue;
    const Square to = static_cast<Square>(sq + 8);
    TChessboard copy;
    if (!PlayOnCopy(position, TChessMove{static_cast<Square>(sq), to, 0, 0}, &copy)) continue;
    if (IsWhiteKingSafeAfter(&copy) && !IsSquareAttackedByBlack(&copy, to)) return true;
  }
  return false;
}

bool HasWhitePawnAboutToPromote(TChessboard* position) {
  for (int sq = 48; sq < 56; ++sq) {
    if (position->m_aBoard[sq] != WHITE_PAWN) continue;
    const bool found = AnyLegalMoveOf(position, static_cast<Square>(sq), [](const TChessMove& move, TChessboard& after) {
      return !IsSquareAttackedByBlack(&after, move.To);
    });
    if (found) return true;
  }
  return false;
}

bool CanBlackGiveCheck(TChessboard* position) {
  return AnyLegalBlackMove(position,
                           [](const TChessMove&, TChessboard& after) { return after.m_cWhiteKingChecker != NO_CHECKER; });
}

bool CanBlackFigureMoveToSquare(TChessboard* position, int8_t file, int8_t rank) {
  if (!IsOnBoard(file, rank)) return false;
  const Square target = MakeSquare(file, rank);
  return AnyLegalBlackMove(position, [target](const TChessMove& move, TChessboard&) { return move.To == target; });
}
