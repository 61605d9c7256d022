// Preparing a problem for a solve: the thread count and solve mode, the
// start position rebuilt for that count, the start-position checks with the
// material statistics, the precalculated-data probe flag, the queen-and-pawn
// warning and the predefined indications of known compositions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/position/chessboard.h"

struct TProblem;

// ---- start position ----

// Sets both ply counters of the position to `plies`, recounts its men (with
// `validate` an invalid position throws SolverError), refuses a position
// whose side not to move is in check (SolverError), zeroes the problem's
// progress and node counters and records the problem's material statistics
// (over `board` when given, else the position's board). The solve state is
// left alone: the driver stores "run" when it starts.
void PrepareStartPosition(TChessboard* position, uint16_t plies, bool validate = true,
                          const uint8_t* board = nullptr);

extern const char* const kBlackKingInCheckAtStart;  // White to move, Black in check
extern const char* const kWhiteKingInCheckAtStart;  // Black to move, White in check

// Men of the board by category: non-pawn men (kings included), pawns, White
// non-pawn men, White pawns.
struct TMaterialCount {
  uint8_t nonPawns = 0, pawns = 0, whiteNonPawns = 0, whitePawns = 0;
};
TMaterialCount CountMaterialByCategory(const uint8_t board[64]);

// ---- thread count and solve mode ----

// THREADS of the problem, else `asked`; 0 means the physical core count
// (at most 255). Rebuilds the start position (plain for fewer than two
// threads, a multithreaded root otherwise) unless it already fits; the board
// bytes and the solve mode survive the rebuild.
void SetProblemThreadCount(TProblem* problem, uint8_t asked);
// Clears the per-solve maps, decides the scheduler levels, the solve mode and
// the thread count (`requested` 0: the window's choice) and the levels.
void PrepareProblemForSolve(TProblem* problem, uint8_t requested);
// The engine's new worker count of a multithreaded start position; the old
// count is kept as the previous one. Also the problem's thread count.
void SetRootThreadCount(TProblem* problem, uint8_t threads);
// The previous worker count of a multithreaded start position, else 0.
uint16_t GetPreviousThreadCount(const TProblem* problem);
// Depth + 2n plies, clamped to 1..599, into the problem and its start position.
void ChangeDepthByMoves(TProblem* problem, int32_t n);

// ---- precalculated data ----

// Decides the start position's global-register flag (HF_GLOBAL_REGISTER).
// True when precalculated data covers the position.
bool DecideGlobalRegisterProbe(TChessboard* position);

// ---- texts and questions ----

// The text of the current language (0 Polish, 1 English, 2 Ukrainian).
const char* LanguageText(const char* polish, const char* english, const char* ukrainian);

// More than 9 queens and pawns of one colour: asks to go on (interactive) or
// prints the note. False only when the user answers No.
bool ConfirmQueenPawnCount(TProblem* problem, bool interactive);
// Adds the predefined lines of the start placement to the solve's working
// sort indications; returns the number of variants added. An error shows
// "Error in predefined sort indications." and keeps what was added.
size_t AddPredefinedIndications(TProblem* problem);
