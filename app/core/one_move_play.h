// One move for the side to move in a position without stipulation.
//
// SolveOneMoveThreadProc (app/core/solving_threads.h) runs on a solving
// thread of the registry: it takes a copy of the shown position (with a
// search context of its own), chooses a move by a short material evaluation
// and hands it to the window's thread, which plays it on the board with the
// usual highlighting and shows its text in the status line. When the user
// went to another problem meanwhile, the move is announced in a box instead.
// No exception leaves the thread.
//
// The evaluation functions play their moves on the next-ply records of the
// position they are given and belong to the thread that owns its context.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"
#include "engine/position/reach.h"

// Set while the thread runs; a second start meanwhile returns at once.
std::atomic<bool>& OneMoveThreadActive();
// Results of the thread presented completely on the window's thread.
std::atomic<int>& OneMoveResultsPresented();

// Value of a man by the low five bits of its code: king 10, pawn 1, bishop
// and knight 3, rook 5, queen 9, empty 0.
int PieceValue(FigureCode code);

// The men a reach list names that may really take part: pinned men
// (REACH_PINNED) do not count, nor do men of a battery behind a pinned man.
int UsableReachCount(const TReachList& list);

// Black men that can take on the square (the king when next to it, pawns,
// knights, then the lines with the men behind another one flagged
// REACH_BEHIND); pinned men are flagged REACH_PINNED. Clears `out`.
uint8_t ListBlackMenReachingSquare(TChessboard* position, Square sq, TReachList& out);

// No man of `colour` (WHITE or BLACK) can be taken at a profit: for every
// man attacked, its first listed attacker is worth at least as much as it
// and its own side bears on the square at least as often.
bool HasNoExposedMen(TChessboard* position, FigureCode colour);
// The best material gain (>= 0) of the captures of the side to move, with
// the opponent's best answer deducted.
int GetWhiteCaptureGain(TChessboard* position);
int GetBlackCaptureGain(TChessboard* position);
// Score of `position` reached by `move` for the side that made it: material
// balance less the opponent's best capture gain, times 100, and in the first
// moves of a line (more than 235 plies left) central control and a penalty
// for early rook, queen and king moves.
int EvaluateMoveForPlay(TChessboard* position, const TChessMove& move);
// Plays every legal move of the side to move on a copy and appends the best
// one (the earlier one on a tie) to `moves`; nothing when there is none.
void ChooseMoveToPlay(TChessboard* position, std::vector<TChessMove>& moves);

// ---- texts in the interface language ----
std::string WaitStatusText();
