#include "engine/position/white_moves.h"
#include "storage/registers/one_colour_mark.h"
#include "engine/position/register_mate_search.h"

#include <algorithm>
#include <utility>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/template_reply_filters_standin.h"
#include "engine/heuristics/white_filter_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/evasions.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/search/black_defences.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"
#include "storage/registers/temporary_register.h"

namespace {

constexpr uint8_t kStoreNoMate = 255;

TSearchState::Plain& StateOf(const TChessboard* position) { return position->m_pSearchContext->m_State.p; }

TAggregatedTemporaryChessboardRegister* RegisterOf(const TChessboard* position) {
  return position->m_pProblem ? position->m_pProblem->m_pRegister : nullptr;
}

bool IsMateResult(uint8_t result) { return result >= 1 && result <= 127; }

// ---- register key ----

// The last move was a pawn's double step and an enemy pawn beside it could
// take en passant, unless a check from another man forbids it.
bool IsEnPassantCapturePossible(const TChessboard* position) {
  if (position->m_pParent == nullptr) return false;
  const TChessMove& last = position->m_LastMove;
  const FigureCode mover = position->m_aBoard[last.To];
  if ((mover & KIND_MASK) != PAWN || (last.To > last.From ? last.To - last.From : last.From - last.To) != 16)
    return false;
  const FigureCode enemyPawn = IsWhite(mover) ? BLACK_PAWN : WHITE_PAWN;
  const int file = FileOf(last.To), rank = RankOf(last.To);
  bool besides = false;
  for (int side : {-1, 1})
    if (IsOnBoard(file + side, rank) && (position->m_aBoard[MakeSquare(file + side, rank)] & 0xDF) == enemyPawn)
      besides = true;
  if (!besides) return false;
  const uint8_t checker = IsWhite(mover) ? position->m_cBlackKingChecker : position->m_cWhiteKingChecker;
  return checker == NO_CHECKER || checker == last.To;
}

// King and rook on their home squares, there in the line's start position too, and not moved in the line.
bool HasSideCastlingRight(const TChessboard* position, Square king, FigureCode kingCode, Square rook,
                          FigureCode rookCode) {
  return position->m_aBoard[king] == kingCode && position->m_aBoard[rook] == rookCode &&
         HasCastlingRight(position, king, rook);
}

bool HasAnyCastlingRight(const TChessboard* position) {
  return HasSideCastlingRight(position, 4, WHITE_KING, 7, WHITE_ROOK) ||
         HasSideCastlingRight(position, 4, WHITE_KING, 0, WHITE_ROOK) ||
         HasSideCastlingRight(position, 60, BLACK_KING, 63, BLACK_ROOK) ||
         HasSideCastlingRight(position, 60, BLACK_KING, 56, BLACK_ROOK);
}


// ---- register answers of the White node ----

// The precalculated data's answer (1 or 0), or nothing when it has none.
bool TryGlobalRegister(TChessboard* position, uint8_t* result) {
  const TProblem* problem = position->m_pProblem;
  if ((position->m_shHeurFlags & HF_GLOBAL_REGISTER) == 0) return false;
  if (problem != nullptr && problem->m_bBestDefenceAnalysis != 0) return false;
  if (HasNoCastlingOrEnPassantRights(position) == 0) return false;
  TGlobalRegisterSet* registry = GlobalRegisterSet();
  TGlobalRegister* reg = GetGlobalRegisterForSearch(registry, position);
  if (reg == nullptr) return false;
  const int16_t length = IsMateByIndex(reg, position);
  ReleaseGlobalRegister(registry, reg);  // gives the use back with a time stamp
  if (length < 0) return false;  // no entry: search on
  *result = length != 0 && length <= position->m_shPliesLeft ? 1 : 0;
  return true;
}

bool TryTemporaryRegister(TChessboard* position, uint8_t* result) {
  TAggregatedTemporaryChessboardRegister* reg = RegisterOf(position);
  if (reg == nullptr || position->m_pSearchContext == nullptr || position->m_shLinePlies <= 9) return false;
  const TSearchState::Plain& state = StateOf(position);
  const bool probeGrantsMoves = state.m_nQuickerMateLevel != 0 && state.m_shAdditionalMoves > 0;
  if (position->m_shPliesLeft <= 2 && !probeGrantsMoves) return false;
  if (!IsRegisterKeyUsable(position)) return false;
  uint8_t answer;
  {
    TOneColourMark marker(position);
    answer = FindMateInfo(reg, position->m_shPliesLeft, position, position->Heur, position->HeurParams);
  }
  if (answer == REGISTER_NO_ENTRY) return false;
  if (answer == REGISTER_NO_MATE_UNDER_HEURISTICS && position->m_cPass > 1) return false;
  *result = answer;
  return true;
}


uint8_t ListCount(const TMoveList& moves) { return static_cast<uint8_t>(std::min(moves.Size(), 255)); }

void FilterWhiteMoves(TChessboard* position, uint16_t depth, TMoveList& moves) {
  uint8_t decided = 0, marked = 0, retry = 0;
  const bool root = position->IsLineRoot();
  if (!root && !(depth > 10 && position->m_shPliesLeft > 10)) return;
  if (root) position->Heur &= ~SH_CAPTUREKNIGHT;
  moves.m_nCount = ApplySpecialHeuristicsToWhiteMoves(position, ListCount(moves), moves.begin(), &decided, &marked,
                                                      0, &retry);
  if (!root) return;
  position->Heur |= SH_CAPTUREKNIGHT;
  if (position->m_pSearchContext) StateOf(position).m_bWhiteFilterPawnFlag = 0;
}

bool AreKingsInOpposition(const TChessboard* position) {
  const int df = position->m_cWhiteKingFile - position->m_cBlackKingFile;
  const int dr = position->m_cWhiteKingRank - position->m_cBlackKingRank;
  return (df == 0 && (dr == 2 || dr == -2)) || (dr == 0 && (df == 2 || df == -2));
}

void ReportProgressWhenDue(TChessboard* position, uint16_t depth) {
  if (depth <= 5 || (static_cast<int>(position->m_shPliesLeft) - 5) % 6 != 0) return;
  ReportProgress(position, nullptr);
  if (position->m_pSearchContext) StateOf(position).m_ullLastProgressTick = platform::TickCountMs();
}

// ---- solve state ----

enum class TPoll { Go, Stop };

// Moves the candidate at `index` (not the first) as the problem's postpone mode says.
void PostponeCandidate(TChessboard* position, TMoveList& moves, int index, int count) {
  const uint8_t mode = position->m_pProblem->m_cPostponeMode;
  if (index == 0 || mode == 0 || index + 1 >= count) return;
  if (mode == 1) {
    std::swap(moves[index], moves[index + 1]);
  } else {
    const TChessMove moved = moves[index];
    std::copy(moves.begin() + index + 1, moves.begin() + count, moves.begin() + index);
    moves[count - 1] = moved;
  }
  TSearchState::Plain& state = StateOf(position);
  state.m_aMoveCount[position->m_shPliesLeft] = static_cast<uint8_t>(count);
  state.m_aMoveList[position->m_shPliesLeft] = &moves;
}

// Writes the problem's resume state back under its spin flag; gives up when a
// stop for this context or a scheduler stop mark ends the node meanwhile.
bool ResumeAfterPause(TChessboard* position) {
  TProblem* problem = position->m_pProblem;
  while (!TryLockStateSpinFlag(problem)) {
    if (IsSolveStoppedFor(position) || StateOf(position).m_cSchedulerState > 1) return false;
    platform::SleepMs(0);
  }
  ResumeSolveStateLocked(problem);
  UnlockStateSpinFlag(problem);
  return true;
}

// Polls the solve state before a candidate or reply; `moves` and `count` may
// be reordered by a pause (pass null to leave the list alone).
TPoll PollSolveState(TChessboard* position, TMoveList* moves, int index, int count) {
  for (;;) {
    const uint8_t state = SolveStateFor(position);
    if (state == SOLVE_RUN) return TPoll::Go;
    if (state == SOLVE_STOP) return TPoll::Stop;
    if (state == SOLVE_BREAK) {
      if (position->m_shPliesLeft < position->m_pProblem->m_shPausePlies) return TPoll::Stop;
      if (moves != nullptr && position->m_pSearchContext) PostponeCandidate(position, *moves, index, count);
      if (!ResumeAfterPause(position)) return TPoll::Stop;
      continue;
    }
    platform::SleepMs(100);
  }
}

// ---- the knight-capture rule ----

bool CanBlackPawnRetake(const TChessboard* child, Square sq) {
  const int file = FileOf(sq), rank = RankOf(sq);
  if (child->m_nBlackPawns == 0 || rank >= 6) return false;
  for (int side : {-1, 1}) {
    if (!IsOnBoard(file + side, rank + 1)) continue;
    const Square pawn = MakeSquare(file + side, rank + 1);
    if (IsBlackPawn(child->m_aBoard[pawn]) && !IsBlackMoveForbiddenByPin(child, pawn, sq)) return true;
  }
  return false;
}

// A Black knight taken where no Black pawn can retake, on a square Black does
// not attack or White defends: the worker search decides the move.
bool IsKnightCaptureMate(TChessboard* position, TChessboard* child, const TChessMove& move) {
  if (position->m_aBoard[move.To] != BLACK_KNIGHT || CanBlackPawnRetake(child, move.To)) return false;
  const int file = FileOf(move.To), rank = RankOf(move.To);
  if (IsSquareAttackedByBlack(child, file, rank) && !IsSquareAttackedByWhite(child, file, rank)) return false;
  return SearchBlackDefences(child) == RESULT_MATE;
}

bool MateAfterReplyQuickly(TChessboard* child, uint16_t depth) {
  const int cap = std::min<int>(depth - 3, 7);
  for (int j = 1; j <= cap; j += 2) {
    const TChessboard saved = *child;
    TChessMove unused;
    const uint8_t result = FindMateWithRegisterStores(child, static_cast<uint16_t>(j), &unused);
    *child = saved;
    if (result == RESULT_MATE) return true;
  }
  return false;
}

}  // namespace

bool IsRegisterKeyUsable(const TChessboard* position) {
  return !IsEnPassantCapturePossible(position) && !HasAnyCastlingRight(position);
}

bool AreRegisterStoreConditionsMet(const TChessboard* position) {
  if (position->m_shLinePlies < 10 || position->m_shPliesLeft < 3) return false;
  if (IsSolveBreakOrStopFor(position)) return false;
  if (position->m_pSearchContext == nullptr) return false;
  const TSearchState::Plain& state = StateOf(position);
  if (state.m_cSchedulerState > 1 || state.m_bNoRegisterStore != 0) return false;
  return IsRegisterKeyUsable(position);
}

void StoreSearchResultInRegister(TChessboard* position, uint16_t depth, uint8_t result) {
  TAggregatedTemporaryChessboardRegister* reg = RegisterOf(position);
  if (reg == nullptr || (result != RESULT_MATE && result != kStoreNoMate)) return;
  if (!AreRegisterStoreConditionsMet(position)) return;
  TOneColourMark marker(position);
  if (result == kStoreNoMate) {
    InsertIntoSubRegister(reg, position->m_shPliesLeft, position, position->Heur, position->HeurParams);
    return;
  }
  const TSearchState::Plain& state = StateOf(position);
  const int extra = state.m_bMateWithAdditionalMoves ? 2 * state.m_shAdditionalMoves : 0;
  const uint16_t keyDepth = static_cast<uint16_t>(position->m_shPliesLeft + extra);
  InsertRespectingCapacity(reg, keyDepth, position, true);
}

uint8_t FindMateWithRegisterStores(TChessboard* position, uint16_t depth, TChessMove* outMove) {
  uint8_t registerAnswer;
  if (!position->IsLineRoot()) {
    if (TryGlobalRegister(position, &registerAnswer)) return registerAnswer;
    if (TryTemporaryRegister(position, &registerAnswer)) return registerAnswer;
  }
  if ((depth == 1 || (position->BlackKingEdgeDistance() == 0 && AreKingsInOpposition(position))) &&
      IsMateInOne(position))
    return RESULT_MATE;
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  FilterWhiteMoves(position, depth, moves);
  ReportProgressWhenDue(position, depth);
  for (int i = 0; i < moves.Size(); ++i) {
    if (position->m_pProblem && PollSolveState(position, &moves, i, moves.Size()) == TPoll::Stop) return RESULT_NO_MATE;
    TChessMove move = moves[i];
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    const bool mates = IsKnightCaptureMate(position, child, move) ||
                       (depth > 1 && DoAllRepliesLoseWithRegisterStores(child, static_cast<uint16_t>(depth - 1)));
    if (mates) {
      if (outMove) *outMove = moves[i];
      StoreSearchResultInRegister(position, depth, RESULT_MATE);
      return RESULT_MATE;
    }
  }
  StoreSearchResultInRegister(position, depth, kStoreNoMate);
  return RESULT_NO_MATE;
}

bool DoAllRepliesLoseWithRegisterStores(TChessboard* position, uint16_t depth) {
  TMoveList replies;
  BuildBlackReplies(position, &replies);
  const int16_t kept = FilterBlackRepliesVerify(position, replies.Size(), replies.begin());
  if (kept < 0) return false;
  if (kept == 0) return position->IsBlackInCheck();
  bool anyLegal = false;
  for (int i = 0; i < kept; ++i) {
    if (position->m_pProblem && PollSolveState(position, &replies, i, kept) == TPoll::Stop) return false;
    TChessMove reply = replies[i];
    TChessboard* child = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(child, reply, 0);
    if (made == MOVE_REFUTES_LINE) return false;
    if (made != MOVE_MADE) continue;
    anyLegal = true;
    if (depth > 3 && MateAfterReplyQuickly(child, depth)) continue;
    TChessMove unused;
    if (!IsMateResult(FindMateWithRegisterStores(child, static_cast<uint16_t>(depth - 1), &unused))) return false;
  }
  return anyLegal || position->IsBlackInCheck();
}
