#include "tests/support/random_positions.h"

#include <random>
#include <stdexcept>

#include "tests/support/oracle.h"

namespace oracle {

std::vector<std::string> RandomSmallPositions(int wanted, unsigned seed) {
  std::mt19937 rng(seed);
  const char pieces[] = {'Q', 'R', 'R', 'B', 'N', 'P', 'q', 'r', 'b', 'n', 'p', 'p'};
  std::vector<std::string> out;
  while (static_cast<int>(out.size()) < wanted) {
    Position pos;
    std::uniform_int_distribution<int> square(0, 63), kind(0, 11), men(1, 3);
    pos.board[square(rng)] = 'K';
    const int bk = square(rng);
    if (pos.board[bk] != '.') continue;
    pos.board[bk] = 'k';
    for (int i = men(rng); i > 0; --i) {
      const int s = square(rng);
      const char c = pieces[kind(rng)];
      if (pos.board[s] != '.' || ((c == 'P' || c == 'p') && (s < 8 || s >= 56))) continue;
      pos.board[s] = c;
    }
    try {
      const Position checked = FromFen(ToFen(pos));
      if (!LegalMoves(checked).empty()) out.push_back(ToFen(checked));
    } catch (const std::exception&) {
      // an illegal placement (side not to move in check, ...): draw again
    }
  }
  return out;
}

}  // namespace oracle
