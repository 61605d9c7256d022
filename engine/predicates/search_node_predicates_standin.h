// The heuristic predicates, candidate sources and bounds of other subsystems
// (the position predicates, the heuristics model) as far as FindMate, the
// Black-reply node and the cut tests call them. Each answers so that the
// nodes stay correct without heuristics: no candidate is dropped, no cut is
// made, no mate is claimed that the plain search has not proved. Their own
// subsystems replace them.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
// The real flight tests, zugzwang-triangle moves and breakthrough test.
#include "engine/predicates/flight_predicates_standin.h"
#include "engine/search/first_move_cuts.h"
#include "engine/search/pre_search.h"
// The real node-count cache look-up and pawn-arrival test.
#include "engine/search/search_node_services.h"

struct TProblem;

// ---- FindMate ----
bool IsBlackKingEdgeStepAllowed(TChessboard* position);                // false
TSearchResult RetrySearchWithKingZoneMarks(TChessboard* position);     // 0: nothing proved
TSearchResult RetrySearchWithKingZoneMarksWithMovesLog(TChessboard* position);
bool AreWhiteKnightsCloseToBlackKing(TChessboard* position);           // false
bool IsMateForEveryBishopSquare(TChessboard* position);                // false
bool IsMateForEveryBishopSquareWithMovesLog(TChessboard* position);    // false
// SH_SEASNAKE: every White move, nothing decided.
int AnalyseSeaSnake(TChessboard* position, TMoveList& moves, uint8_t* decided);
int FilterMovesAgainstMovesMap(TChessboard* position, TMoveList& moves);       // list unchanged
int CollectStoredMovesForPosition(TChessboard* position, TMoveList& moves);    // none
bool FindWhitePinnerTowardKeySquare(TChessboard* position);                    // none found
int TryWhiteChecksAgainstReplies(TChessboard* position, TMoveList& moves);     // every White move
int RateAndSortWhiteMoves(TChessboard* position, TMoveList& moves);            // list unchanged
bool MatchesZugzwangTrianglePattern(const TChessboard* position);              // false
void MoveZugzwangTrianglePreferred(TChessboard* position, TMoveList& moves);   // nothing

// ---- Black-reply node ----
bool AreDLFUFiguresStillBlocked(TChessboard* position);          // false
// The one-colour conditions (AreWhiteKnightApproachSquaresCovered, ArePawnsBlockedOnOtherColor,
// IsAttackedSquareNextToBlackKingOfOtherColor) are in engine/search/solve_position_standin.h.

// ---- cut tests ----
// The Black man pinned against its king along the rank toward the White man
// that just moved, NO_SQUARE when there is none. The rook tests of the cuts run
// only on "none", so this stand-in always reports a pin (the square of the man
// that just moved stands for it) and those tests never cut.
Square FindPinnedBlackPieceOnRank(TChessboard* position);
bool IsLastMovedFigureEnPrise(TChessboard* position);            // false
// Lower bounds of the moves White still needs: 0 (no bound known).
uint8_t GetMinMovesToMate(TChessboard* position, uint8_t bound, uint8_t flag);
uint8_t GetMinMovesToMateWhenNoCapture(TChessboard* position, uint8_t estimate, uint8_t flag);

// ---- small services given in full ----
// Copies the position into its next-ply record and tests White's mate in one there.
bool CopyToPlyStackAndTestMateInOne(TChessboard* position);
// Black passes on the position (From = To = the Black king's square); 1 when done.
uint8_t MakeBlackNullMove(TChessboard* position);
// The move runs along the line of (fileStep, rankStep) in either direction.
bool IsMoveAlongDirection(const TChessMove& move, int fileStep, int rankStep);
// Steps of a White king on (file, rank) to neighbours without a White man,
// leaving out the steps onto the Black king's rank/file (when on one with it)
// or onto its diagonals (otherwise).
int ListMovesAroundSquare(TChessboard* position, int file, int rank, TMoveList& moves);
