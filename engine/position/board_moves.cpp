// Moves on the displayed board: the window's move makers, the check of a
// user's move, the register-confirmed White move and the scheduler-level cap.
#include "engine/position/board_moves.h"

#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/search_context.h"

uint8_t MakeWhiteMoveOnGuiBoard(TChessboard* position, TChessMove& move) {
  return MakeWhiteMoveWithRules(position, move, TWhiteMoveRules::GuiBoard);
}

uint8_t MakeBlackMoveOnGuiBoard(TChessboard* position, TChessMove& move, uint8_t) {
  return MakeBlackMoveWithRules(position, move, 0, TBlackMoveRules::GuiBoard);
}

uint8_t MakeBlackMoveForVariantReplay(TChessboard* position, TChessMove& move, uint8_t) {
  return MakeBlackMoveWithRules(position, move, 0, TBlackMoveRules::VariantReplay) != 0 ? 1 : 0;
}

namespace {

bool FindGeneratedMove(const TMoveList& moves, const TChessMove& wanted, TChessMove* found) {
  for (const TChessMove& m : moves) {
    if (m.From == wanted.From && m.To == wanted.To && m.PromotionKind() == wanted.PromotionKind()) {
      *found = m;
      return true;
    }
  }
  return false;
}

}  // namespace

uint8_t MakeMoveIfLegal(TChessboard* position, uint32_t packed) {
  TChessMove wanted{static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                    static_cast<uint8_t>(packed >> 16), 0};
  if (wanted.From > 63 || wanted.To > 63 || position->m_pSearchContext == nullptr) return 0;
  const FigureCode man = position->m_aBoard[wanted.From];
  if (man == 0) return 0;
  const bool white = position->IsWhiteToMove();
  if (white ? !IsWhite(man) : !IsBlack(man)) return 0;
  TMoveList moves;
  if (white)
    GenerateWhiteFigureMoves(position, wanted.From, moves);
  else
    GenerateBlackFigureMoves(position, wanted.From, moves);
  TChessMove move;
  if (!FindGeneratedMove(moves, wanted, &move)) return 0;
  move.Flag = 0;
  TChessboard* next = CopyToNextPly(position);
  const uint8_t result = white ? MakeWhiteMoveOnGuiBoard(next, move) : MakeBlackMoveOnGuiBoard(next, move, 0);
  return result != 0 ? 1 : 0;
}

int16_t GetMovesLeftForLineLimit(const TChessboard* position, int16_t cap) {
  const int k = (position->m_shHeurFlags & HF_FILTER_MARK) != 0 ? 17 : 15;
  const int lineLimit = position->m_shLinePlies <= k ? 0 : (position->m_shLinePlies - k) / 2;
  return static_cast<int16_t>(cap < lineLimit ? cap : lineLimit);
}
