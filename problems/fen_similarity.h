// How far a position is from a typed FEN placement: the find-problem search
// keeps problems within the user's tolerance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/position/chessboard.h"

// Number of squares on which the position's placement and the typed one
// differ, a man that only stands elsewhere counting once. withTransforms also
// tries the typed placement mirrored a<->h (+1), shifted one or two files
// left or right and one rank up or down (+1 per man pushed off the board),
// and answers the smallest value. Text after the placement is ignored.
uint8_t GetFENDistance(const TChessboard* position, const char* placement, bool withTransforms);

// Decodes the rank that starts at `index` into 8 board bytes and returns the
// index where the next rank starts (past its "/"). Never fills more than 8
// squares and never reads past the text; missing squares stay empty. The
// Polish letters G W H S count as B R Q N.
size_t DecodeFENRank(const std::string& placement, size_t index, FigureCode out[8]);

// Shifted placements; *penalty receives the number of men pushed off.
std::string ShiftFENPlacementUp(const std::string& placement, uint8_t* penalty);
std::string ShiftFENPlacementDown(const std::string& placement, uint8_t* penalty);
std::string ShiftFENPlacementRight(const std::string& placement, uint8_t* penalty);
std::string ShiftFENPlacementLeft(const std::string& placement, uint8_t* penalty);
