#include "engine/predicates/flight_predicates_standin.h"

#include <cstdlib>

#include "engine/position/attacks.h"
#include "engine/position/black_king_lift.h"
#include "engine/position/reach.h"

namespace {

bool IsEdgeSquare(Square s) { return FileOf(s) == 0 || FileOf(s) == 7 || RankOf(s) == 0 || RankOf(s) == 7; }
bool IsCorner(Square s) { return s == 0 || s == 7 || s == 56 || s == 63; }
bool IsCornerNeighbourOnEdge(Square s) {
  return s == 1 || s == 6 || s == 8 || s == 15 || s == 48 || s == 55 || s == 57 || s == 62;
}
int Sign(int v) { return (v > 0) - (v < 0); }

bool IsFreeForBlackKing(const TChessboard* p, int file, int rank) {
  return !IsBlack(p->m_aBoard[MakeSquare(file, rank)]) && !IsSquareAttackedByWhite(p, file, rank);
}

uint8_t CountAtDistanceTwo(TChessboard* p, uint8_t stopAt) {
  if (!p->HasBlackKing()) return 0;
  uint8_t count = 0;
  for (int df = -2; df <= 2; ++df)
    for (int dr = -2; dr <= 2; ++dr) {
      if (std::abs(df) != 2 && std::abs(dr) != 2) continue;
      const int f = p->m_cBlackKingFile + df, r = p->m_cBlackKingRank + dr;
      if (!IsOnBoard(f, r) || !IsFreeForBlackKing(p, f, r)) continue;
      if (++count >= stopAt) return count;
    }
  return count;
}

bool IsBlackPieceCode(FigureCode c) {
  return IsBlack(c) && (c & KIND_MASK) != KING && (c & KIND_MASK) != PAWN && (c & KIND_MASK) != (PAWN | 0x20);
}

bool IsWhiteHeavy(FigureCode c) { return c == WHITE_ROOK || c == WHITE_QUEEN; }

// The first man from (file, rank) stepping (df, dr), the start excluded, is a White rook or queen.
bool FirstManIsWhiteHeavy(const TChessboard* p, int file, int rank, int df, int dr) {
  const Square s = FirstManSquareOnLine(p, file, rank, df, dr);
  return s != NO_SQUARE && IsWhiteHeavy(p->m_aBoard[s]);
}

}  // namespace

bool HasCornerFlightPattern(const Square* squares, uint8_t count) {
  bool corner = false;
  int adjacent = 0;
  Square adjacentSquare = NO_SQUARE;
  for (int i = 0; i < count; ++i) {
    if (IsCorner(squares[i])) corner = true;
    if (IsCornerNeighbourOnEdge(squares[i])) ++adjacent, adjacentSquare = squares[i];
  }
  if (!corner || adjacent == 0) return false;
  if (adjacent >= 2) return true;
  for (int i = 0; i < count; ++i) {
    const Square s = squares[i];
    if (s != adjacentSquare && IsEdgeSquare(s) && !IsCorner(s) && Chebyshev(s, adjacentSquare) == 1) return true;
  }
  return false;
}

bool IsWhiteRookOrQueenNearestOnFile(const TChessboard* p, int file) {
  if (file < 0 || file > 7 || !p->HasBlackKing()) return false;
  const int rank = p->m_cBlackKingRank;
  if (IsWhiteHeavy(p->m_aBoard[MakeSquare(file, rank)])) return true;
  return FirstManIsWhiteHeavy(p, file, rank, 0, 1) || FirstManIsWhiteHeavy(p, file, rank, 0, -1);
}

bool IsWhiteRookOrQueenNearestOnRank(const TChessboard* p, int rank) {
  if (rank < 0 || rank > 7 || !p->HasBlackKing()) return false;
  const int file = p->m_cBlackKingFile;
  if (IsWhiteHeavy(p->m_aBoard[MakeSquare(file, rank)])) return true;
  return FirstManIsWhiteHeavy(p, file, rank, 1, 0) || FirstManIsWhiteHeavy(p, file, rank, -1, 0);
}

uint8_t CountBlackKingFlightSquaresAround(TChessboard* p, int file, int rank) {
  if (!p->HasBlackKing()) return 0;
  TBlackKingLift lift(p);
  uint8_t count = 0;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr)
      if ((df || dr) && IsOnBoard(file + df, rank + dr) && IsFreeForBlackKing(p, file + df, rank + dr)) ++count;
  return count;
}

uint8_t RateBlackKingEscapeSquaresAround(TChessboard* p, int file, int rank) {
  if (!p->HasBlackKing()) return 0;
  TBlackKingLift lift(p);
  int free = 0, edge = 0;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = file + df, r = rank + dr;
      if (!(df || dr) || !IsOnBoard(f, r) || !IsFreeForBlackKing(p, f, r)) continue;
      ++free;
      if (IsEdgeSquare(MakeSquare(f, r))) ++edge;
    }
  return static_cast<uint8_t>(free - edge / 2);
}

uint8_t CountBlackKingFlightsAtDistanceTwo(TChessboard* p) { return CountAtDistanceTwo(p, 255); }
uint8_t CountFreeSquaresTwoStepsFromBlackKing(TChessboard* p) { return CountAtDistanceTwo(p, 3); }

uint8_t CollectBlackPieceDefendersOfKingZone(const TChessboard* p, TSquareList* list) {
  if (!p->HasBlackKing()) return list->m_nCount;
  for (int sq = 0; sq < 64; ++sq) {
    if (!IsBlackPieceCode(p->m_aBoard[sq]) || list->Contains(static_cast<Square>(sq))) continue;
    for (int df = -1; df <= 1; ++df)
      for (int dr = -1; dr <= 1; ++dr) {
        const int f = p->m_cBlackKingFile + df, r = p->m_cBlackKingRank + dr;
        if (!(df || dr) || !IsOnBoard(f, r) || list->Contains(static_cast<Square>(sq))) continue;
        if (DoesPieceOnSquareAttackSquare(p, MakeSquare(f, r), static_cast<Square>(sq)))
          list->Append(static_cast<Square>(sq));
      }
  }
  return list->m_nCount;
}

bool CanBlackPieceReachSquareNextToBlackKing(const TChessboard* p) {
  if (!p->HasBlackKing()) return false;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = p->m_cBlackKingFile + df, r = p->m_cBlackKingRank + dr;
      if (!(df || dr) || !IsOnBoard(f, r) || IsBlack(p->m_aBoard[MakeSquare(f, r)])) continue;
      for (int sq = 0; sq < 64; ++sq)
        if (IsBlackPieceCode(p->m_aBoard[sq]) &&
            DoesPieceOnSquareAttackSquare(p, MakeSquare(f, r), static_cast<Square>(sq)))
          return true;
    }
  return false;
}

bool IsWhiteQueenAmongReachersOfNeighbour(TChessboard* p, int file, int rank) {
  Square queen = NO_SQUARE;
  for (int sq = 0; sq < 64 && queen == NO_SQUARE; ++sq)
    if (p->m_aBoard[sq] == WHITE_QUEEN) queen = static_cast<Square>(sq);
  if (queen == NO_SQUARE) return false;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = file + df, r = rank + dr;
      if (!(df || dr) || !IsOnBoard(f, r) || IsSquareAttackedByBlack(p, f, r)) continue;
      TReachList reach;
      if (ListWhiteFiguresReachingSquare(p, static_cast<int8_t>(f), static_cast<int8_t>(r), reach) < 2) continue;
      for (int i = 0; i < reach.m_nCount; ++i)
        if ((reach[i] & REACH_SQUARE_MASK) == queen) return true;
    }
  return false;
}

bool CanWhiteHeavyPieceBoxBlackKing(TChessboard* p) {
  if (!p->HasBlackKing()) return false;
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  for (int sq = 0; sq < 64; ++sq) {
    if (!IsWhiteHeavy(p->m_aBoard[sq])) continue;
    const int f = FileOf(sq), r = RankOf(sq);
    const bool beside = (f == kf || r == kr) && Chebyshev(static_cast<Square>(sq), p->BlackKingSquare()) == 1;
    if (beside) {
      if (IsSquareAttackedByWhite(p, f, r) && !IsSquareAttackedByBlackExceptKing(p, f, r)) return true;
      continue;
    }
    if (std::abs(f - kf) == 1) {  // slides along its file to the rank beyond the king
      const int target = (kr == 0 || kr == 7) ? kr : kr + Sign(kr - r);
      if (target != r && IsLineClearBetween(p, static_cast<Square>(sq), MakeSquare(f, target)) &&
          !IsBlack(p->m_aBoard[MakeSquare(f, target)]) && !IsWhite(p->m_aBoard[MakeSquare(f, target)]))
        return true;
    }
    if (std::abs(r - kr) == 1) {
      const int target = (kf == 0 || kf == 7) ? kf : kf + Sign(kf - f);
      if (target != f && IsLineClearBetween(p, static_cast<Square>(sq), MakeSquare(target, r)) &&
          !IsBlack(p->m_aBoard[MakeSquare(target, r)]) && !IsWhite(p->m_aBoard[MakeSquare(target, r)]))
        return true;
    }
  }
  return false;
}

bool HasWhitePawnOnSecondRankBreakthrough(const TChessboard* p) {
  for (int sq = 48; sq < 64; ++sq) {
    if (p->m_aBoard[sq] != WHITE_PAWN) continue;
    const int f = FileOf(sq), r = RankOf(sq);
    if (r == 7) return false;
    const Square ahead = static_cast<Square>(sq + 8);
    if (p->m_aBoard[ahead] == 0 && Chebyshev(ahead, p->BlackKingSquare()) > 1 &&
        !IsSquareAttackedByBlackExceptKing(p, f, r + 1))
      return true;
    for (int df : {-1, 1}) {
      if (!IsOnBoard(f + df, r + 1)) continue;
      if (IsBlack(p->m_aBoard[MakeSquare(f + df, r + 1)]) && !IsSquareAttackedByBlackExceptKing(p, f + df, r + 1))
        return true;
    }
    return false;
  }
  return false;
}
