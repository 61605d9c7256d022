// For a black king square K and a queen square Q: the squares along Q's rays
// from which a queen would stand on a rank, file or diagonal of K. Built once,
// read-only afterwards (any thread may read it).
#pragma once

#include <cstdint>

#include "engine/position/chess_types.h"

// Entry bit: Q and K share a rank, file or diagonal.
constexpr uint16_t kLineThroughAligned = 0x8000;
// A listed square that starts a new ray carries this bit.
constexpr uint8_t kLineThroughRayStart = 0x40;

struct TLineThroughRecord {
  bool m_bAligned = false;
  uint8_t m_nCount = 0;
  const uint8_t* m_pSquares = nullptr;  // m_nCount bytes; ray starts carry kLineThroughRayStart
};

// Rays come in the order file step -1, 0, +1, within it rank step -1, 0, +1,
// each outward from Q; when Q and K are aligned the ray toward K and the ray
// straight away from it are left out. Squares at most one step apart (and
// K == Q) give an empty record.
TLineThroughRecord LineThroughSquares(Square king, Square queen);
