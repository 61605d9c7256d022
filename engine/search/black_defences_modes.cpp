#include "engine/search/black_defences_modes.h"

#include <algorithm>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/short_search_reply_filters_standin.h"
#include "engine/position/black_reply_batches.h"
#include "engine/position/evasions.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/position/replies.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/best_defence.h"
#include "engine/search/moves_log.h"
#include "engine/search/quicker_mate.h"
#include "engine/search/relaxation_search.h"
#include "engine/search/search_lookups.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_position_standin.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"

namespace {

constexpr TSearchResult kGoOn = RESULT_NO_ENTRY;  // a step leaves the reply to the next step

// Working state of one body.
struct TBody {
  TChessboard* position;
  uint16_t plies;
  bool lazy = false;    // one Black man per batch (p < 4)
  int cursor = 0;       // next square of the lazy walk; 65 once the evasions were given
  bool anyLegal = false;
  uint16_t& V(int i) { return NodeContext(position).m_aPlyValue[i]; }
};

// The next lazy batch: the moves of the next Black man that has any, with the
// pass when allowed, or the evasions at once; false when generation is over.
bool NextLazyBatch(TBody& body, TMoveList& list) {
  if (!NextBlackReplyBatch(body.position, body.cursor, list)) return false;
  AppendBlackPassWhenAllowed(body.position, list);
  return true;
}

bool IsQueenKeySquareCase(TBody& body, Square queen) {
  TChessboard* position = body.position;
  const Square bk = position->BlackKingSquare();
  if (body.plies + 1 != position->m_shLinePlies || position->IsBlackInCheck()) return false;
  if ((position->Heur & SH_USEBLOCKBLACKPAWNSLEVEL) != 0 || NodeContext(position).m_cKeySquare >= 0) return false;
  if (queen >= 64 || position->m_aBoard[queen] != WHITE_QUEEN) return false;
  if (Chebyshev(position->WhiteKingSquare(), bk) != 2 || Chebyshev(queen, bk) != 3) return false;
  const int df = FileOf(queen) - FileOf(bk), dr = RankOf(queen) - RankOf(bk);
  if (df != dr && df != -dr) return false;
  if (position->WhitePieceCount() != 1 || position->m_nBlackRooks != 1 || position->BlackPieceCount() != 1)
    return false;
  const int sf = df > 0 ? 1 : -1, sr = dr > 0 ? 1 : -1;
  const Square first = MakeSquare(FileOf(bk) + sf, RankOf(bk) + sr);
  const Square second = MakeSquare(FileOf(bk) + 2 * sf, RankOf(bk) + 2 * sr);
  if (position->m_aBoard[first] != BLACK_ROOK || position->m_aBoard[second] != 0) return false;
  Square taker = NO_SQUARE;
  return FindLegalBlackMoveToSquare(position, static_cast<int8_t>(FileOf(queen)), static_cast<int8_t>(RankOf(queen)),
                                    &taker) == 0;
}

// Queen against rook right after White's first move: when White mates with
// the queen after a Black pass, its square becomes the queen key square.
void ProbeQueenKeySquare(TBody& body) {
  TChessboard* position = body.position;
  const Square queen = position->m_LastMove.To;
  if (!IsQueenKeySquareCase(body, queen)) return;
  const Square bk = position->BlackKingSquare();
  TChessboard* copy = CopyToNextPly(position);
  copy->m_shPliesLeft = static_cast<uint16_t>(position->m_shPliesLeft - 1);
  copy->m_LastMove = TChessMove{bk, bk, 0, 0};
  body.V(copy->m_shPliesLeft) = 0;
  copy->m_cWhiteKingChecker = position->m_cWhiteKingChecker;
  if (FindMateHelperForRelaxation(copy, queen, 0)) NodeContext(position).m_cKeySquare = static_cast<int8_t>(queen);
}

// The result of a negative filter value.
template <bool kLog>
TSearchResult NegativeFilterResult(TBody& body, int16_t v) {
  TSearchResult result = RESULT_DOUBTFUL;
  if (v == -2) {
    result = RESULT_NO_MATE;
  } else if (v <= -3) {
    if (body.V(body.plies - 1) > body.plies) {
      body.V(body.plies) = body.V(body.plies - 1);
      return static_cast<TSearchResult>(static_cast<uint8_t>(v));
    }
  }
  if constexpr (kLog) LogMoveResult(body.position, result);
  return result;
}

// All replies at once (p >= 4), legal ones only, then the filter.
template <bool kLog>
TSearchResult AllReplies(TBody& body, TMoveList& list) {
  TChessboard* position = body.position;
  BuildBlackReplies(position, &list);
  FilterLegalBlackMoves(position, list);
  const int16_t n = FilterBlackRepliesLevel2(position, list.Size(), list.m_aMoves);
  if (n < 0) return NegativeFilterResult<kLog>(body, n);
  list.m_nCount = static_cast<uint16_t>(std::min<int>(n, list.Size()));
  ProbeQueenKeySquare(body);
  AppendBlackPassWhenAllowed(position, list);
  return kGoOn;
}

void FindSingleBishops(const TChessboard* child, Square* white, Square* black) {
  *white = child->m_aWhiteBishopSquares[0];
  *black = NO_SQUARE;
  for (int s = 0; s < 64; ++s)
    if (child->m_aBoard[s] == BLACK_BISHOP) *black = static_cast<Square>(s);
}

bool IsOneColourMaterial(const TChessboard* child) {
  return child->m_nWhiteQueens == 0 && child->m_nWhiteRooks == 0 && child->m_nBlackQueens == 0 &&
         child->m_nBlackRooks == 0 && child->m_nBlackKnights == 0 && child->m_nWhiteBishops == 1 &&
         child->m_nBlackBishops == 1 && !child->IsWhiteInCheck();
}

bool IsBishopOnDLFUSquare(const TChessboard* child, Square bishop) {
  if ((child->Heur & SH_DONTLETFIGUREUNBLOCK) == 0) return false;
  return std::find(std::begin(child->m_aDLFUSquares), std::end(child->m_aDLFUSquares), bishop) !=
         std::end(child->m_aDLFUSquares);
}

bool IsBlackBishopFreeEnough(TChessboard* child, Square bishop) {
  if (child->m_nBlackPawns == 0) return true;
  TMoveList moves;
  GenerateBlackFigureMoves(child, bishop, moves);
  return moves.Size() >= 5;
}

bool AreWhiteKnightsOnColour(const TChessboard* child, int colour) {
  for (int k = 0; k < std::min<int>(child->m_nWhiteKnights, 2); ++k)
    if (SquareColour(child->m_aWhiteKnightSquares[k]) != colour) return false;
  return true;
}

// One-colour play after a reply of pass 1: the Black bishop that cannot meet
// White's men leaves the board; its moves become the pass.
void TryOneColourPlay(TChessboard* child) {
  if ((child->Heur & SH_ONECOLORPLAYPOSSIBLE) == 0 || !child->m_bWhitePieceSquaresValid) return;
  if (child->OneColourMode() != 0 || child->m_shPliesLeft <= 12 || !IsOneColourMaterial(child)) return;
  Square wb = NO_SQUARE, bb = NO_SQUARE;
  FindSingleBishops(child, &wb, &bb);
  if (wb >= 64 || bb >= 64) return;
  const int c = SquareColour(wb);
  if (SquareColour(bb) == c || IsBishopOnDLFUSquare(child, bb) || !IsBlackBishopFreeEnough(child, bb)) return;
  if (!IsAttackedSquareNextToBlackKingOfOtherColor(child, bb) || SquareColour(child->WhiteKingSquare()) != c) return;
  if (!AreWhiteKnightApproachSquaresCovered(child) || !ArePawnsBlockedOnOtherColor(child, c)) return;
  if (!AreWhiteKnightsOnColour(child, c)) return;
  if (child->m_nWhiteKnights != 0 && !AreWhiteKnightsCloseToBlackKing(child)) return;
  child->m_cLineState = static_cast<uint8_t>((child->m_cLineState & ~LS_ONE_COLOUR_MASK) | ((c ^ 1) + 1));
  child->HeurParams = ComputeHeurParams(child);
  child->TakeOutFigure(bb);
}

void ApplyReplyHeuristics(TBody& body, TChessboard* child) {
  TChessboard* position = body.position;
  if ((position->Heur & SH_ZUGZWANGTRIANGLES) != 0 && !MatchesZugzwangTrianglePattern(child)) {
    child->Heur &= ~SH_ZUGZWANGTRIANGLES;
    child->HeurParams = ComputeHeurParams(child);
  }
  if (position->m_cPass == 1) TryOneColourPlay(child);
}

// Step h.1: the temporary register for the child. kGoOn: go on to the
// quicker-mate probe; 1 the reply is refuted; else the body's result.
template <int kMode, bool kLog>
TSearchResult AskRegister(TBody& body, TChessboard* child) {
  if (child->m_shLinePlies <= 9) return kGoOn;
  const uint8_t r = LookUpTemporaryRegister(child, child->m_shPliesLeft, child->m_shPliesLeft);
  if (r == RESULT_NO_ENTRY || (r == RESULT_DOUBTFUL && body.position->m_cPass >= 2)) return kGoOn;
  if (r == RESULT_NO_MATE || r == RESULT_DOUBTFUL) {
    if constexpr (kLog) {
      NodeContext(child).m_iDoubtfulReason = r == RESULT_DOUBTFUL ? -1 : 0;
      LogMoveResult(child, r);
    }
    return r;
  }
  if (r != RESULT_MATE && r != 2) return kGoOn;
  TProblem* problem = child->m_pProblem;
  // In a Black-defence search a known mate counts only with the nodes its
  // search once took (the move timings compare node counts).
  const bool accepted = problem->m_bDefenceSearch == 0 || IsQuickerMateProbeRunning(child) ||
                        GetNodeCountOfCachedPosition(problem, child, child->Heur, child->HeurParams) != 0;
  if (!accepted) return kGoOn;
  if constexpr (kLog) LogMoveNote(child, "Mate found (pos.in temp.reg.)");
  return RESULT_MATE;
}

// Step h.2: the quicker-mate probe unless precalculated data covers the child.
template <bool kLog>
bool IsRefutedByQuickerMate(TChessboard* child) {
  if ((child->Heur & SH_ZUGZWANGTRIANGLES) != 0) return false;
  if ((child->m_shHeurFlags & HF_GLOBAL_REGISTER) != 0 && HasNoCastlingOrEnPassantRights(child)) {
    TGlobalRegisterSet* registry = GlobalRegisterSet();
    if (TGlobalRegister* reg = GetGlobalRegisterForSearch(registry, child)) {
      ReleaseGlobalRegister(registry, reg);
      return false;
    }
  }
  if (!LookForQuickerMateByProblemDepth(child)) return false;
  if constexpr (kLog)
    if (NodeContext(child).m_bMateWithAdditionalMoves != 0)
      LogMoveNote(child, "QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
  return true;
}

template <bool kLog>
TSearchResult SearchWhite(TChessboard* child) {
  return kLog ? FindMateMode2WithMovesLog(child, 0) : FindMateMode2(child, 0);
}

// Step i: the search, first with SH_DONTLETFIGUREUNBLOCK deep in long lines.
template <bool kLog>
TSearchResult SearchReply(TBody& body, TChessboard* child) {
  TChessboard* position = body.position;
  const bool dlfuFirst = body.plies >= 17 && position->m_shLinePlies - body.plies <= 6 &&
                         NodeContext(child).m_bDLFUFirstTry != 0 && AreDLFUFiguresStillBlocked(child);
  if (!dlfuFirst) return SearchWhite<kLog>(child);
  const uint32_t heur = child->Heur, params = child->HeurParams;
  child->Heur |= SH_DONTLETFIGUREUNBLOCK;
  child->HeurParams = ComputeHeurParams(child);
  TSearchResult r = SearchWhite<kLog>(child);
  child->Heur = heur;
  child->HeurParams = params;
  if (r != RESULT_MATE) r = SearchWhite<kLog>(child);
  child->Heur = heur;
  child->HeurParams = params;
  return r;
}

// Step j for a result other than a mate: the body's result.
template <int kMode, bool kLog>
TSearchResult DefenceResult(TBody& body, TChessboard* child, TSearchResult r) {
  if (r == RESULT_NO_MATE) {
    if constexpr (kLog) LogMoveResult(child, RESULT_NO_MATE);
    return RESULT_NO_MATE;
  }
  if constexpr (kMode == 1) {
    if constexpr (kLog) LogMoveResult(child, r);
    return r;
  }
  if (r == RESULT_DOUBTFUL || r == RESULT_NO_ENTRY) {
    if constexpr (kLog) LogMoveResult(child, r);
    return r;
  }
  if (body.V(body.plies - 1) > body.plies) {
    body.V(body.plies) = body.V(body.plies - 1);
    return r;
  }
  return body.position->m_cPass == 1 ? RESULT_DOUBTFUL : RESULT_NO_MATE;
}

// Drops the other promotions of a pawn whose promoted man the mate captured.
void DropSiblingPromotions(TChessboard* position, TMoveList& list, int j) {
  auto& ctx = NodeContext(position);
  const TChessMove reply = list[j];
  if (reply.PromotionKind() == 0 || ctx.m_bPromotionRefuted == 0) return;
  ctx.m_bPromotionRefuted = 0;
  int kept = j + 1;
  for (int k = j + 1; k < list.Size(); ++k)
    if (!(list[k].From == reply.From && list[k].To == reply.To)) list[kept++] = list[k];
  list.m_nCount = static_cast<uint16_t>(kept);
}

// Steps c to j for one reply: kGoOn when it is refuted, else the body's result.
template <int kMode, bool kLog>
TSearchResult PlayReply(TBody& body, TMoveList& list, int j) {
  TChessboard* position = body.position;
  const uint16_t p = body.plies;
  TChessMove reply = list[j];
  TChessboard* child = CopyToNextPly(position);
  const uint8_t made = MakeBlackMove(child, reply, p > 3 ? 1 : 0);
  if (made == MOVE_REFUSED) return kGoOn;
  if constexpr (kLog) LogMove(child, reply, made == MOVE_MADE);
  body.anyLegal = true;
  auto& ctx = NodeContext(position);
  ctx.m_aMoveIndexA[p] = ctx.m_aMoveIndexB[p] = static_cast<uint8_t>(j);
  if (made == MOVE_REFUTES_LINE) return RESULT_NO_MATE;
  ApplyReplyHeuristics(body, child);
  if (p > 2) {
    const TSearchResult known = AskRegister<kMode, kLog>(body, child);
    if (known == RESULT_MATE) return kGoOn;
    if (known != kGoOn) return known;
    if (IsRefutedByQuickerMate<kLog>(child)) return kGoOn;
  }
  const TSearchResult r = SearchReply<kLog>(body, child);
  if (r == RESULT_MATE) return kGoOn;
  return DefenceResult<kMode, kLog>(body, child, r);
}

enum class TLoop : uint8_t { Exhausted, Return };

template <int kMode, bool kLog>
TLoop RunBatch(TBody& body, TMoveList& list, TSearchResult* result) {
  TChessboard* position = body.position;
  auto& ctx = NodeContext(position);
  const uint16_t p = body.plies;
  ctx.m_aMoveCount[p] = static_cast<uint8_t>(std::min(list.Size(), 255));
  ctx.m_aMoveList[p] = &list;
  for (int j = 0; j <= list.Size(); ++j) {
    if (!PollBeforeReply(position, list, j, false)) {
      *result = RESULT_NO_MATE;
      return TLoop::Return;
    }
    if (j == list.Size()) break;
    const TSearchResult r = PlayReply<kMode, kLog>(body, list, j);
    if (r != kGoOn) {
      *result = r;
      return TLoop::Return;
    }
    DropSiblingPromotions(position, list, j);
  }
  return TLoop::Exhausted;
}

// Waits while the context's scheduler holds this body. False when the body gives up.
bool WaitWhileHeld(TChessboard* position) {
  for (uint8_t hold = ContextHold(position); hold != 0; hold = ContextHold(position)) {
    if (hold >= 2 || IsSolveStoppedFor(position)) return false;
    platform::SleepMs(10);
  }
  return true;
}

template <int kMode, bool kLog>
TSearchResult RunBody(TChessboard* position) {
  if (!WaitWhileHeld(position)) return RESULT_NO_MATE;
  const uint16_t p = position->m_shPliesLeft;
  if (p == 0) return position->IsBlackInCheck() && HasBlackLegalMove(position) == 0 ? RESULT_MATE : RESULT_NO_MATE;
  TBody body{position, p};
  TMoveList list;
  auto& ctx = NodeContext(position);
  TMoveList* const registered = ctx.m_aMoveList[p];
  if (p < 4) {
    body.lazy = true;
    if (!NextLazyBatch(body, list)) list.Clear();
  } else {
    const TSearchResult decision = AllReplies<kLog>(body, list);
    if (decision != kGoOn) return decision;
  }
  for (;;) {
    TSearchResult result = RESULT_NO_MATE;
    const TLoop loop = RunBatch<kMode, kLog>(body, list, &result);
    if (loop == TLoop::Return) {
      ctx.m_aMoveList[p] = registered;
      return result;
    }
    if (!body.lazy || !NextLazyBatch(body, list)) break;
  }
  ctx.m_aMoveList[p] = registered;
  if (!body.anyLegal) return position->IsBlackInCheck() ? RESULT_MATE : RESULT_NO_MATE;
  return RESULT_MATE;
}

}  // namespace

TSearchResult SearchBlackDefencesMode1(TChessboard* position) { return RunBody<1, false>(position); }
TSearchResult SearchBlackDefencesMode1WithMovesLog(TChessboard* position) { return RunBody<1, true>(position); }
TSearchResult SearchBlackDefencesMode2(TChessboard* position) { return RunBody<2, false>(position); }
TSearchResult SearchBlackDefencesMode2WithMovesLog(TChessboard* position) { return RunBody<2, true>(position); }
