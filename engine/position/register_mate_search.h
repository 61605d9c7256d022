// Plain iterative mate search of the White candidate filter, backed by the
// temporary and global registers.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White node: 1 when White mates within `depth` plies (the first mating move
// goes to *outMove), 0 otherwise; a register answer is returned as found.
uint8_t FindMateWithRegisterStores(TChessboard* position, uint16_t depth, TChessMove* outMove);

// Black node: true when every legal Black reply is mated within `depth` plies.
bool DoAllRepliesLoseWithRegisterStores(TChessboard* position, uint16_t depth);

// Stores 1 (mate) or 255 (no mate) for the position, unless the store
// conditions fail.
void StoreSearchResultInRegister(TChessboard* position, uint16_t depth, uint8_t result);

// The five store conditions; the look-up uses only the last two.
bool AreRegisterStoreConditionsMet(const TChessboard* position);
bool IsRegisterKeyUsable(const TChessboard* position);
