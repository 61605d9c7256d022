#include "engine/position/perft.h"

#include "engine/position/board_moves.h"
#include "engine/position/movegen.h"
#include "engine/position/search_context.h"
#include "platform/solver_error.h"

namespace {

uint8_t MakeOnNextPly(TChessboard* position, TChessMove move, TChessboard** next) {
  *next = CopyToNextPly(position);
  return position->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(*next, move) : MakeBlackMoveOnGuiBoard(*next, move, 0);
}

// The generated moves of the man on `sq` for the side to move.
void GenerateManMoves(TChessboard* position, Square sq, TMoveList& moves) {
  moves.Clear();
  if (position->IsWhiteToMove())
    GenerateWhiteFigureMoves(position, sq, moves);
  else
    GenerateBlackFigureMoves(position, sq, moves);
}

bool IsOwnMan(const TChessboard* position, Square sq) {
  const FigureCode code = position->m_aBoard[sq];
  return position->IsWhiteToMove() ? IsWhite(code) : IsBlack(code);
}

// Calls visit(move, next) for each move of the side to move that is made on
// the next ply, men in square order.
template <typename Visit>
void ForEachMadeMove(TChessboard* position, Visit visit) {
  TMoveList moves;
  for (int sq = 0; sq < 64; ++sq) {
    if (!IsOwnMan(position, static_cast<Square>(sq))) continue;
    GenerateManMoves(position, static_cast<Square>(sq), moves);
    for (const TChessMove& m : moves) {
      TChessboard* next;
      if (MakeOnNextPly(position, m, &next) != 0) visit(m, next);
    }
  }
}

uint64_t CountPaths(TChessboard* position, int depth) {
  uint64_t total = 0;
  ForEachMadeMove(position, [&](const TChessMove&, TChessboard* next) {
    total += depth == 1 ? 1 : CountPaths(next, depth - 1);
  });
  return total;
}

}  // namespace

uint64_t Perft(TChessboard* position, int depth) {
  if (position->m_pSearchContext == nullptr) throw SolverError("Perft needs a search context");
  if (depth < 0 || depth > position->m_shPliesLeft || position->m_shPliesLeft >= kPlyStackSize)
    throw SolverError("Perft depth beyond the plies left");
  if (depth == 0) return 1;
  return CountPaths(position, depth);
}

int ListLegalMoves(TChessboard* position, TMoveList* out) {
  out->Clear();
  if (position->m_pSearchContext == nullptr || position->m_shPliesLeft == 0) return 0;
  ForEachMadeMove(position, [&](const TChessMove& m, TChessboard*) { out->Append(m.From, m.To, m.Promotion); });
  return out->Size();
}
