// The mode-2 White node that takes no answer from a register, and the filler
// of the problem's node-count cache.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

struct TProblem;

// White to move: FindMateMode2 without the temporary register, the global
// register or the node-count cache at its entry, without the extra-bishop
// probe, and with the mating move recorded at one ply. It still stores what
// it finds. Results as FindMateMode2.
TSearchResult FindMateMode2NoLookup(TChessboard* position);

// White to move, one ply: 1 when White mates at once, the mating move left in
// the context's m_MatingMove; else 0.
uint8_t FindMateInOneRecordingMove(TChessboard* position);

// Records the nodes a finished search of the position took, under the pair
// (Heur, HeurParams) its result was stored with; a later store overwrites.
// A count of 0 stores nothing. Never throws (an allocation failure is counted).
void StoreNodeCountOfPosition(TProblem* problem, const TChessboard* position, uint32_t heur, uint32_t heurParams,
                              int64_t nodeCount);
