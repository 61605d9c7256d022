// Taking moves back on the shown board and playing them again. The shown
// board is a position of the current problem's line: each played position
// sits in the ply stack of the start position's search context and points to
// the position before it. A move taken back goes to the problem's redo list
// (problem_helpers.h); redo plays the newest one again and comments it in the
// status line. Runs on the window's thread.
#pragma once

#include <string>

#include "engine/position/chessboard.h"

// Command 150 "move back": one move back, clearing the status line.
void OnMoveBackCommand();
// Command 151 "redo move": the newest taken-back move is played again.
void OnRedoMoveCommand();

// Steps back to the position before the shown one and keeps the move in the
// redo list. Nothing on the start position. Taking back the first move of the
// line shows the start position and leaves the position-setting mode.
// skipQuery is handed to SetAsCurrentPosition.
void TakeBackMove(bool clearStatus, bool skipQuery);

// Plays the newest entry of the redo list on the shown board. An entry that
// is not legal there shows "Illegal move" and stays in the list; nothing for
// an empty list. The status line then tells "Stalemate", the mate quality, or
// the move's notation.
void RedoMove(bool skipQuery);

// Takes back every played move down to the start position; with clearRedo
// the redo list is emptied afterwards.
void TakeBackAllMoves(bool clearRedo, bool clearStatus);

// Plays a user's move (from, to, promotion kind) on the shown board: the
// position after it becomes the shown one and the redo list follows the move
// (the next move to redo goes, any other move empties the list). False, with
// nothing changed, for a move that is not legal there.
bool PlayMoveOnShownBoard(const TChessMove& move);

// The comment of the status line after a redone move, `after` being the
// position the move led to and `whiteMoved` whether it was White's move:
// "Stalemate" for a stalemated Black in a direct mate, " model mate" or
// " ideal mate" for a graded mate, empty for a plain mate, else the move's
// notation. In the interface language.
std::string RedoneMoveComment(TChessboard* after, bool whiteMoved, bool directMate);

// "Illegal move" in the interface language.
std::string IllegalMoveText();
