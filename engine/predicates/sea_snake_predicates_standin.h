// Services of the predicate, analysis and filter groups that the sea-snake
// king routes call. Plain versions without heuristics; those groups replace
// them with their own.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/search/king_routes.h"

struct TKingRouteCacheEntry;

// ---- position predicates ----
// The problem's sea-snake square map: none yet (no squares).
bool HasSeaSnakeSquareMap(const TChessboard* board);
void CollectSquaresFromSettingsMap(const TChessboard* board, TSquareList& out);
// False: the pawn-lock pattern is not recognised.
bool IsBlackKingBetweenWhitePawnsOnSixth(TChessboard* board);
// A black pawn on sq could take a White man other than the king, pins respected.
bool CanBlackPawnOnSquareCapture(TChessboard* board, Square sq);
// Some black knight, bishop, rook or queen move gives check.
bool CanBlackPieceGiveCheck(TChessboard* board);
// First square at exactly `depth` king steps from start over positive codes
// (listed successors only from listed squares), 0xFF when none or stopped.
Square SearchKingRouteInRegion(TChessboard* position, uint8_t depth, Square start, const TKingRouteCacheEntry& entry,
                               TSquareList& scratch, Square approach, Square* out);
// Distance of a king route to the target: 1 on the target or next to it,
// else the route's steps; -1 none. The route is left in path.
int8_t AnalyseKingRoute(TChessboard* position, int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank,
                        const int8_t* codes, Square* path, uint8_t index, TRouteSquareMapRef routeSquares,
                        uint8_t limit);

// ---- White-control tests of the other reply tests: the D test ----
uint8_t TestWhiteControlAfterReplyA(TChessboard* position, TChessMove blackMove, TSquareList* whiteKingList,
                                    TSeaSnakeParams& params);
uint8_t TestWhiteControlAfterReplyB(TChessboard* position, TChessMove blackMove, TSquareList* whiteKingList,
                                    TSeaSnakeParams& params);
uint8_t TestWhiteControlAfterReplyC(TChessboard* position, TChessMove blackMove, TSquareList* whiteKingList,
                                    TSeaSnakeParams& params);
uint8_t TestWhiteControlAfterReplyE(TChessboard* position, TChessMove blackMove, TSquareList* whiteKingList,
                                    TSeaSnakeParams& params);
// The A square test.
uint8_t TestKingRouteSquareE(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                             TSquareList* whiteKingList, uint8_t* pawnFlag);

// ---- short win tests ----
// Mate in one or two.
bool AnalyseWhiteMovesForPositionClass(TChessboard* position);
// Every legal Black reply allows a mate in one or two; false with no legal reply.
bool DoAllBlackRepliesAllowMateInTwo(TChessboard* position, const TSeaSnakeParams* params);
// Black has a legal reply, other than the excluded one, after which White has
// no mate in one or two.
bool HasBlackEscapeAvoidingQuickMate(TChessboard* position, TChessMove excluded);
// The recursive short mate search: mate in one or two.
bool FindShortMateRecursive(TChessboard* position);

// ---- White candidate filter ----
void GetCommonKingNeighbours(Square a, Square b, TSquareList& out);
bool IsSquareWithinKingReach(TChessboard* position, const Square* squares, int count, Square sq);
// Reorders by king distance from sq, nearest first, ties in former order.
void SortSquareListByDistance(TSquareList& list, Square sq);

// ---- services of the small sea-snake tests ----
// Black could take a man on (file, rank): its king when next to the square
// and White does not cover it, else another man that may legally go there.
bool IsSquareDefendedByBlack(TChessboard* position, int8_t file, int8_t rank);
// Black pawns, knights and sliders that may legally take on the square (the
// king left out, pinned men skipped); the entries are their squares.
uint8_t ListBlackFiguresCapturingOnSquare(TChessboard* position, int8_t file, int8_t rank, TReachList& out);
// The same with the Black king first when it stands next to the square.
uint8_t ListBlackFiguresCapturingOnSquareWithKing(TChessboard* position, int8_t file, int8_t rank,
                                                  TReachList& out);
// 0 or 1: on White's turn after a White pass, a black man other than a pawn
// has a legal move that refutes or after which White has no mate in one or
// two (after a pass out of check: any legal move of a man other than the checker).
uint8_t CountBlackMenWithEscapeMoveVsMateInTwo(TChessboard* position);
uint8_t CountBlackMenWithEscapeMoveVsMateInTwoTwin(TChessboard* position);
// CanWhiteForceMateOrSafeQueen one level down.
bool CanWhiteForceMateOrSafeQueenTwin(TChessboard* position);
