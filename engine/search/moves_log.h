// The moves log: with the LogMoves option the logging twins of the search
// write the tree they search into ".\MovesLogger_problem<id>_thread<n>.log"
// in the working folder, one indented line per move and per result. One
// process-wide lock serialises every write and every opening.
#pragma once

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"

// Opens (appending) the file of the context's current thread id unless it is
// open already; a failed open leaves the handle null and is retried later.
void OpenMovesLog(TSearchContext* context);
// Closes the context's file, if any.
void CloseMovesLog(TSearchContext* context);

// A move of the line. made: the position is the one reached by the move;
// otherwise the position is the one before it and the move's squares are written.
void LogMove(TChessboard* position, const TChessMove& move, bool made);
// The result of the position's search; 255 adds the context's doubtful
// reason (m_iDoubtfulReason).
void LogMoveResult(TChessboard* position, TSearchResult result);
// A free note, indented like the move that led to the position.
void LogMoveNote(TChessboard* position, const char* text);
