// The parts of solving control that the nodes of thread modes 1 and 2 call:
// the Black-defence bodies, their edge-first wrappers, the edge probes, the
// one-colour bishop placements and the recording of node counts. The
// Black-defence search bodies of solving control replace this file.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Black to move (after a candidate of FindMateMode1/2): 1 when every legal
// reply is mated within the plies left (FindMateMode2 with its register step
// on each reply), 0 when a reply escapes or Black is stalemated, 0 on a stop,
// else the first non-mate child result. No reply filter, no quicker-mate
// probe, no defence bookkeeping: the mode-1 bodies are the mode-2 ones.
TSearchResult SearchBlackDefencesMode1(TChessboard* position);
TSearchResult SearchBlackDefencesMode1WithMovesLog(TChessboard* position);
TSearchResult SearchBlackDefencesMode2(TChessboard* position);
TSearchResult SearchBlackDefencesMode2WithMovesLog(TChessboard* position);
// Edge-first wrappers: here just the body.
TSearchResult RetryBlackDefencesOnEdgeMode1(TChessboard* position);
TSearchResult RetryBlackDefencesOnEdgeMode1WithMovesLog(TChessboard* position);
TSearchResult RetryBlackDefencesOnEdgeMode2(TChessboard* position);
TSearchResult RetryBlackDefencesOnEdgeMode2WithMovesLog(TChessboard* position);
// Edge probes: nothing proved (0).
TSearchResult RetrySearchWithKingZoneMarksMode1(TChessboard* position);
TSearchResult RetrySearchWithKingZoneMarksMode1WithMovesLog(TChessboard* position);
TSearchResult RetrySearchWithKingZoneMarksMode2(TChessboard* position);
TSearchResult RetrySearchWithKingZoneMarksMode2WithMovesLog(TChessboard* position);
// One-colour bishop placements: not proved (false).
bool IsMateForEveryBishopSquareMode1(TChessboard* position);
bool IsMateForEveryBishopSquareMode1WithMovesLog(TChessboard* position);
bool IsMateForEveryBishopSquareMode2(TChessboard* position);
bool IsMateForEveryBishopSquareMode2WithMovesLog(TChessboard* position);

// Records m_nAnalysisNodes - nodesAtEntry for the position under
// (heurParams << 32) | heur; nothing for a difference of 0.
void StoreNodeCountOfPosition(TProblem* problem, const TChessboard* position, uint32_t heur, uint32_t heurParams,
                              int64_t nodesAtEntry);
