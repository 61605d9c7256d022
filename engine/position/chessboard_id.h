// Compact identifier of a board and its six-bit text form.
//
// The identifier depends only on the 64 board bytes: for each square a1..h8
// one bit 0 (empty) or a bit 1 followed by the four bits of the man's short
// code, least significant bit first.
#pragma once

#include <cstdint>
#include <string>

#include "engine/position/chess_types.h"

constexpr int kChessboardIdBytes = 40;
constexpr int kChessboardIdBits = 8 * kChessboardIdBytes;

struct TChessboardId {
  int16_t m_shBitCount = 0;
  uint8_t m_aBits[kChessboardIdBytes] = {};

  bool operator==(const TChessboardId&) const = default;
};

// Identifier errors are thrown as SolverError carrying the texts named below.

void ClearChessboardId(TChessboardId* id);
// Writes one bit; throws "Exception in TChessboardId" when the buffer is full.
void AppendChessboardIdBit(TChessboardId* id, int bit);
// The identifier of a board. A marked black pawn (0xA2) is written as a black
// pawn, so searches that carry marked pawns can still name their positions;
// any other unknown code throws "Unknown figure code".
void BuildChessboardId(TChessboardId* id, const FigureCode board[64]);
// Restores the 64 board bytes; throws "Unknown figure short code" or
// "Wrong chessboard id".
void ChessboardIdToBoard(const TChessboardId& id, FigureCode board[64]);
// Six bits per character: 0-9, a-z, A-Z, '(' and ')'.
std::string ToAlphanum6(const TChessboardId& id);
// Reads a ToAlphanum6 text; false for a character outside the alphabet or a
// text longer than the buffer. Never throws.
bool ParseChessboardId(TChessboardId* id, const std::string& text);
