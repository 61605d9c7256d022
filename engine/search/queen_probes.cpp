#include "engine/search/queen_probes.h"

#include <algorithm>
#include <cstring>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/white_filter_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/position/squares_between.h"
#include "engine/predicates/probe_predicates_standin.h"
#include "engine/search/probe_callees.h"
#include "engine/search/queen_probes_standin.h"
#include "engine/search/scheduler_worker_search.h"
#include "engine/search/root_search.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"

namespace {

TSearchState::Plain& Ctx(TChessboard* position) { return position->m_pSearchContext->m_State.p; }

constexpr uint16_t kLateProbeMinPlies = 21;

bool IsOnDiagonalNotNext(Square queen, Square king) {
  const int df = std::abs(FileOf(queen) - FileOf(king)), dr = std::abs(RankOf(queen) - RankOf(king));
  return df == dr && df > 1;
}

// The stop test of the probe: a pause or stop (state 2 or more) for this context.
bool IsProbeInterrupted(TChessboard* position) { return IsSolveBreakOrStopFor(position); }

// Puts Heur back on every exit of the probe.
class THeurRestore {
 public:
  explicit THeurRestore(TChessboard* position) : m_pPosition(position), m_uHeur(position->Heur) {}
  ~THeurRestore() { m_pPosition->Heur = m_uHeur; }
  THeurRestore(const THeurRestore&) = delete;
  THeurRestore& operator=(const THeurRestore&) = delete;

 private:
  TChessboard* m_pPosition;
  uint32_t m_uHeur;
};

// Runs `search` on `record` with the probe-depth marker and the block-pawns
// heuristic set; false when the solve was interrupted meanwhile.
template <typename Search>
bool RunMarkedSearch(TChessboard* position, TChessboard* record, int16_t depth, Search search,
                     TSearchResult* result) {
  TSearchState::Plain& ctx = Ctx(position);
  ctx.m_shProbeDepthMarker = depth;
  record->Heur |= SH_USEBLOCKBLACKPAWNSLEVEL;
  const uint32_t oldParams = record->HeurParams;
  record->HeurParams = ComputeHeurParams(record);
  *result = search(record);
  record->HeurParams = oldParams;
  // The marker goes back on every exit: left set, it would keep every later
  // late probe of this context from starting.
  ctx.m_shProbeDepthMarker = -1;
  if (IsProbeInterrupted(position)) return false;
  record->Heur &= ~SH_USEBLOCKBLACKPAWNSLEVEL;
  return true;
}

// Null-move test at depth i: after White passes, does White still mate in i
// plies? -1 interrupted, else 1 or 0.
int NullMoveTest(TChessboard* position, uint16_t i) {
  TChessboard* passed = CopyToNextPly(position);
  MakeNullMove(passed);
  TChessboard* s = CopyToNextPly(passed);
  s->m_shLinePlies = static_cast<uint16_t>(s->m_shLinePlies + i - s->m_shPliesLeft);
  s->m_shPliesLeft = i;
  s->m_pParent = s->m_shLinePlies == i ? nullptr : passed;
  TSearchState::Plain& ctx = Ctx(position);
  ctx.m_shProbeDepthMarker = static_cast<int16_t>(i);
  s->Heur |= SH_USEBLOCKBLACKPAWNSLEVEL;
  const uint32_t oldParams = s->HeurParams;
  s->HeurParams = ComputeHeurParams(s);
  s->m_shPliesLeft = static_cast<uint16_t>(i + 1);
  TChessboard* t = CopyToNextPly(s);
  MakeNullMove(t);
  const TSearchResult result = SchedulerWorkerSearch(t);
  s->HeurParams = oldParams;
  ctx.m_shProbeDepthMarker = -1;
  if (IsProbeInterrupted(position)) return -1;
  s->Heur &= ~SH_USEBLOCKBLACKPAWNSLEVEL;
  return result == RESULT_MATE ? 1 : 0;
}

// Direct test: does White mate within i + 3 plies without passing? The copy
// is left in its ply-stack record. -1 interrupted, else 1 or 0.
int DirectMateTest(TChessboard* position, uint16_t i, TChessboard** copyOut) {
  TSearchContext* context = position->m_pSearchContext;
  const uint16_t spare = context->m_State.p.m_shSpareIndex;
  TChessboard* copy = (spare != kNoSpareIndex && spare >= position->m_shPliesLeft)
                          ? &context->m_pSpareRecords[spare]
                          : &context->m_pPlyStack[i + 4];
  *copy = *position;
  const uint16_t plies = static_cast<uint16_t>(i + 3);
  copy->m_shLinePlies = static_cast<uint16_t>(copy->m_shLinePlies + plies - position->m_shPliesLeft);
  copy->m_shPliesLeft = plies;
  copy->m_pParent = copy->m_shLinePlies == plies ? nullptr : position;
  *copyOut = copy;
  TSearchResult result = RESULT_NO_MATE;
  if (!RunMarkedSearch(position, copy, static_cast<int16_t>(plies), RunFindMate, &result)) return -1;
  return result == RESULT_MATE ? 1 : 0;
}

bool RunTriangleRootSearch(TChessboard* position, const TChessboard* directCopy, uint16_t i,
                           TChessMove* foundMove) {
  TSearchState::Plain& ctx = Ctx(position);
  TZugzwangTriangleRecord& record = ctx.m_ZugzwangRecord;
  record.m_nPlies = static_cast<uint8_t>(i + 1);
  record.m_bRootSearchRunning = 1;
  record.m_bPatternValid = 1;
  std::memcpy(record.m_aBoard, directCopy->m_aBoard, 64);
  position->Heur |= SH_ZUGZWANGTRIANGLES;
  position->m_shHeurFlags |= HF_ROOT_LIST_0200;
  position->HeurParams = ComputeHeurParams(position);
  const TSearchResult result = FindMateOnRootMove(position, 1);
  position->Heur &= ~SH_ZUGZWANGTRIANGLES;
  position->HeurParams = ComputeHeurParams(position);
  record.m_bRootSearchRunning = 0;
  // A root search cut short by a break or stop has proved nothing.
  if (result != RESULT_MATE || IsProbeInterrupted(position)) {
    record.m_bPatternValid = 0;
    return false;
  }
  if (foundMove != nullptr) *foundMove = ctx.m_FoundRootMove;
  return true;
}

void MarkSquare(TChessboard* position, Square square) {
  TSearchState::Plain& ctx = Ctx(position);
  position->m_shHeurFlags |= HF_ROOT_LIST_0200;
  ctx.m_cQueenProbeMark = static_cast<int8_t>(square);
  ctx.m_shQueenProbeMarkPlies = position->m_shPliesLeft;
}

bool PassesLateProbeGate(TChessboard* position) {
  if (position->m_pSearchContext == nullptr || position->m_bWhitePieceSquaresValid != 1) return false;
  if (position->m_nWhiteQueens == 0 || position->m_cPass == 2 || position->IsWhiteInCheck()) return false;
  if (position->m_shPliesLeft < kLateProbeMinPlies) return false;
  if (position->m_pParent != nullptr && position->m_LastMove.PromotionKind() != 0 &&
      !CanWhitePieceMoveToSquare(position, position->m_LastMove.To))
    return false;
  if (!IsLateQueenProbePattern(position)) return false;
  const TSearchState::Plain& ctx = Ctx(position);
  if (ctx.m_ZugzwangRecord.m_bRootSearchRunning != 0 || ctx.m_shProbeDepthMarker != -1) return false;
  return !CanBlackPawnCaptureWhitePiece(position) && !IsListedBlackFigureNextToFreeBlackPawn(position);
}

uint16_t LastNullMoveDepth(uint16_t plies) {
  const uint16_t third = static_cast<uint16_t>((plies / 3) | 1);
  if (third < 3) return 4;
  return std::min<uint16_t>(static_cast<uint16_t>(third + 1), 14);
}

}  // namespace

bool IsLateQueenProbePattern(const TChessboard* position) {
  const Square queen = position->m_cWhiteQueenSquare, king = position->BlackKingSquare();
  if (queen >= 64 || !IsOnDiagonalNotNext(queen, king)) return false;
  bool onlyRooks = true;
  Square lastRook = NO_SQUARE;
  ForEachSquareBetween(queen, king, [&](Square sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (code == BLACK_ROOK) lastRook = sq;
    else if (code != 0) onlyRooks = false;
  });
  return onlyRooks && lastRook != NO_SQUARE && Chebyshev(lastRook, king) == 1;
}

bool EnterLateSearchQueenProbe(TChessboard* position, TChessMove* foundMove) {
  if (!PassesLateProbeGate(position)) return false;
  THeurRestore heurRestore(position);
  position->Heur &= ~SH_REDUCTIONTOGLOBREGPOS;
  position->m_cBlackKingChecker = NO_CHECKER;
  const uint16_t plies = position->m_shPliesLeft;
  const uint16_t last = LastNullMoveDepth(plies);
  for (uint16_t i = 2; i <= last; i += 2) {
    const int nullMove = NullMoveTest(position, i);
    if (nullMove < 0) return false;
    if (nullMove == 0) continue;
    TChessboard* directCopy = nullptr;
    if (DirectMateTest(position, i, &directCopy) != 0) return false;
    TSearchState::Plain& ctx = Ctx(position);
    const Square queen = position->m_cWhiteQueenSquare;
    FindSquaresBeyondSquareFromBlackKing(position, queen, &ctx.m_ZugzwangRecord);
    const Square beyond = ctx.m_ZugzwangRecord.m_aSquares[3];
    if (beyond != NO_SQUARE) MarkSquare(position, beyond);
    if (ctx.m_ZugzwangRecord.m_aSquares[0] == NO_SQUARE) {
      if (beyond == NO_SQUARE) MarkSquare(position, queen);
      return false;
    }
    return RunTriangleRootSearch(position, directCopy, i, foundMove);
  }
  return false;
}

// ---- queen line back to a board ----

TQueenLineTree* AddSquarePairEntry(TQueenLineTree* tree, const TChessMove& move) {
  tree->push_back(TQueenLineEntry{move, {}});
  return &tree->back().m_vChildren;
}

void RemoveSquarePairEntry(TQueenLineTree* tree, const TChessMove& move) {
  for (auto it = tree->begin(); it != tree->end(); ++it) {
    if (it->m_Move.From == move.From && it->m_Move.To == move.To) {
      tree->erase(it);
      return;
    }
  }
}

namespace {

// A White man on the square cannot be won: not next to the Black king without
// White protection, and no Black man can legally go there.
bool IsWhiteManSafeOn(TChessboard* position, Square square) {
  if (Chebyshev(square, position->BlackKingSquare()) == 1 && !IsSquareAttackedByWhite(position, square)) return false;
  Square from = NO_SQUARE;
  return FindLegalBlackMoveToSquare(position, static_cast<int8_t>(FileOf(square)), static_cast<int8_t>(RankOf(square)),
                                    &from) == 0;
}

// Black's king step is answered by a mate in one (or two with 4 plies or more).
bool IsKingStepAnswered(TChessboard* next, int8_t plies) {
  if (RunIsMateInOne(next)) return true;
  if (plies < 4) return false;
  if (next->m_shPliesLeft <= 1) return false;
  if (next->m_shPliesLeft <= 3) return IsWhiteMateInTwo(next) != 0;
  TChessboard* copy = CopyToNextPly(next);
  copy->m_pParent = next->m_pParent;
  copy->m_shPliesLeft = 3;
  return IsWhiteMateInTwo(copy) != 0;
}

bool QueenLineBlackTurn(TChessboard* position, int8_t plies, TQueenLineTree* tree, const uint8_t* target,
                        bool singleReply) {
  if (plies == 0) return false;
  TMoveList steps;
  GenerateBlackKingMoves(position, position->m_cBlackKingFile, position->m_cBlackKingRank, steps);
  const int n = FilterLegalBlackMoves(position, steps);
  const bool childSingle = singleReply && n == 1;
  if (!childSingle && n == 0) return true;
  for (int k = 0; k < n; ++k) {
    TChessMove step = steps[k];
    const Square king = position->BlackKingSquare();
    if (king >= 56 && position->m_aBoard[king - 8] == WHITE_PAWN) continue;
    TChessboard* next = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(next, step, 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE) return false;
    if (CheckHeuristicCut(next, nullptr) != 0) return false;
    if (IsKingStepAnswered(next, plies)) continue;
    TQueenLineTree* children = AddSquarePairEntry(tree, step);
    const bool byKing = next->m_aBoard[step.To] == BLACK_KING;
    if (!FindQueenLineToBoardAllReplies(next, static_cast<int8_t>(plies - 1), children, target, byKing, childSingle)) {
      RemoveSquarePairEntry(tree, step);
      return false;
    }
  }
  return true;
}

bool TryQueenPass(TChessboard* position, int8_t plies, TQueenLineTree* tree, Square queen) {
  if (!IsWhiteManSafeOn(position, queen) || position->IsWhiteInCheck()) return false;
  TChessboard* passed = CopyToNextPly(position);
  MakeNullMove(passed);
  uint8_t ownBoard[64];
  std::memcpy(ownBoard, passed->m_aBoard, 64);
  const TChessMove pass{};
  TQueenLineTree* children = AddSquarePairEntry(tree, pass);
  if (FindQueenLineToBoard(passed, static_cast<int8_t>(plies - 1), children, ownBoard, true, false)) return true;
  RemoveSquarePairEntry(tree, pass);
  return false;
}

// The last ply: a check with one legal evasion that gives the target board.
bool DoesOnlyEvasionReachTarget(TChessboard* child, const uint8_t* target) {
  TMoveList evasions;
  GenerateBlackKingMovesAndCheckEvasions(child, evasions);
  if (FilterLegalBlackMoves(child, evasions) != 1) return false;
  TChessboard* next = CopyToNextPly(child);
  return MakeBlackMove(next, evasions[0], 0) != MOVE_REFUSED && std::memcmp(next->m_aBoard, target, 64) == 0;
}

bool TryQueenMove(TChessboard* position, int8_t plies, TQueenLineTree* tree, const uint8_t* target,
                  TChessMove move, bool singleReply) {
  const bool takesQueen = position->m_aBoard[move.To] == BLACK_QUEEN;
  TChessboard* child = CopyToNextPly(position);
  if (MakeWhiteMove(child, move) != MOVE_MADE) return false;
  if (takesQueen && IsWhiteManSafeOn(child, move.To)) return true;
  if (plies == 1 && child->IsBlackInCheck() && DoesOnlyEvasionReachTarget(child, target)) return true;
  TQueenLineTree* children = AddSquarePairEntry(tree, move);
  if (FindQueenLineToBoardAllReplies(child, static_cast<int8_t>(plies - 1), children, target, true, singleReply))
    return true;
  RemoveSquarePairEntry(tree, move);
  return false;
}

bool QueenLineWhiteTurn(TChessboard* position, int8_t plies, TQueenLineTree* tree, const uint8_t* target,
                        bool singleReply) {
  if (std::memcmp(position->m_aBoard, target, 64) == 0) return true;
  Square queen = NO_SQUARE;
  for (Square sq = 0; sq < 64 && queen == NO_SQUARE; ++sq)
    if (position->m_aBoard[sq] == WHITE_QUEEN) queen = sq;
  if (queen == NO_SQUARE) return false;
  if (singleReply && TryQueenPass(position, plies, tree, queen)) return true;
  TMoveList moves;
  GenerateWhiteFigureMoves(position, queen, moves);
  int count = moves.Size();
  if (plies >= 11) {
    uint8_t decided = 0, marked = 0;
    count = ApplySpecialHeuristicsToWhiteMoves(position, static_cast<uint8_t>(count), moves.m_aMoves, &decided,
                                               &marked, 0, nullptr);
    if (decided != 0) return true;
  }
  for (int k = 0; k < count; ++k)
    if (TryQueenMove(position, plies, tree, target, moves[k], singleReply)) return true;
  return false;
}

}  // namespace

bool FindQueenLineToBoard(TChessboard* position, int8_t plies, TQueenLineTree* tree, const uint8_t* target,
                          bool /*lastMoveByKing*/, bool singleReply) {
  if (plies < 0) return false;
  if ((plies & 1) == 0) return QueenLineBlackTurn(position, plies, tree, target, singleReply);
  return QueenLineWhiteTurn(position, plies, tree, target, singleReply);
}
