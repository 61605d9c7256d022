#pragma once

#include "engine/position/chess_types.h"

// Calls visit(square) for each square strictly between `from` and `to`,
// walking from `from`. The two squares should share a rank, file or diagonal;
// otherwise the walk ends at the board's edge.
template <typename Visit>
void ForEachSquareBetween(Square from, Square to, Visit visit) {
  const int fileGap = FileOf(to) - FileOf(from), rankGap = RankOf(to) - RankOf(from);
  const int df = (fileGap > 0) - (fileGap < 0), dr = (rankGap > 0) - (rankGap < 0);
  int f = FileOf(from) + df, r = RankOf(from) + dr;
  while (IsOnBoard(f, r) && MakeSquare(f, r) != to) {
    visit(MakeSquare(f, r));
    f += df;
    r += dr;
  }
}
