// Position predicates and helpers of later subsystems that the quicker-mate
// and queen probes ask. Each answers so that no probe claims a mate it has
// not searched: a refusing answer only leaves a narrow test unused. The
// predicate subsystems replace this file.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Depth rules of the probes.
bool IsSettingsReplyForLastMove(const TChessboard* position);  // false
bool IsWhiteFigureTrappedByPawns(const TChessboard* position, Square square);  // false
bool CanBlackPawnPromoteSafely(const TChessboard* position);  // false
uint8_t CountMovableWhiteFigures(const TChessboard* position);  // White's pieces

// Fallbacks of the probe with fallbacks.
bool DoesWhiteMoveForceMateWithin13Plies(TChessboard* position, const TChessMove& move);  // false
// The square between the kings in direct opposition, NO_SQUARE when they are
// not; here always NO_SQUARE (no queen check through it is tried).
Square GetSquareBetweenKings(const TChessboard* position);
uint8_t CountBlackFiguresWithLegalMove(TChessboard* position, uint8_t flag);  // 255
Square FindQualifyingBlackPawnSquare(TChessboard* position);  // NO_SQUARE
bool CanWhiteKingStepIntoOpposition(TChessboard* position);  // false
int CollectWhiteCheckingCandidatesForFallback(TChessboard* position, TMoveList& moves);  // none
// White's legal-looking moves that end on `square`, appended.
int AddWhiteCapturesOnSquare(TChessboard* position, Square square, TMoveList& moves);

// Queen probes.
bool ProbeQueenZugzwangTriangles(TChessboard* position);  // false
bool ProbeQueenZugzwangTrianglesMode1(TChessboard* position);  // false
bool CanBlackPawnCaptureWhitePiece(TChessboard* position);  // false
bool IsListedBlackFigureNextToFreeBlackPawn(TChessboard* position);  // false
bool CanWhitePieceMoveToSquare(TChessboard* position, Square square);  // true
// Heuristic cut evaluation of a position: nonzero cuts (never).
uint8_t CheckHeuristicCut(TChessboard* position, TChessMove* move);
// Width of the Black king's area (0), and after Black's move (255: wide).
uint8_t GetBlackKingAreaWidth(TChessboard* position);
uint8_t GetBlackKingAreaWidthAfterMove(TChessboard* position);
