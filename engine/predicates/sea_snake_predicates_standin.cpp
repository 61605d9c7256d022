#include "engine/predicates/sea_snake_predicates_standin.h"

#include <algorithm>
#include <vector>

#include "engine/position/attacks.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/predicates/analysis_helpers_standin.h"
#include "engine/search/king_route_cache.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/sea_snake_common.h"
#include "engine/search/sea_snake_tests.h"
#include "engine/search/solve_state.h"

bool HasSeaSnakeSquareMap(const TChessboard*) { return false; }

void CollectSquaresFromSettingsMap(const TChessboard*, TSquareList&) {}

bool IsBlackKingBetweenWhitePawnsOnSixth(TChessboard*) { return false; }

bool CanBlackPawnOnSquareCapture(TChessboard* board, Square sq) {
  const int file = FileOf(sq), rank = RankOf(sq);
  if (rank == 0) return false;
  for (int df : {-1, 1}) {
    if (!IsOnBoard(file + df, rank - 1)) continue;
    const Square target = MakeSquare(file + df, rank - 1);
    const FigureCode code = board->m_aBoard[target];
    if (!IsWhite(code) || code == WHITE_KING) continue;
    if (!IsBlackPawn(board->m_aBoard[sq]) || !IsBlackMoveForbiddenByPin(board, sq, target)) return true;
  }
  return false;
}

bool CanBlackPieceGiveCheck(TChessboard* board) {
  if (board->IsWhiteToMove() || board->m_shPliesLeft == 0) return false;
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode code = board->m_aBoard[sq];
    if (!IsBlack(code) || (code & KIND_MASK) < BISHOP) continue;
    TMoveList moves;
    GenerateBlackFigureMoves(board, sq, moves);
    for (TChessMove move : moves) {
      TChessboard* child = CopyToNextPly(board);
      if (static_cast<int8_t>(MakeBlackMove(child, move, 0)) != 0 && child->IsWhiteInCheck()) return true;
    }
  }
  return false;
}

Square SearchKingRouteInRegion(TChessboard* position, uint8_t depth, Square start, const TKingRouteCacheEntry& entry,
                               TSquareList&, Square, Square* out) {
  if (start >= 64 || IsSolveStoppedFor(position)) return NO_SQUARE;
  const int8_t* codes = entry.RouteCodes();
  std::vector<Square> layer{start};
  bool seen[64] = {};
  seen[start] = true;
  for (int step = 0; step < depth && !layer.empty(); ++step) {
    std::vector<Square> next;
    for (Square sq : layer) {
      auto listed = entry.m_mapRouteSquares.find(static_cast<int8_t>(sq));
      for (Square to = 0; to < 64; ++to) {
        if (seen[to] || Chebyshev(sq, to) != 1 || codes[to] <= 0) continue;
        if (listed != entry.m_mapRouteSquares.end() && !listed->second.Contains(to)) continue;
        seen[to] = true;
        next.push_back(to);
      }
    }
    layer.swap(next);
  }
  const Square found = layer.empty() ? NO_SQUARE : layer.front();
  if (out) *out = found;
  return found;
}

int8_t AnalyseKingRoute(TChessboard* position, int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank,
                        const int8_t* codes, Square* path, uint8_t index, TRouteSquareMapRef routeSquares,
                        uint8_t) {
  const uint8_t r = FindKingRoute(position, file, rank, targetFile, targetRank, codes, path, index, routeSquares, -1);
  if (r & 0x80) return -1;
  return static_cast<int8_t>(std::max(1, r - 1));
}

uint8_t TestWhiteControlAfterReplyA(TChessboard* position, TChessMove blackMove, TSquareList* list,
                                    TSeaSnakeParams& params) {
  return TestWhiteControlAfterReplyD(position, blackMove, list, params);
}
uint8_t TestWhiteControlAfterReplyB(TChessboard* position, TChessMove blackMove, TSquareList* list,
                                    TSeaSnakeParams& params) {
  return TestWhiteControlAfterReplyD(position, blackMove, list, params);
}
uint8_t TestWhiteControlAfterReplyC(TChessboard* position, TChessMove blackMove, TSquareList* list,
                                    TSeaSnakeParams& params) {
  return TestWhiteControlAfterReplyD(position, blackMove, list, params);
}
uint8_t TestWhiteControlAfterReplyE(TChessboard* position, TChessMove blackMove, TSquareList* list,
                                    TSeaSnakeParams& params) {
  return TestWhiteControlAfterReplyD(position, blackMove, list, params);
}

uint8_t TestKingRouteSquareE(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                             TSquareList* whiteKingList, uint8_t* pawnFlag) {
  return TestKingRouteSquareA(board, file, rank, params, whiteKingList, pawnFlag);
}

bool AnalyseWhiteMovesForPositionClass(TChessboard* position) { return sea_snake::HasMateInOneOrTwo(position); }

bool FindShortMateRecursive(TChessboard* position) { return sea_snake::HasMateInOneOrTwo(position); }

bool DoAllBlackRepliesAllowMateInTwo(TChessboard* position, const TSeaSnakeParams*) {
  if (position->m_shPliesLeft < 2) return false;
  TMoveList replies;
  sea_snake::ListBlackReplies(position, replies);
  bool anyLegal = false;
  for (TChessMove reply : replies) {
    TChessboard* child = CopyToNextPly(position);
    const int8_t made = static_cast<int8_t>(MakeBlackMove(child, reply, 0));
    if (made == 0) continue;
    if (made < 0 || !sea_snake::HasMateInOneOrTwo(child)) return false;
    anyLegal = true;
  }
  return anyLegal;
}

bool HasBlackEscapeAvoidingQuickMate(TChessboard* position, TChessMove excluded) {
  return HasBlackEscapeAvoidingMateInTwo(position, static_cast<uint16_t>(excluded.From * 256 + excluded.To));
}

void GetCommonKingNeighbours(Square a, Square b, TSquareList& out) {
  out.Clear();
  for (Square sq = 0; sq < 64; ++sq)
    if (sq != a && sq != b && Chebyshev(sq, a) == 1 && Chebyshev(sq, b) == 1) out.Append(sq);
}

bool IsSquareWithinKingReach(TChessboard*, const Square* squares, int count, Square sq) {
  for (int i = 0; i < count; ++i)
    if (Chebyshev(squares[i], sq) <= 1) return true;
  return false;
}

void SortSquareListByDistance(TSquareList& list, Square sq) {
  std::stable_sort(list.m_aSquares, list.m_aSquares + list.m_nCount,
                   [sq](Square a, Square b) { return Chebyshev(a, sq) < Chebyshev(b, sq); });
}

bool IsSquareDefendedByBlack(TChessboard* position, int8_t file, int8_t rank) {
  if (!IsOnBoard(file, rank)) return false;
  const Square sq = MakeSquare(file, rank);
  if (position->HasBlackKing() && Chebyshev(position->BlackKingSquare(), sq) <= 1 &&
      !IsSquareAttackedByWhite(position, file, rank))
    return true;
  Square from = NO_SQUARE;
  return FindLegalBlackMoveToSquare(position, file, rank, &from) != 0;
}

namespace {

// The capturers of the square, the king first when adjacent, pinned men left out.
uint8_t ListUnpinnedBlackCapturers(TChessboard* position, int8_t file, int8_t rank, TReachList& out, bool withKing) {
  out.Clear();
  uint8_t entries[64];
  const uint8_t n = ListBlackFiguresCapturingOnSquareWithKingTwin(position, file, rank, entries);
  for (uint8_t i = 0; i < n; ++i) {
    if (entries[i] & 0x40) continue;
    const Square sq = entries[i] & REACH_SQUARE_MASK;
    if (!withKing && position->m_aBoard[sq] == BLACK_KING) continue;
    out.Append(sq);
  }
  return out.m_nCount;
}

// Black to move: the first non-pawn man with a legal escape.
uint8_t FindBlackManEscapingMateInTwo(TChessboard* position, bool afterPassInCheck, Square checker) {
  if (position->m_shPliesLeft == 0) return 0;
  TMoveList replies;
  sea_snake::ListBlackReplies(position, replies);
  for (TChessMove reply : replies) {
    if (reply.IsPass() || IsBlackPawn(position->m_aBoard[reply.From])) continue;
    if (afterPassInCheck && reply.From == checker) continue;
    TChessboard* child = CopyToNextPly(position);
    const int8_t made = static_cast<int8_t>(MakeBlackMove(child, reply, 0));
    if (made == 0) continue;
    if (made < 0 || afterPassInCheck || !sea_snake::HasMateInOneOrTwo(child)) return 1;
  }
  return 0;
}

uint8_t CountEscapingBlackMen(TChessboard* position) {
  if (!position->IsWhiteToMove()) return FindBlackManEscapingMateInTwo(position, false, NO_SQUARE);
  if (position->m_shPliesLeft < 2) return 0;
  const bool inCheck = position->IsWhiteInCheck();
  const Square checker = position->m_cWhiteKingChecker;
  return FindBlackManEscapingMateInTwo(sea_snake::MakeWhitePassChild(position), inCheck, checker);
}

}  // namespace

uint8_t ListBlackFiguresCapturingOnSquare(TChessboard* position, int8_t file, int8_t rank, TReachList& out) {
  return ListUnpinnedBlackCapturers(position, file, rank, out, false);
}

uint8_t ListBlackFiguresCapturingOnSquareWithKing(TChessboard* position, int8_t file, int8_t rank,
                                                  TReachList& out) {
  return ListUnpinnedBlackCapturers(position, file, rank, out, true);
}

uint8_t CountBlackMenWithEscapeMoveVsMateInTwo(TChessboard* position) { return CountEscapingBlackMen(position); }
uint8_t CountBlackMenWithEscapeMoveVsMateInTwoTwin(TChessboard* position) { return CountEscapingBlackMen(position); }

bool CanWhiteForceMateOrSafeQueenTwin(TChessboard* position) { return CanWhiteForceMateOrSafeQueen(position); }
