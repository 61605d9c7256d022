// Position tests of the predicate and analysis groups that the relaxation,
// the stage window and the candidate generators ask. Plain versions that
// keep each test's stated contract where it is short and otherwise answer
// the neutral value; those groups replace them with their own.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// ---- position predicates I ----
bool CanAnyWhiteQueenAct(TChessboard* position);
bool CanBlackKingEscapeTwoSteps(TChessboard* position);
bool TestWhiteRookForEstimate(TChessboard* position, Square rook);            // false
uint8_t EstimateMovesWithMinorPieces(TChessboard* position, uint16_t w, uint16_t b, uint8_t rookTest);  // 0
// ---- position predicates II ----
uint8_t CountBlackMenNextToBlackKing(const TChessboard* position);
bool HasDefendedBlackPawnThatCanMove(TChessboard* position);
int8_t ScoreControlAroundBlackKing(TChessboard* position);                     // 0
// ---- position analysis helpers III ----
bool CanWhitePawnAdvanceSafelyTwin(TChessboard* position);
uint8_t SumBlockedFigureValueNearSquare(const TChessboard* position, Square square);
uint8_t CountWhiteFiguresGuardingBlackKingZone(const TChessboard* position, Square extra);
uint8_t CountWhiteFiguresNearBlackKing(const TChessboard* position, int distance);  // king included, pawns not
uint8_t CollectMobileBlackMen(TChessboard* position, TSquareList* list);
uint8_t CountBlackPiecesAbleToMove(TChessboard* position);
uint8_t CountBlackCounterplay(TChessboard* position);                          // 0
uint8_t CountBlackPawnsOnSecondRank(const TChessboard* position);
bool IsBlackKingCutOffByWhiteRook(TChessboard* position);                      // false
uint8_t CollectWhiteFiguresGuardingBlackKingZone(const TChessboard* position, TSquareList* list);
uint8_t CollectBlackDefendersOfKingZone(const TChessboard* position, TSquareList* list);
uint8_t CountBlackFiguresNearBlackKing2(const TChessboard* position);
bool HasWhiteKingDiscoveredCheck(TChessboard* position, uint8_t mark);        // false
bool FindMateByContinuousChecks(TChessboard* position);                       // false
bool RecursiveBlackSlidingDefence(TChessboard* position, Square queen, uint8_t level);  // false
bool IsWhiteQueenTrappedByAttack(TChessboard* position, uint8_t* exchange);   // false
// ---- position analysis helpers IV ----
bool AnalyseWhiteRookLines(TChessboard* position);                             // false
uint8_t CountWhiteMenNearBlackKing4(const TChessboard* position);
bool HasWhiteMoveThreateningMateInOne(TChessboard* position);                  // false
uint8_t CountQueenFollowUps(TChessboard* position, Square queen, uint8_t level);  // 0
uint8_t CountWhiteFollowUps(TChessboard* position, uint8_t depth, uint8_t level); // 0
bool IsWhiteBishopTrappedByPawns(TChessboard* position, Square square);       // false
bool FindWhiteFigureCapturingOnSquareWithKing(TChessboard* position, int8_t file, int8_t rank, Square* out);
bool IsPromotionSafeCheck(TChessboard* position, int pawnFile, int pawnRank, int targetFile, int targetRank);
// ---- position predicates V ----
bool CanWhitePawnPromoteSafely(TChessboard* position, Square pawn);
bool IsWhiteRookTrappedByPawns(TChessboard* position, Square square);         // false
bool IsWhiteQueenTrappedByPawns(TChessboard* position, Square square);        // false
bool IsWhiteKnightTrappedByPawns(TChessboard* position, Square square);       // false
bool TestWhiteManForEstimate(TChessboard* position, Square square);           // false
// ---- White candidate filter ----
bool CanBlackBlockLineToSquare(TChessboard* position, Square square);         // false
// ---- position and moves ----
// Squares of the White men that have a move; the count goes into byte 23.
uint8_t ListWhiteFiguresAttackingRanks(TChessboard* position, TSquareList* list);
