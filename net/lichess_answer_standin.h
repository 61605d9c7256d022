// The answer of the online endgame tablebase as far as the move map of the
// solving thread reads it. The online tablebase client replaces it.
#pragma once

#include <cstdint>
#include <vector>

// One move of an answer: squares, promotion, the result of the move for the
// side to move (signed) and its distance to mate (0x8000: none).
struct TLiChessAnswerMove {
  uint8_t From = 0;
  uint8_t To = 0;
  uint8_t Promotion = 0;
  uint8_t Reserved = 0;
  int8_t Result = 0;
  uint16_t DistanceToMate = 0x8000;
  uint8_t Flag = 0;
};

constexpr uint16_t kNoDistanceToMate = 0x8000;

class CLiChessAnswer {
 public:
  int16_t m_shMoveCount = -1;  // negative: the answer holds no moves
  std::vector<TLiChessAnswerMove> m_vMoves;
};
