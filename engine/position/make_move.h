// Making White's and Black's moves on a position record of the ply stack.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Results of the move makers.
constexpr uint8_t MOVE_REFUSED = 0;
constexpr uint8_t MOVE_MADE = 1;
constexpr uint8_t MOVE_REFUTES_LINE = 255;  // Black's move is made and White's line is lost

// Plays a White move on `position` (a copy whose parent is the position
// before the move); writes move.Flag (1 en passant). 1 made, 0 refused
// (the record is then garbage).
uint8_t MakeWhiteMove(TChessboard* position, TChessMove& move);

// White passes: From = To = the White king's square.
uint8_t MakeNullMove(TChessboard* position);

// Plays a Black move (From == To: Black's pass). With bTrusted nonzero no
// legality test is made. 1 made, 0 refused, 255 made and White's line lost.
uint8_t MakeBlackMove(TChessboard* position, TChessMove& move, uint8_t bTrusted);

// Rule sets of the makers: the search's full rules, the displayed board's
// (no search-only refusals), the light White move of the mate tests, and the
// replay of a stored variant.
enum class TWhiteMoveRules : uint8_t { Search, GuiBoard, Light };
enum class TBlackMoveRules : uint8_t { Search, GuiBoard, VariantReplay };
uint8_t MakeWhiteMoveWithRules(TChessboard* position, TChessMove& move, TWhiteMoveRules rules);
uint8_t MakeBlackMoveWithRules(TChessboard* position, TChessMove& move, uint8_t bTrusted, TBlackMoveRules rules);

// --- procedures shared by both makers ---

// True when the first man beyond `vacated` on the line from `kingSquare`
// through it is a slider of the side `attackerColour` (WHITE or BLACK) that
// attacks along that line; only lines whose slider kind the attacker has count.
bool IsKingExposedThroughSquare(const TChessboard* position, Square kingSquare, Square vacated,
                                FigureCode attackerColour);

// m_cBlackKingChecker after White's `move` (already on the board).
void ComputeBlackKingChecker(TChessboard* position, const TChessMove& move);
// m_cWhiteKingChecker after Black's `move` (already on the board).
void ComputeWhiteKingChecker(TChessboard* position, const TChessMove& move);

// Sets or clears the global-register flag (0x0800 of m_shHeurFlags). The
// White maker's release lowers the use counter; Black's only stamps the time.
void UpdateGlobalRegisterFlag(TChessboard* position);
void UpdateGlobalRegisterFlagAfterBlackMove(TChessboard* position);

// Whether Black can answer a check by taking the man on `checkerSquare`.
bool CanBlackTakeChecker(const TChessboard* position, Square checkerSquare);
