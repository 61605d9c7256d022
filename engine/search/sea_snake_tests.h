// Position tests of the sea-snake walk: may the White king stand on a square
// while Black shuffles (square and reply tests, route-map rebuild), does White
// keep control after a Black reply, forced-line probes of the Black-move
// analysis and small yes-or-no tests of the sea-snake routines.
//
// Every test leaves the position it was asked about unchanged; children are
// made on the context's next ply records.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "engine/search/king_routes.h"

// ---- square tests and reply tests after a king step ----

// 1 when the White king may stand on (file, rank). whiteKingList collects
// White king squares that keep control; pawnFlag receives the square's answer
// with the attacking black pawns captured. Both may be null.
uint8_t TestKingRouteSquareA(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                             TSquareList* whiteKingList, uint8_t* pawnFlag);
uint8_t TestKingRouteSquareB(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                             TSquareList* whiteKingList, uint8_t* pawnFlag);
uint8_t TestKingRouteSquareC(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                             TSquareList* whiteKingList, uint8_t* pawnFlag);

// 1 when every Black reply that matters, after the White king stepped to
// (file, rank), allows a mate in one or leaves White in control. In flag mode
// A returns 0 and sets *outFlag to 1 when the test passes.
uint8_t TestBlackRepliesToKingStepA(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                    TSquareList* whiteKingList, bool flagMode, uint8_t* outFlag);
uint8_t TestBlackRepliesToKingStepB(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                    TSquareList* whiteKingList);
uint8_t TestBlackRepliesToKingStepC(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                    TSquareList* whiteKingList);
uint8_t TestBlackRepliesToKingStepD(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                    TSquareList* whiteKingList);

// Whether Black can give check after the pawn move (and a White answer).
uint8_t CanBlackCheckAfterPawnMove(TChessboard* board, const TChessMove& move);

// Route map with the problem's sea-snake squares opened; replaces the cache
// entry and sets params' turn-back square.
TKingRouteMap RebuildKingRouteMapA(TChessboard* board, TSeaSnakeParams& params, TRouteSquareMapHolder& holder);
TKingRouteMap RebuildKingRouteMapB(TChessboard* board, TSeaSnakeParams& params, TRouteSquareMapHolder& holder);
TKingRouteMap RebuildKingRouteMapC(TChessboard* board, TSeaSnakeParams& params, TRouteSquareMapHolder& holder);

// ---- White control after a king step ----

// 1 when White, to move after blackMove, keeps control: a short mate, a
// forcing move no reply escapes, or a quiet move leaving Black no escape.
uint8_t TestWhiteControlAfterReplyD(TChessboard* position, TChessMove blackMove, TSquareList* whiteKingList,
                                    TSeaSnakeParams& params);

// ---- small sea-snake position tests ----

// May White play the check (from -> to, no promotion) in a line of
// continuous checks: it mates, or (with 2 plies or more left) the checker
// cannot be taken and every Black reply allows a mate in one. Stores the
// move in the context's out-move word when it may.
bool IsContinuousCheckAcceptable(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                 int8_t toRank);

// Can a black man other than the ignored ones and excludedEntry get onto
// file `file` above rank `rank` (a black man standing two ranks above or
// higher counts at once)?
bool CanBlackFigureReachFileAbove(TChessboard* position, int8_t file, int8_t rank, uint8_t excludedEntry);

// The last move was Black's: does the black pawn that made it threaten a
// White piece (other than king or pawn), now or after one more step?
bool DoesBlackPawnThreatenWhitePiece(TChessboard* position);

// Black pawns (except the one on exceptSquare) that can step forward or take
// a White man, pins respected; under SH_SEASNAKE a step onto a pendulum
// square does not count.
uint8_t CountMobileBlackPawns(TChessboard* position, Square exceptSquare);

// White to move: a mate in one, a queen promotion Black cannot win back, or
// (with plies to spare) a move after which every Black reply loses so.
bool CanWhiteForceMateOrSafeQueen(TChessboard* position);

// Black to move: every legal reply allows CanWhiteForceMateOrSafeQueen; with
// no legal reply, true only when Black is mated.
bool DoAllBlackRepliesLoseToForcedLine(TChessboard* position);

// Black to move: a reply other than the excluded one (from * 256 + to) that
// refutes, or escapes a mate in one and in two.
bool HasBlackEscapeAvoidingMateInTwo(TChessboard* position, uint16_t excludedMove);
