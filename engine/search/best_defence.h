// The White-to-move nodes of thread modes 1 and 2 (the best-defence analysis):
// FindMate with a second node counter that keeps only the size of successful
// proofs, and a node-count cache so that register answers still add the nodes
// their search once cost. Mode 1 hands its children to the mode-1 Black body
// (the top of the analysis), mode 2 to the plain mode-2 body. No worker
// threads; each has a moves-log twin.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move. With bUseRegister (look-up byte) set the node first consults
// the temporary register and the node-count cache; the Black bodies pass 0
// because they looked the child up already. Results as FindMate.
TSearchResult FindMateMode1(TChessboard* position, uint8_t bLookUp);
TSearchResult FindMateMode1WithMovesLog(TChessboard* position, uint8_t bLookUp);
TSearchResult FindMateMode2(TChessboard* position, uint8_t bUseRegister);
TSearchResult FindMateMode2WithMovesLog(TChessboard* position, uint8_t bUseRegister);
