#include "engine/search/queen_probes_standin.h"

#include <cstdlib>
#include <cstring>

#include "engine/position/make_move.h"
#include "engine/position/replies.h"
#include "engine/position/squares_between.h"
#include "engine/search/probe_callees.h"

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

void FindSquaresBeyondSquareFromBlackKing(const TChessboard* position, Square queen, TZugzwangTriangleRecord* record) {
  std::memset(record->m_aSquares, 0xFF, sizeof(record->m_aSquares));
  const Square king = position->BlackKingSquare();
  const int df = Sign(FileOf(queen) - FileOf(king)), dr = Sign(RankOf(queen) - RankOf(king));
  const int rf = 2 * FileOf(queen) - FileOf(king), rr = 2 * RankOf(queen) - RankOf(king);
  if (!IsOnBoard(rf, rr) || IsWhite(position->m_aBoard[MakeSquare(rf, rr)])) return;
  for (int f = FileOf(queen) + df, r = RankOf(queen) + dr; f != rf; f += df, r += dr)
    if (position->m_aBoard[MakeSquare(f, r)] != 0) return;
  record->m_aSquares[3] = queen;
  Square firstBlack = NO_SQUARE;
  ForEachSquareBetween(queen, king, [&](Square sq) {
    if (firstBlack == NO_SQUARE && IsBlack(position->m_aBoard[sq])) firstBlack = sq;
  });
  if (firstBlack != NO_SQUARE && position->m_aBoard[firstBlack] == BLACK_ROOK) record->m_aSquares[0] = MakeSquare(rf, rr);
}

bool FindQueenLineToBoardAllReplies(TChessboard* position, int8_t plies, TQueenLineTree* tree,
                                    const uint8_t* target, bool, bool singleReply) {
  if (plies <= 0) return false;
  if ((plies & 1) != 0) return FindQueenLineToBoard(position, plies, tree, target, false, singleReply);
  TMoveList replies;
  BuildBlackReplies(position, &replies);
  bool anyLegal = false;
  for (TChessMove reply : replies) {
    TChessboard* next = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(next, reply, 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE) return false;
    anyLegal = true;
    if (RunIsMateInOne(next)) continue;
    TQueenLineTree* children = AddSquarePairEntry(tree, reply);
    if (!FindQueenLineToBoard(next, static_cast<int8_t>(plies - 1), children, target, false, singleReply)) {
      RemoveSquarePairEntry(tree, reply);
      return false;
    }
  }
  return anyLegal || position->IsBlackInCheck();
}
