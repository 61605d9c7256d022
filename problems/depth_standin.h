// The solving control's setter of a problem's depth; stands in until that
// subsystem brings its own.
#pragma once

#include <cstdint>

#include "problems/problem.h"

// m_shPlies and m_shSearchPlies become 2 * moves - 1.
inline void SetDepthFromMoves(TProblem* problem, uint16_t moves) {
  const uint16_t plies = static_cast<uint16_t>(2 * moves - 1);
  problem->m_shPlies = plies;
  problem->m_shSearchPlies = plies;
}
