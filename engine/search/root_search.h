// The root-move search (the FindMate twin that reports its mating move) and
// the budgeted mate test on root candidates.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move: 1 mate (the context's found-move word m_FoundRootMove holds
// the mating move), 0 no mate or an interrupted search, 255 doubtful, 253
// repetition. The byte argument is not read.
TSearchResult FindMateOnRootMove(TChessboard* position, uint8_t unused = 0);

// White to move: White forces mate (or brings the tracked Black man to the
// target square) within `budget` plies along every examined reply. A square
// with the top bit set means none.
bool SearchMateForRootCandidateStep(TChessboard* position, uint16_t budget, Square tracked, Square target);
