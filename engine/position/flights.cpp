// Flight squares of the Black king, men frozen by a pin, the shape of a
// stored move, and the castling and en passant rights of a position.
#include "engine/position/flights.h"

#include <cstdlib>

#include "engine/position/attacks.h"
#include "engine/position/search_context.h"

namespace {

// Neighbour order of the flight-square lists: file - 1 with ranks -1, 0, +1;
// the king's file with ranks -1, +1; file + 1 with ranks -1, 0, +1.
constexpr int8_t kFlightSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

bool IsBlackKingFlight(const TChessboard* position, int file, int rank) {
  if (!IsOnBoard(file, rank)) return false;
  if (IsBlack(position->m_aBoard[MakeSquare(file, rank)])) return false;
  return !IsSquareAttackedByWhite(position, static_cast<int8_t>(file), static_cast<int8_t>(rank));
}

int Sign(int v) { return (v > 0) - (v < 0); }

// First man met from `sq` stepping (df, dr), or 0 at the edge.
FigureCode FirstManBeyond(const TChessboard* position, int file, int rank, int df, int dr) {
  for (file += df, rank += dr; IsOnBoard(file, rank); file += df, rank += dr) {
    const FigureCode code = position->m_aBoard[MakeSquare(file, rank)];
    if (code != 0) return code;
  }
  return 0;
}

// Whether every square strictly between the two squares (on one line) is empty.
bool IsLineBetweenEmpty(const TChessboard* position, int f1, int r1, int f2, int r2) {
  const int df = Sign(f2 - f1), dr = Sign(r2 - r1);
  for (int f = f1 + df, r = r1 + dr; f != f2 || r != r2; f += df, r += dr)
    if (position->m_aBoard[MakeSquare(f, r)] != 0) return false;
  return true;
}

// The pin rule shared by both colours: the man at (f, r) stands on a line with
// its king at (kf, kr). `rookMask`/`bishopMask` are the enemy slider tests,
// `ownColour` the man's colour. Pawns of Black may still push along a file.
uint8_t IsPinnedImmobile(const TChessboard* position, int f, int r, int kf, int kr, FigureCode rookMask,
                         FigureCode bishopMask, bool blackPawnMayPush) {
  const FigureCode code = position->m_aBoard[MakeSquare(f, r)];
  const int df = f - kf, dr = r - kr;
  FigureCode pinnerMask;
  if (df == 0 && dr != 0) {
    if (code & ROOK) return 0;
    if (blackPawnMayPush && IsBlackPawn(code) && r > 0 && position->m_aBoard[MakeSquare(f, r - 1)] == 0) return 0;
    pinnerMask = rookMask;
  } else if (dr == 0 && df != 0) {
    if (code & ROOK) return 0;
    pinnerMask = rookMask;
  } else if (df != 0 && std::abs(df) == std::abs(dr)) {
    if (code & BISHOP) return 0;
    pinnerMask = bishopMask;
  } else {
    return 0;
  }
  if (!IsLineBetweenEmpty(position, kf, kr, f, r)) return 0;
  const FigureCode beyond = FirstManBeyond(position, f, r, Sign(df), Sign(dr));
  return (beyond & pinnerMask) == pinnerMask ? 1 : 0;
}

}  // namespace

uint8_t CountBlackKingFlightSquares(const TChessboard* position) {
  uint8_t count = 0;
  for (const auto& step : kFlightSteps)
    if (IsBlackKingFlight(position, position->m_cBlackKingFile + step[0], position->m_cBlackKingRank + step[1]))
      ++count;
  return count;
}

uint8_t ListBlackKingFlightSquares(TChessboard* position) {
  TSearchContext* context = position->m_pSearchContext;
  uint8_t count = 0;
  for (const auto& step : kFlightSteps) {
    const int file = position->m_cBlackKingFile + step[0], rank = position->m_cBlackKingRank + step[1];
    if (!IsBlackKingFlight(position, file, rank)) continue;
    if (context != nullptr) context->m_State.p.m_aBlackKingFlightSquares[count] = MakeSquare(file, rank);
    ++count;
  }
  return count;
}

uint8_t HasBlackKingFlightSquare(TChessboard* position, int8_t file, int8_t rank) {
  if (!IsOnBoard(file, rank)) return 0;
  TFigureLift lift(position, MakeSquare(file, rank));
  for (const auto& step : kFlightSteps)
    if (IsBlackKingFlight(position, file + step[0], rank + step[1])) return 1;
  return 0;
}

uint8_t IsBlackFigurePinnedImmobile(const TChessboard* position, int8_t file, int8_t rank) {
  if (!IsOnBoard(file, rank) || !position->HasBlackKing()) return 0;
  const FigureCode code = position->m_aBoard[MakeSquare(file, rank)];
  if (!IsBlack(code) || (code & KIND_MASK) == KING) return 0;
  return IsPinnedImmobile(position, file, rank, position->m_cBlackKingFile, position->m_cBlackKingRank,
                          WHITE | ROOK, WHITE | BISHOP, true);
}

uint8_t IsWhiteFigurePinnedImmobile(const TChessboard* position, int8_t file, int8_t rank) {
  if (!IsOnBoard(file, rank) || !position->HasWhiteKing()) return 0;
  const FigureCode code = position->m_aBoard[MakeSquare(file, rank)];
  if (!IsWhite(code) || (code & KIND_MASK) == KING) return 0;
  return IsPinnedImmobile(position, file, rank, position->m_cWhiteKingFile, position->m_cWhiteKingRank,
                          BLACK | ROOK, BLACK | BISHOP, false);
}

// ---- shape of a stored move ----

namespace {

bool IsCastlingShapeValid(const TChessboard* position, Square from, Square to, FigureCode code) {
  const FigureCode* b = position->m_aBoard;
  constexpr Square e1 = 4, e8 = 60;
  if (from == e1 && code == WHITE_KING) {
    if (to == 6) return b[7] == WHITE_ROOK && b[5] == 0 && b[6] == 0;
    if (to == 2) return b[0] == WHITE_ROOK && b[3] == 0 && b[2] == 0 && b[1] == 0;
    return false;
  }
  if (from == e8) {
    if (to == 62) return b[63] == BLACK_ROOK && b[61] == 0 && b[62] == 0;
    if (to == 58) return b[56] == BLACK_ROOK && b[59] == 0 && b[58] == 0 && b[57] == 0;
  }
  return false;
}

// En passant shape: the last move was a double step of an enemy pawn that now
// stands beside `from` on the same rank, and the capture goes to its file.
bool IsEnPassantShapeValid(const TChessboard* position, Square from, Square to, bool white) {
  if (position->m_pParent == nullptr) return false;
  const TChessMove& last = position->m_LastMove;
  if (last.To >= 64 || last.From >= 64) return false;
  if (RankOf(last.To) != RankOf(from) || std::abs(FileOf(last.To) - FileOf(from)) != 1) return false;
  if (FileOf(to) != FileOf(last.To)) return false;
  const FigureCode victim = position->m_aBoard[last.To];
  if (white) return IsBlackPawn(victim) && RankOf(last.To) == 4 && RankOf(last.From) == 6;
  return victim == WHITE_PAWN && RankOf(last.To) == 3 && RankOf(last.From) == 1;
}

bool IsPawnShapeValid(const TChessboard* position, Square from, Square to, bool white) {
  const int fromRank = RankOf(from), df = std::abs(FileOf(to) - FileOf(from));
  if (fromRank == 0 || fromRank == 7 || df > 1) return false;
  const int forward = white ? 1 : -1;
  const int homeRank = white ? 1 : 6;
  const int dr = RankOf(to) - fromRank;
  if (dr != forward && !(dr == 2 * forward && fromRank == homeRank && df == 0)) return false;
  const bool occupied = position->m_aBoard[to] != 0;
  if ((df == 0 && !occupied) || (df == 1 && occupied)) return true;
  return IsEnPassantShapeValid(position, from, to, white);
}

bool IsSliderShapeValid(const TChessboard* position, Square from, Square to, bool alongLines, bool alongDiagonals) {
  const int f1 = FileOf(from), r1 = RankOf(from), f2 = FileOf(to), r2 = RankOf(to);
  const bool line = f1 == f2 || r1 == r2;
  const bool diagonal = std::abs(f2 - f1) == std::abs(r2 - r1);
  if (!((alongLines && line) || (alongDiagonals && diagonal))) return false;
  return IsLineBetweenEmpty(position, f1, r1, f2, r2);
}

}  // namespace

uint8_t IsMoveGeometryValid(const TChessboard* position, TChessMove move) {
  if (move.From == move.To) return position->OneColourMode() != 0 ? 1 : 0;
  if (move.From >= 64 || move.To >= 64) return 0;
  const FigureCode code = position->m_aBoard[move.From];
  const int df = std::abs(FileOf(move.To) - FileOf(move.From));
  const int dr = std::abs(RankOf(move.To) - RankOf(move.From));
  switch (code & KIND_MASK) {
    case KING:
      if (df <= 1 && dr <= 1) return 1;
      return IsCastlingShapeValid(position, move.From, move.To, code) ? 1 : 0;
    case PAWN:
      return IsPawnShapeValid(position, move.From, move.To, IsWhite(code)) ? 1 : 0;
    case BISHOP:
      return IsSliderShapeValid(position, move.From, move.To, false, true) ? 1 : 0;
    case ROOK:
      return IsSliderShapeValid(position, move.From, move.To, true, false) ? 1 : 0;
    case QUEEN:
      return IsSliderShapeValid(position, move.From, move.To, true, true) ? 1 : 0;
    case KNIGHT:
      return df * dr == 2 ? 1 : 0;
    default:
      return 0;
  }
}

// ---- castling and en passant rights ----

namespace {

// Whether a move of the line (the last move of this position and of every
// earlier one that itself has a parent) ended on `sq`.
bool LineMoveEndedOn(const TChessboard* position, Square sq) {
  for (const TChessboard* p = position; p != nullptr && p->m_pParent != nullptr; p = p->m_pParent)
    if (p->m_LastMove.To == sq) return true;
  return false;
}

const TChessboard* LineStartPosition(const TChessboard* position) {
  const TSearchContext* context = position->m_pSearchContext;
  if (context != nullptr && context->m_State.p.m_pLineStartPosition != nullptr)
    return context->m_State.p.m_pLineStartPosition;
  return FindRootPosition(position);
}

// Whether one side keeps a castling right: king on `kingHome`, and a rook of
// `rookCode` on a corner now and in the root position, none of the three
// squares reached by a move of the line.
bool KeepsCastlingRight(const TChessboard* position, const TChessboard* root, Square kingHome, Square shortCorner,
                      Square longCorner, FigureCode kingCode, FigureCode rookCode) {
  const FigureCode* b = position->m_aBoard;
  if (b[kingHome] != kingCode || (b[shortCorner] != rookCode && b[longCorner] != rookCode)) return false;
  if (root->m_aBoard[kingHome] != kingCode || LineMoveEndedOn(position, kingHome)) return false;
  for (Square corner : {longCorner, shortCorner})
    if (b[corner] == rookCode && root->m_aBoard[corner] == rookCode && !LineMoveEndedOn(position, corner))
      return true;
  return false;
}

bool IsEnPassantOpen(const TChessboard* position) {
  const TChessMove& last = position->m_LastMove;
  const bool white = position->IsWhiteToMove();
  if (last.To >= 64) return false;
  const int rank = RankOf(last.To), file = FileOf(last.To);
  const FigureCode* b = position->m_aBoard;
  FigureCode capturer;
  uint8_t checker;
  if (white) {
    if (rank != 4 || last.From != last.To + 16 || !IsBlackPawn(b[last.To])) return false;
    capturer = WHITE_PAWN;
    checker = position->m_cWhiteKingChecker;
  } else {
    if (rank != 3 || last.To != last.From + 16 || b[last.To] != WHITE_PAWN) return false;
    capturer = BLACK_PAWN;
    checker = position->m_cBlackKingChecker;
  }
  if (checker != NO_CHECKER && checker != last.To) return false;
  auto isCapturer = [&](Square s) { return white ? b[s] == capturer : IsBlackPawn(b[s]); };
  return (file > 0 && isCapturer(last.To - 1)) || (file < 7 && isCapturer(last.To + 1));
}

}  // namespace

uint8_t HasNoCastlingOrEnPassantRights(const TChessboard* position) {
  if (position->OneColourMode() != 0) return 0;
  const TChessboard* root = LineStartPosition(position);
  if (KeepsCastlingRight(position, root, 4, 7, 0, WHITE_KING, WHITE_ROOK)) return 0;
  if (KeepsCastlingRight(position, root, 60, 63, 56, BLACK_KING, BLACK_ROOK)) return 0;
  if (position->m_pParent == nullptr) return 1;
  return IsEnPassantOpen(position) ? 0 : 1;
}
