// The search a scheduler worker runs below a White move: the Black-to-move
// node on the worker's copy of the child, its edge-first form and the choice
// between the two made by the root-move search.
#pragma once

#include "engine/position/chessboard.h"

// Position after White's move, Black to move. 1 every Black reply is mated
// within the plies left (the White move wins); 0 a defence exists (also on a
// stop or when nothing could be proved); 255 doubtful; 253 and 252 passed up.
TSearchResult SchedulerWorkerSearch(TChessboard* position);
TSearchResult SchedulerWorkerSearchWithMovesLog(TChessboard* position);

// First SchedulerWorkerSearch with SH_KEEPKINGONTHEEDGE and "don't let the
// Black king move" forced (the edge-probe depth raised for the run); when
// that does not mate, once more with the position's own heuristics. Heur,
// HeurParams and the context's switch are as before on return.
TSearchResult SchedulerWorkerEdgeSearch(TChessboard* position);
TSearchResult SchedulerWorkerEdgeSearchWithMovesLog(TChessboard* position);

// Where the bounds of the edge search are measured: the root-move node
// measures them at itself (p plies, the child has p - 1); a scheduler worker
// measures them at its own position, the child.
enum class TEdgeBoundsAt { Node, Child };

// The edge search is due when the measured position has at least 17 plies
// left, at most 9 plies were played to it, the edge heuristic is not already
// in force with the king held, the Black king stands on the edge and the last
// moves form a pre-search pattern.
bool IsEdgeSearchDueForChild(TChessboard* child, TEdgeBoundsAt at = TEdgeBoundsAt::Node);

// The child search of the root-move node and of a scheduler worker: the edge
// search when IsEdgeSearchDueForChild, else the plain worker search.
TSearchResult SearchChildWithWorkerSearch(TChessboard* child, bool bLog, TEdgeBoundsAt at = TEdgeBoundsAt::Node);
