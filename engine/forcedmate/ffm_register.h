// The temporary register at a forced-mate node: the lookup on entry and the
// store of a mate the node has proved. Both run only when the position's 64
// board bytes fix its en passant and castling state, and under one-colour
// play with the colour marker on the board for the length of the call.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Decision of the lookup: the node returns 0 or 1, or goes on with its work.
constexpr uint8_t kFFMRegisterNoMate = 0;
constexpr uint8_t kFFMRegisterMate = 1;
constexpr uint8_t kFFMRegisterGoOn = 254;

// True when the board bytes alone key the position: no en passant capture is
// open and every castling right the board suggests is alive on the line.
bool IsBoardKeyComplete(const TChessboard* node);

// Looks the node (White to move, move bound n) up in the problem's temporary
// register at depth min(plies left, 2n - 1) under the node's Heur/HeurParams
// as they stand (call it before the node changes them). Lines of 9 plies or
// fewer and positions failing IsBoardKeyComplete are not looked up.
// Returns kFFMRegisterNoMate, kFFMRegisterMate or kFFMRegisterGoOn.
uint8_t LookUpFFMNodeInRegister(TChessboard* node, uint16_t n);

// Stores the node as mated with the ply cap `cap` (2n - 1 at the node's end,
// the probe's cap after a quicker mate): depth min(P + 2k, cap + 2k) with k
// the quicker-mate allowance when it was used. Skipped for lines of 9 plies or
// fewer, under a skip/stop aimed at this thread or all, a context stop, a
// pending cancel, a blocked store, or an incomplete board key.
void StoreFFMNodeMate(TChessboard* node, uint16_t cap);

// The stored depth of such a store (exposed for tests).
uint16_t FFMStoredMateDepth(const TChessboard* node, uint16_t cap);
