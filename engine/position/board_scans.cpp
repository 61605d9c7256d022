// Small fixed scans of the board or of short square lists.
#include "engine/position/board_scans.h"

#include <cstdlib>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "engine/predicates/analysis_helpers_standin.h"
#include "engine/predicates/position_helpers_standin.h"

namespace {

constexpr uint8_t kMainDiagonalBits[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
constexpr int8_t kInnerLine[8] = {1, 1, 2, 3, 4, 5, 6, 6};

// Walk from (file, rank), the square excluded, to the first man; 0 when the ray is empty
// or the start lies off the board.
FigureCode FirstManOnRay(const FigureCode* board, int file, int rank, int fileStep, int rankStep) {
  if ((fileStep == 0 && rankStep == 0) || !IsOnBoard(file, rank)) return 0;
  for (int f = file + fileStep, r = rank + rankStep; IsOnBoard(f, r); f += fileStep, r += rankStep)
    if (board[MakeSquare(f, r)] != 0) return board[MakeSquare(f, r)];
  return 0;
}

bool HoldsWhitePawn(const TChessboard* position, int file, int rank) {
  return IsOnBoard(file, rank) && position->m_aBoard[MakeSquare(file, rank)] == WHITE_PAWN;
}

bool IsAttackedByBlackPawn(const TChessboard* position, int file, int rank) {
  for (int df = -1; df <= 1; df += 2)
    if (IsOnBoard(file + df, rank + 1) && IsBlackPawn(position->m_aBoard[MakeSquare(file + df, rank + 1)]))
      return true;
  return false;
}

// Every square above (file, rank) is empty or holds the White king, and no Black pawn guards one.
bool IsRunToLastRankFree(const TChessboard* position, int file, int rank) {
  for (int r = rank + 1; r < 8; ++r) {
    const FigureCode code = position->m_aBoard[MakeSquare(file, r)];
    if (code != 0 && code != WHITE_KING) return false;
    if (IsAttackedByBlackPawn(position, file, r)) return false;
  }
  return true;
}

}  // namespace

void FilterSquaresHoldingWhiteRook(const TChessboard* position, uint8_t* list, uint8_t* count) {
  uint8_t kept = 0;
  for (uint8_t i = 0; i < *count; ++i)
    if (position->m_aBoard[list[i] & 0x3F] == WHITE_ROOK) list[kept++] = list[i];
  *count = kept;
}

bool HasListedManCheaperThan(const TChessboard* position, uint8_t n, const uint8_t* list, uint8_t value) {
  for (uint8_t i = 0; i < n; ++i) {
    if (list[i] >= 64) continue;
    const FigureCode code = position->m_aBoard[list[i]];
    if (code != 0 && FigureValueTable[code & KIND_MASK] < value) return true;
  }
  return false;
}

bool HasBlackRookOrQueenOnListedSquare(const FigureCode* board, uint8_t n, const uint8_t* list) {
  for (uint8_t i = 0; i < n; ++i)
    if (IsBlackRookOrQueen(board[list[i] & 0x3F])) return true;
  return false;
}

bool FirstManOnRayIsBlackRookOrQueen(const FigureCode* board, int8_t file, int8_t rank, int8_t fileStep,
                                     int8_t rankStep) {
  return IsBlackRookOrQueen(FirstManOnRay(board, file, rank, fileStep, rankStep));
}

bool FirstManOnRayIsBlackBishopOrQueen(const FigureCode* board, int8_t file, int8_t rank, int8_t fileStep,
                                       int8_t rankStep) {
  return IsBlackBishopOrQueen(FirstManOnRay(board, file, rank, fileStep, rankStep));
}

Square FindFirstBlackManOnMainDiagonal(const FigureCode* board, Square s) {
  const bool longDiagonal = FileOf(s) == RankOf(s);
  for (int i = 0; i < 8; ++i) {
    const Square sq = longDiagonal ? MakeSquare(i, i) : MakeSquare(7 - i, i);
    if (IsBlack(board[sq])) return sq;
  }
  return NO_SQUARE;
}

bool IsOnMainDiagonal(Square s) { return s < 64 && (kMainDiagonalBits[RankOf(s)] >> FileOf(s)) & 1; }

int8_t ClampToInnerLine(int8_t fileOrRank) {
  if (fileOrRank < 0) return 1;
  if (fileOrRank > 7) return 6;
  return kInnerLine[fileOrRank];
}

bool IsBlackKingConfinementActive(const TChessboard* position, bool withSurrounded) {
  if (position->Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) return true;
  return withSurrounded && (position->Heur & SH_ASSERTBLACKKINGSURROUNDED);
}

bool IsBlackKingNextToWhitePawn(const TChessboard* position) {
  const int bf = position->m_cBlackKingFile, br = position->m_cBlackKingRank;
  for (int dr = -1; dr <= 1; ++dr)
    for (int df = -1; df <= 1; ++df)
      if ((df || dr) && HoldsWhitePawn(position, bf + df, br + dr)) return true;
  return false;
}

bool IsBlackKingNextToProtectedWhitePawn(const TChessboard* position) {
  const int bf = position->m_cBlackKingFile, br = position->m_cBlackKingRank;
  for (int dr = -1; dr <= 1; ++dr)
    for (int df = -1; df <= 1; ++df) {
      const int f = bf + df, r = br + dr;
      if ((!df && !dr) || r < 2 || !HoldsWhitePawn(position, f, r)) continue;
      if (HoldsWhitePawn(position, f - 1, r - 1) || HoldsWhitePawn(position, f + 1, r - 1)) return true;
    }
  return false;
}

bool HasBlackManNearBlackKing(const TChessboard* position, int d) {
  const int reach = d + 1;
  const int bf = position->m_cBlackKingFile, br = position->m_cBlackKingRank;
  for (int r = br - reach; r <= br + reach; ++r)
    for (int f = bf - reach; f <= bf + reach; ++f) {
      if (!IsOnBoard(f, r)) continue;
      const FigureCode code = position->m_aBoard[MakeSquare(f, r)];
      if (IsBlack(code) && code != BLACK_KING) return true;
    }
  return false;
}

bool HasBlackQueenFewerThanThreeMoves(const TChessboard* position, Square sq) {
  if (sq >= 64 || position->m_aBoard[sq] != BLACK_QUEEN) return false;
  int moves = 0;
  for (int dr = -1; dr <= 1; ++dr)
    for (int df = -1; df <= 1; ++df) {
      if (!df && !dr) continue;
      for (int f = FileOf(sq) + df, r = RankOf(sq) + dr; IsOnBoard(f, r); f += df, r += dr) {
        const FigureCode code = position->m_aBoard[MakeSquare(f, r)];
        if (code == 0) {
          ++moves;
          continue;
        }
        if (IsWhite(code)) ++moves;
        break;
      }
    }
  return moves < 3;
}

bool AreAllBlackPawnsImmobile(const TChessboard* position) {
  for (int sq = 8; sq < 64; ++sq) {
    if (!IsBlackPawn(position->m_aBoard[sq])) continue;
    if (position->m_aBoard[sq - 8] == 0) return false;
    if (RankOf(sq) > 1 && (HoldsWhitePawn(position, FileOf(sq) - 1, RankOf(sq) - 1) ||
                           HoldsWhitePawn(position, FileOf(sq) + 1, RankOf(sq) - 1)))
      return false;
  }
  return true;
}

bool HasWhitePawnInRectangle(const TChessboard* position, int8_t fileLo, int8_t rankLo, int8_t fileHi,
                             int8_t rankHi) {
  if (position->m_nWhitePawns == 0) return false;
  if (position->m_nWhitePawns == 1) {
    for (int sq = 0; sq < 64; ++sq)
      if (position->m_aBoard[sq] == WHITE_PAWN)
        return FileOf(sq) >= fileLo && FileOf(sq) <= fileHi && RankOf(sq) >= rankLo && RankOf(sq) <= rankHi;
    return false;
  }
  for (int f = fileLo < 0 ? 0 : fileLo; f <= fileHi && f < 8; ++f)
    for (int r = rankLo < 0 ? 0 : rankLo; r <= rankHi && r < 8; ++r)
      if (position->m_aBoard[MakeSquare(f, r)] == WHITE_PAWN) return true;
  return false;
}

bool HasBlackPawnInZone(const FigureCode* board, int8_t fileLo, int8_t rankLo, int8_t fileHi) {
  for (int f = fileLo < 0 ? 0 : fileLo; f <= fileHi && f < 8; ++f)
    for (int r = rankLo < 0 ? 0 : rankLo; r <= 6; ++r)
      if (IsBlackPawn(board[MakeSquare(f, r)])) return true;
  return false;
}

bool IsLineClearWithFigurePlaced(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                 int8_t toRank, FigureCode code, Square q) {
  if (q < 64) position->m_aBoard[q] = code;
  const int fileStep = (toFile > fromFile) - (toFile < fromFile);
  const int rankStep = (toRank > fromRank) - (toRank < fromRank);
  bool clear = true;
  int f = fromFile + fileStep, r = fromRank + rankStep;
  for (; IsOnBoard(f, r) && (f != toFile || r != toRank); f += fileStep, r += rankStep)
    if (position->m_aBoard[MakeSquare(f, r)] != 0) {
      clear = false;
      break;
    }
  // Squares that share no line: the walk runs off the board without meeting the target.
  if (clear && (fromFile != toFile || fromRank != toRank) && !IsOnBoard(f, r)) clear = false;
  if (q < 64) position->m_aBoard[q] = 0;
  return clear;
}

bool IsLastMoverBlackPromotedPiece(const TChessboard* position) {
  const Square from = position->m_LastMove.From;
  if (RankOf(from) != 0 || !position->m_pParent || !position->m_pParent->m_pParent) return false;
  for (const TChessboard* record = position->m_pParent->m_pParent; record && record->m_pParent;
       record = record->m_pParent->m_pParent) {
    const TChessMove& move = record->m_LastMove;
    if (move.To == from) return move.From < 64 && IsBlackPawn(record->m_pParent->m_aBoard[move.From]);
  }
  return false;
}

bool CanSeaSnakeFigureRunToLastRank(TChessboard* position, Square s) {
  if (!position->m_pSearchContext) return false;
  const TSquareList& roots = position->m_pSearchContext->m_State.p.m_SeaSnakeRootSquares;
  for (int i = 0; i < roots.m_nCount && i < 23; ++i) {
    const Square now = TrackFigureFromRootSquare(position, roots.m_aSquares[i]);
    if (now >= 64 || std::abs(FileOf(now) - FileOf(s)) > 1) continue;
    if (IsRunToLastRankFree(position, FileOf(now), RankOf(now))) return true;
  }
  return false;
}
