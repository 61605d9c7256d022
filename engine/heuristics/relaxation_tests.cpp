#include "engine/heuristics/relaxation_tests.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/relaxation_services_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/flights.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/flight_predicates_standin.h"
#include "engine/predicates/position_helpers_standin.h"
#include "problems/problem.h"

namespace {

THeuristicParams& Params(const TChessboard* p) { return p->m_pSearchContext->m_State.p.m_HeurParams; }

// Edge ring of the black king (0: on the edge).
int Ring(const TChessboard* p) { return p->BlackKingEdgeDistance(); }

uint8_t CountInBox(const TChessboard* p, Square centre, int radius, bool (*test)(FigureCode)) {
  uint8_t count = 0;
  for (Square sq = 0; sq < 64; ++sq)
    if (sq != centre && Chebyshev(sq, centre) <= radius && test(p->m_aBoard[sq])) ++count;
  return count;
}

bool IsBlackPawnCode(FigureCode code) { return IsBlackPawn(code); }

Square FirstSquareHolding(const TChessboard* p, FigureCode code) {
  for (Square sq = 0; sq < 64; ++sq)
    if (p->m_aBoard[sq] == code) return sq;
  return NO_SQUARE;
}

bool IsEdgeSquare(Square sq) {
  return FileOf(sq) == 0 || FileOf(sq) == 7 || RankOf(sq) == 0 || RankOf(sq) == 7;
}

bool NoWhitePawnPromotesSafely(TChessboard* p) {
  for (Square sq = 0; sq < 64; ++sq)
    if (p->m_aBoard[sq] == WHITE_PAWN && CanWhitePawnPromoteSafely(p, sq)) return false;
  return true;
}

}  // namespace

uint16_t WhiteMaterial(const TChessboard* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(9 * p->m_nWhiteQueens) + static_cast<uint8_t>(5 * p->m_nWhiteRooks) +
                               static_cast<uint8_t>(3 * p->m_nWhiteBishops) +
                               static_cast<uint8_t>(3 * p->m_nWhiteKnights) + p->m_nWhitePawns);
}

uint16_t BlackMaterial(const TChessboard* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(9 * p->m_nBlackQueens) + static_cast<uint8_t>(5 * p->m_nBlackRooks) +
                               static_cast<uint8_t>(3 * p->m_nBlackBishops) +
                               static_cast<uint8_t>(3 * p->m_nBlackKnights) + p->m_nBlackPawns);
}

uint8_t CountLiftedBlackKingFlights(TChessboard* p) {
  const Square king = p->BlackKingSquare();
  const FigureCode code = p->m_aBoard[king];
  p->m_aBoard[king] = 0;  // the king fields stay: only the lines through his square open
  const uint8_t flights = CountBlackKingFlightSquares(p);
  p->m_aBoard[king] = code;
  return flights;
}

bool IsBlackKingInCorner(const TChessboard* p) {
  return (p->m_cBlackKingFile == 0 || p->m_cBlackKingFile == 7) && (p->m_cBlackKingRank == 0 || p->m_cBlackKingRank == 7);
}

uint8_t CountBlackMenAroundBlackKing(const TChessboard* p) {
  return CountInBox(p, p->BlackKingSquare(), 1, [](FigureCode c) { return IsBlack(c); });
}

uint8_t CountSquaresAroundBlackKing(const TChessboard* p) {
  if (IsBlackKingInCorner(p)) return 3;
  return IsEdgeSquare(p->BlackKingSquare()) ? 5 : 8;
}

void CountMaterialByCategory(const FigureCode board[64], uint8_t* nonPawnMen, uint8_t* pawns,
                             uint8_t* whiteNonPawnMen, uint8_t* whitePawns) {
  *nonPawnMen = *pawns = *whiteNonPawnMen = *whitePawns = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = board[sq];
    if (code == 0) continue;
    const bool pawn = (code & PAWN) != 0;
    ++*(pawn ? pawns : nonPawnMen);
    if (IsWhite(code)) ++*(pawn ? whitePawns : whiteNonPawnMen);
  }
}

bool AreBlackFiguresBlockedAgainstLoneQueen(TChessboard* p) {
  if (p->m_nWhiteQueens != 1 || p->WhitePieceCount() != 1) return false;
  if (CanWhitePawnAdvanceSafely(p) || Ring(p) != 0) return false;
  return p->BlackPieceCount() == Params(p).m_nMarkedSeen;
}

bool ShouldKeepKingWithinExtEdge(TChessboard* p) {
  uint8_t nonPawn = 0, pawns = 0, whiteNonPawn = 0, whitePawns = 0;
  CountMaterialByCategory(p->m_aBoard, &nonPawn, &pawns, &whiteNonPawn, &whitePawns);
  const bool light = nonPawn + pawns < 13 || whiteNonPawn + whitePawns < 6;
  const bool heavy = p->m_nWhiteQueens != 0 || p->m_nWhiteRooks != 0;
  if (light && CountWhiteFiguresNearBlackKing(p, 3) < 3 && (heavy || CanWhitePawnAdvanceSafely(p))) {
    const int flights = CountLiftedBlackKingFlights(p);
    const int wider = static_cast<uint8_t>(flights + CountBlackKingFlightsAtDistanceTwo(p)) - flights;
    if (BlackMaterial(p) < WhiteMaterial(p) || p->m_nBlackQueens == 0 || flights < 2 || wider < 4 ||
        CountBlackMenAroundBlackKing(p) > 1)
      return true;
  }
  if (whiteNonPawn > 3 || heavy) return false;
  const Square king = p->BlackKingSquare();
  int open = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    if (Chebyshev(sq, king) > 3) continue;
    const FigureCode code = p->m_aBoard[sq];
    if ((!IsBlack(code) || code == BLACK_KING) && !IsSquareAttackedByWhite(p, sq)) ++open;
  }
  if (IsBlackKingInCorner(p)) return open >= 7;
  return Ring(p) == 0 && open > 8;
}

// True when the White king stands in opposition to an edge king (the first
// edge of the black king, in the order a-file, h-file, rank 1, rank 8, decides).
static bool IsWhiteKingInEdgeOpposition(const TChessboard* p) {
  const int bf = p->m_cBlackKingFile, br = p->m_cBlackKingRank;
  if (bf == 0) return p->m_cWhiteKingFile == 2;
  if (bf == 7) return p->m_cWhiteKingFile == 5;
  if (br == 0) return p->m_cWhiteKingRank == 2;
  if (br == 7) return p->m_cWhiteKingRank == 5;
  return false;
}

static bool IsKingZoneClosedByEdgeAndBlackMen(const TChessboard* p) {
  const Square king = p->BlackKingSquare();
  for (Square sq = 0; sq < 64; ++sq)
    if (Chebyshev(sq, king) == 1 && !IsEdgeSquare(sq) && !IsBlack(p->m_aBoard[sq])) return false;
  return true;
}

bool ShouldAssertSurroundedAfterEdge(TChessboard* p) {
  const Square king = p->BlackKingSquare();
  const Square key = Params(p).m_sqKeyWhiteFigure;
  if ((p->Heur & SH_KEYWHITEFIGURE) != 0 && Ring(p) == 0 && key < 64 && p->m_aBoard[key] == WHITE_ROOK) {
    if (FileOf(key) == FileOf(king) && (FileOf(king) == 0 || FileOf(king) == 7)) return false;
    if (RankOf(key) == RankOf(king) && (RankOf(king) == 0 || RankOf(king) == 7)) return false;
  }
  bool q = p->m_nWhiteQueens != 0 && p->m_nWhiteBishops + p->m_nWhiteKnights != 0;
  if (p->BlackPieceCount() == 1 && p->m_nBlackRooks == 1) {
    const Square rook = FirstSquareHolding(p, BLACK_ROOK);
    if (rook != NO_SQUARE && Chebyshev(rook, king) == 1) q = false;
  }
  if ((p->m_shHeurFlags & 0x2) != 0 && !q) return false;
  if (p->WhitePieceCount() < 3) {
    if (!q) return false;
    if (Ring(p) == 0 && IsKingZoneClosedByEdgeAndBlackMen(p)) return false;
    if (Ring(p) == 0 && Chebyshev(p->WhiteKingSquare(), king) == 2 && p->m_nBlackQueens != 0) {
      if (IsBlackKingInCorner(p)) return false;
      const int sum = std::abs(p->m_cWhiteKingFile - p->m_cBlackKingFile) + std::abs(p->m_cWhiteKingRank - p->m_cBlackKingRank);
      if (sum < 4 && IsWhiteKingInEdgeOpposition(p)) return false;
    }
  }
  if (p->m_nWhiteQueens + p->m_nWhiteRooks >= 2 && WhiteMaterial(p) > BlackMaterial(p)) return false;
  if (IsBlackKingInCorner(p) && p->WhitePieceCount() >= 4 && AnalyseWhiteRookLines(p)) return false;
  return CountLiftedBlackKingFlights(p) < 3;
}

bool IsQueenVersusPawnWallPattern(TChessboard* p) {
  if (p->WhitePieceCount() != 1 || p->m_nWhiteQueens != 1) return false;
  const Square king = p->BlackKingSquare();
  if (CountInBox(p, king, 1, IsBlackPawnCode) != 3 || Ring(p) != 1 || p->m_nWhitePawns == 0) return false;
  const int kf = FileOf(king), kr = RankOf(king);
  if (kr < 3 || p->m_aBoard[king - 16] != WHITE_PAWN || !IsBlackPawn(p->m_aBoard[king - 8])) return false;
  if (kf == 0 || kf == 7 || p->m_aBoard[king - 9] != 0 || p->m_aBoard[king - 7] != 0) return false;
  const Square wk = p->WhiteKingSquare();
  if (RankOf(wk) != 0 || !IsBlackPawn(p->m_aBoard[wk + 8])) return false;
  if (!IsSquareAttackedByBlackExceptKing(p, FileOf(wk + 8), RankOf(wk + 8))) return false;
  if (CountBlackPiecesAbleToMove(p) >= 1) return false;
  return NoWhitePawnPromotesSafely(p);
}

bool ReleaseDLFUSquares(TChessboard* p) {
  THeuristicParams& x = Params(p);
  if (x.m_DLFUReleaseList.m_nCount == 0 || x.m_nDLFU == 0) return false;
  bool removed = false;
  for (int i = 0; i < x.m_DLFUReleaseList.m_nCount && i < 23; ++i) {
    const Square s = x.m_DLFUReleaseList.m_aSquares[i];
    const int n = std::min<int>(x.m_nDLFU, 8);
    for (int j = 0; j < n; ++j) {
      if (x.m_sqDLFU[j] != s) continue;
      std::swap(x.m_sqDLFU[j], x.m_sqDLFU[n - 1]);
      std::swap(x.m_sqDLFUOrigin[j], x.m_sqDLFUOrigin[n - 1]);  // the lists stay parallel
      if (!removed) x.m_nDLFUCountBeforeRelax = x.m_nDLFU;
      removed = true;
      --x.m_nDLFU;
      break;
    }
  }
  x.m_DLFUReleaseList.Clear();
  return removed && x.m_nDLFU > 0;
}

bool DropMinorFiguresFromDLFUList(TChessboard* p) {
  THeuristicParams& x = Params(p);
  if (x.m_nDLFU < 2) return false;
  if (p->m_pProblem != nullptr && p->m_pProblem->m_bSolvingFromCurrentPosition.load() != 0) return false;
  std::map<Square, Square> kept;  // square -> origin, ascending squares
  int minors = 0;
  bool queen = false;
  for (int i = 0; i < std::min<int>(x.m_nDLFU, 8); ++i) {
    const Square sq = x.m_sqDLFU[i];
    const FigureCode code = sq < 64 ? p->m_aBoard[sq] : 0;
    if (code == BLACK_BISHOP || code == BLACK_KNIGHT) {
      ++minors;
      continue;
    }
    kept.emplace(sq, x.m_sqDLFUOrigin[i]);
    if (code == BLACK_QUEEN) queen = true;
  }
  if (!queen || minors == 0) return false;
  x.m_nDLFUCountBeforeRelax = x.m_nDLFU;
  x.m_nDLFU = 0;
  for (int i = 0; i < 8; ++i) {
    p->m_aDLFUSquares[i] = 0xFF;
    x.m_sqDLFU[i] = 0;
  }
  for (const auto& [sq, origin] : kept) {
    p->m_aDLFUSquares[x.m_nDLFU] = sq;
    x.m_sqDLFU[x.m_nDLFU] = sq;
    x.m_sqDLFUOrigin[x.m_nDLFU] = origin;
    ++x.m_nDLFU;
  }
  x.m_nDLFURebuildCount = 0;
  return true;
}

// A square of the corner test: a black pawn blocked by a White pawn with
// nothing beside it, or a square a White pawn can take on.
static bool ClosesCorner(TChessboard* p, int file, int rank) {
  const Square s = MakeSquare(file, rank);
  if (IsBlackPawn(p->m_aBoard[s]) && rank > 0 && p->m_aBoard[s - 8] == WHITE_PAWN) {
    const bool whiteBeside = (file > 0 && IsWhite(p->m_aBoard[s - 9])) || (file < 7 && IsWhite(p->m_aBoard[s - 7]));
    const bool blackBeside = (file > 0 && IsBlack(p->m_aBoard[s - 1])) || (file < 7 && IsBlack(p->m_aBoard[s + 1]));
    if (!whiteBeside && !blackBeside) return true;
  }
  return CanWhitePawnCaptureOnSquare(p, static_cast<int8_t>(file), static_cast<int8_t>(rank)) != 0;
}

bool CheckExtEdgeInclCorner(TChessboard* p) {
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  if (kf == 3 || kf == 4 || kr == 3) return false;
  const int fs = kf > 2 ? 5 : 2, rs = kr > 2 ? 5 : 2, x = kf > 2 ? 4 : 3, y = kr > 2 ? 4 : 3;
  if (!ClosesCorner(p, x, rs) || !ClosesCorner(p, fs, y) || !ClosesCorner(p, x, y)) return false;
  Params(p).m_bEdgeInclCorner = 1;
  return true;
}
