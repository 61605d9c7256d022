// The search nodes and short searches the probes and the solve run, reached
// through one place.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/search/black_defences.h"
#include "engine/search/find_mate.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/short_searches.h"

inline TSearchResult RunFindMate(TChessboard* position) { return FindMate(position, 1); }
inline TSearchResult RunBlackDefences(TChessboard* position) { return SearchBlackDefences(position); }
inline bool RunIsMateInOne(TChessboard* position) { return IsMateInOne(position) != 0; }

// A child result read as the search nodes read it: 1..127 is a mate.
inline bool IsMateResult(TSearchResult result) { return result >= 1 && result <= 127; }
