#include "engine/search/black_defences.h"

#include <algorithm>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/template_reply_filters_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/black_reply_batches.h"
#include "engine/position/evasions.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/position/replies.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/find_mate.h"
#include "engine/search/moves_log.h"
#include "engine/search/reply_level_probe.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_position_standin.h"
#include "engine/search/solve_state.h"
#include "engine/search/uncapturable_check.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"

namespace {

int DepthBelowRoot(const TChessboard* position) { return position->m_shLinePlies - position->m_shPliesLeft; }

bool IsEdgeSquare(Square s) { return FileOf(s) == 0 || FileOf(s) == 7 || RankOf(s) == 0 || RankOf(s) == 7; }
bool IsInnerSquare(Square s) { return s >= 9 && s <= 54 && FileOf(s) >= 1 && FileOf(s) <= 6; }

// Working state of one Black node.
struct TBlackNode {
  TChessboard* position;
  uint16_t plies;
  bool batches = false;
  int cursor = 0;
  bool passGiven = false;
  bool anyLegal = false;
  uint16_t& V(int i) { return NodeContext(position).m_aPlyValue[i]; }
};

// The next batch of replies (p < 4): one Black man at a time, the evasions at
// once, and last the pass when the one-colour mode allows it.
bool NextReplyBatch(TBlackNode& node, TMoveList& list) {
  TChessboard* position = node.position;
  if (NextBlackReplyBatch(position, node.cursor, list)) return true;
  if (position->IsBlackInCheck() || node.passGiven) return false;
  node.passGiven = true;
  AppendBlackPassWhenAllowed(position, list);
  return !list.Empty();
}

// Queen against rook right after the line's first move: records the queen's square.
void NoteQueenAgainstRook(TBlackNode& node) {
  TChessboard* position = node.position;
  auto& ctx = NodeContext(position);
  const Square bk = position->BlackKingSquare();
  const Square queen = position->m_LastMove.To;
  if (node.plies + 1 != position->m_shLinePlies || position->IsBlackInCheck() || ctx.m_cKeySquare >= 0 ||
      (position->Heur & SH_USEBLOCKBLACKPAWNSLEVEL) || queen >= 64 || position->m_aBoard[queen] != WHITE_QUEEN)
    return;
  if (Chebyshev(position->WhiteKingSquare(), bk) != 2 || Chebyshev(queen, bk) != 3) return;
  const int df = FileOf(queen) - FileOf(bk), dr = RankOf(queen) - RankOf(bk);
  if (df != dr && df != -dr) return;
  if (position->WhitePieceCount() != 1 || position->m_nBlackRooks != 1 || position->BlackPieceCount() != 1) return;
  const int sf = df > 0 ? 1 : -1, sr = dr > 0 ? 1 : -1;
  const Square first = MakeSquare(FileOf(bk) + sf, RankOf(bk) + sr);
  const Square second = MakeSquare(FileOf(bk) + 2 * sf, RankOf(bk) + 2 * sr);
  if (position->m_aBoard[first] != BLACK_ROOK || position->m_aBoard[second] != 0) return;
  Square taker = NO_SQUARE;
  if (FindLegalBlackMoveToSquare(position, static_cast<int8_t>(FileOf(queen)), static_cast<int8_t>(RankOf(queen)), &taker))
    return;
  if (Chebyshev(bk, queen) == 1 && !IsSquareAttackedByWhite(position, queen)) return;
  TChessboard* copy = CopyToNextPly(position);
  copy->m_shPliesLeft = static_cast<uint16_t>(position->m_shPliesLeft - 1);
  copy->m_LastMove = TChessMove{bk, bk, 0, 0};
  ctx.m_aPlyValue[copy->m_shPliesLeft] = 0;
  copy->m_cWhiteKingChecker = position->m_cWhiteKingChecker;
  if (HasUncapturableCheckByFigure(copy, queen, 0)) ctx.m_cKeySquare = static_cast<int8_t>(queen);
}

// All replies, filtered (p >= 4). Returns a node decision or 254 to go on.
template <bool kLog>
TSearchResult AllReplies(TBlackNode& node, TMoveList& list) {
  TChessboard* position = node.position;
  BuildBlackReplies(position, &list);
  // The replies are made trusted below: only legal ones go to the filter.
  FilterLegalBlackMoves(position, list);
  const int16_t n = kLog ? FilterBlackRepliesVerifyLogged(position, list.Size(), list.m_aMoves)
                         : FilterBlackRepliesVerify(position, list.Size(), list.m_aMoves);
  if (n >= 0) {
    list.m_nCount = static_cast<uint16_t>(std::min<int>(n, list.Size()));
    NoteQueenAgainstRook(node);
    return RESULT_NO_ENTRY;
  }
  if (n == -1 || n == -2) {
    const TSearchResult r = n == -1 ? RESULT_DOUBTFUL : RESULT_NO_MATE;
    if constexpr (kLog) LogMoveResult(position, r);
    return r;
  }
  if (node.plies < node.V(node.plies - 1)) {
    node.V(node.plies) = node.V(node.plies - 1);
    return static_cast<TSearchResult>(static_cast<uint8_t>(n));
  }
  return RESULT_DOUBTFUL;
}

// One-colour play becomes possible after Black's reply: takes the Black bishop off.
void TryOneColourPlay(TChessboard* reply) {
  if (!(reply->Heur & SH_ONECOLORPLAYPOSSIBLE) || !reply->m_bWhitePieceSquaresValid || reply->OneColourMode() != 0)
    return;
  const bool fromCurrent = reply->m_pProblem && reply->m_pProblem->m_bSolvingFromCurrentPosition.load();
  if ((reply->IsLineRoot() && !fromCurrent) || reply->m_shPliesLeft <= 12 || reply->IsWhiteInCheck()) return;
  if (reply->m_nBlackKnights || reply->m_nBlackRooks || reply->m_nBlackQueens || reply->m_nBlackBishops != 1) return;
  if (reply->m_nWhiteRooks || reply->m_nWhiteQueens || reply->m_nWhiteBishops != 1) return;
  const Square wb = reply->m_aWhiteBishopSquares[0];
  Square bb = NO_SQUARE;
  for (int s = 0; s < 64; ++s)
    if (reply->m_aBoard[s] == BLACK_BISHOP) bb = static_cast<Square>(s);
  if (wb >= 64 || bb >= 64) return;
  const int c = SquareColour(wb);
  if (SquareColour(bb) == c || SquareColour(reply->WhiteKingSquare()) != c) return;
  if (reply->Heur & SH_DONTLETFIGUREUNBLOCK)
    for (Square s : reply->m_aDLFUSquares)
      if (s == bb) return;
  if (reply->m_nBlackPawns != 0) {
    TMoveList bishopMoves;
    GenerateBlackFigureMoves(reply, bb, bishopMoves);
    if (bishopMoves.Size() <= 4) return;
  }
  if (!IsAttackedSquareNextToBlackKingOfOtherColor(reply, bb) || !AreWhiteKnightApproachSquaresCovered(reply) ||
      !ArePawnsBlockedOnOtherColor(reply, c))
    return;
  if (reply->m_nWhiteKnights != 0 && !AreWhiteKnightsCloseToBlackKing(reply)) return;
  reply->m_cLineState = static_cast<uint8_t>((reply->m_cLineState & ~LS_ONE_COLOUR_MASK) | (c ? 1 : 2));
  reply->TakeOutFigure(bb);
  reply->HeurParams = ComputeHeurParams(reply);
}

enum class TReply : uint8_t { Mated, Return };

// The temporary register for the position after a reply: 254 go on, 1 mated, else a node result.
template <bool kLog>
uint8_t AskRegisterForReply(TBlackNode& node, TChessboard* reply) {
  auto& ctx = NodeContext(reply);
  const bool probe = ctx.m_nQuickerMateLevel != 0;
  if (reply->m_shLinePlies < 10 || !(reply->m_shPliesLeft >= 3 || (probe && ctx.m_shAdditionalMoves >= 1)))
    return RESULT_NO_ENTRY;
  const uint8_t r = LookUpTemporaryRegister(reply, reply->m_shPliesLeft, reply->m_shPliesLeft);
  const bool accepted = r == 0 || r == 1 || (r == RESULT_DOUBTFUL && node.position->m_cPass == 1);
  if (!accepted) return RESULT_NO_ENTRY;
  if (r != RESULT_MATE) {
    if constexpr (kLog) {
      ctx.m_iDoubtfulReason = r != 0 ? -1 : 0;
      LogMoveResult(reply, r);
    }
    return r;
  }
  TProblem* problem = reply->m_pProblem;
  if (problem->m_bBestDefenceAnalysis.load() != 0 && !probe &&
      !AddCachedNodeCount(problem, reply->m_shPliesLeft, reply, reply->Heur, reply->HeurParams))
    return RESULT_NO_ENTRY;
  if constexpr (kLog) LogMoveNote(reply, "Mate found (pos.in temp.reg.)");
  return RESULT_MATE;
}

// The reply-level probe unless precalculated data covers the reply.
template <bool kLog>
bool IsReplyMatedOnReplyLevel(TChessboard* reply) {
  if (reply->Heur & SH_ZUGZWANGTRIANGLES) return false;
  if ((reply->m_shHeurFlags & HF_GLOBAL_REGISTER) && HasNoCastlingOrEnPassantRights(reply)) {
    TGlobalRegisterSet* registry = GlobalRegisterSet();
    if (TGlobalRegister* reg = GetGlobalRegisterForSearch(registry, reply)) {
      MarkSubregisterUsed(registry, reg, 0);
      ReleaseGlobalRegister(registry, reg);
      return false;
    }
  }
  if (!FindMateOnReplyLevel(reply)) return false;
  if constexpr (kLog)
    if (NodeContext(reply).m_bMateWithAdditionalMoves)
      LogMoveNote(reply, "QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
  return true;
}

template <bool kLog>
TSearchResult SearchReply(TBlackNode& node, TChessboard* reply) {
  auto& ctx = NodeContext(reply);
  const bool dlfuFirst = node.plies > 16 && DepthBelowRoot(node.position) <= 6 && ctx.m_bDLFUFirstTry &&
                         AreDLFUFiguresStillBlocked(reply);
  if (!dlfuFirst) return kLog ? FindMateWithMovesLog(reply) : FindMate(reply);
  const uint32_t heur = reply->Heur, params = reply->HeurParams;
  reply->Heur |= SH_DONTLETFIGUREUNBLOCK;
  reply->HeurParams = ComputeHeurParams(reply);
  TSearchResult r = kLog ? FindMateWithMovesLog(reply) : FindMate(reply);
  reply->Heur = heur;
  reply->HeurParams = params;
  if (r == RESULT_NO_MATE || r >= 128) r = kLog ? FindMateWithMovesLog(reply) : FindMate(reply);
  reply->Heur = heur;
  reply->HeurParams = params;
  return r;
}

// Drops the other promotions of a pawn whose promoted man was taken by the mate.
void DropSiblingPromotions(TChessboard* position, TMoveList& list, int j) {
  auto& ctx = NodeContext(position);
  const TChessMove reply = list[j];
  if (reply.PromotionKind() == 0 || !ctx.m_bPromotionRefuted) return;
  ctx.m_bPromotionRefuted = 0;
  int kept = j + 1;
  for (int k = j + 1; k < list.Size(); ++k)
    if (!(list[k].From == reply.From && list[k].To == reply.To)) list[kept++] = list[k];
  list.m_nCount = static_cast<uint16_t>(kept);
}

enum class TLoop : uint8_t { Exhausted, Return };

// Pause answer of a Black node: a pause aimed above it ends it with 0.
template <bool kLog>
TLoop RunReplyLoop(TBlackNode& node, TMoveList& list, TSearchResult* result) {
  TChessboard* position = node.position;
  auto& ctx = NodeContext(position);
  const uint16_t p = node.plies;
  ctx.m_aMoveCount[p] = static_cast<uint8_t>(std::min(list.Size(), 255));
  ctx.m_aMoveList[p] = &list;
  for (int j = 0; j <= list.Size(); ++j) {
    if (!PollBeforeReply(position, list, j, true)) {
      *result = RESULT_NO_MATE;
      return TLoop::Return;
    }
    if (j == list.Size()) break;
    TChessMove reply = list[j];
    TChessboard* child = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(child, reply, p > 3 ? 1 : 0);
    if (made == MOVE_REFUSED) continue;
    if constexpr (kLog) LogMove(child, reply, made == MOVE_MADE);
    if (made == MOVE_REFUTES_LINE) {
      *result = RESULT_NO_MATE;
      return TLoop::Return;
    }
    node.anyLegal = true;
    ctx.m_aMoveIndexB[p] = ctx.m_aMoveIndexA[p] = static_cast<uint8_t>(j);
    if ((position->Heur & SH_ZUGZWANGTRIANGLES) && !MatchesZugzwangTrianglePattern(child)) {
      child->Heur &= ~SH_ZUGZWANGTRIANGLES;
      child->HeurParams = ComputeHeurParams(child);
    }
    if (position->m_cPass == 1) TryOneColourPlay(child);
    bool mated = false;
    if (p >= 3) {
      const uint8_t r = AskRegisterForReply<kLog>(node, child);
      if (r == RESULT_MATE) {
        mated = true;
      } else if (r != RESULT_NO_ENTRY) {
        *result = r;
        return TLoop::Return;
      }
      if (!mated) mated = IsReplyMatedOnReplyLevel<kLog>(child);
    }
    if (!mated) {
      const TSearchResult r = SearchReply<kLog>(node, child);
      if (r == RESULT_NO_MATE || r == RESULT_DOUBTFUL || r == RESULT_NO_ENTRY) {
        if constexpr (kLog) LogMoveResult(child, r);
        *result = r;
        return TLoop::Return;
      }
      if (r >= 128) {
        if (node.V(p - 1) <= p) {
          *result = position->m_cPass == 1 ? RESULT_DOUBTFUL : RESULT_NO_MATE;
        } else {
          node.V(p) = node.V(p - 1);
          *result = r;
        }
        return TLoop::Return;
      }
    }
    DropSiblingPromotions(position, list, j);
  }
  return TLoop::Exhausted;
}

}  // namespace

template <bool kLog>
TSearchResult SearchBlackDefencesNode(TChessboard* position) {
  for (uint8_t hold = ContextHold(position); hold != 0; hold = ContextHold(position)) {
    if (hold >= 2 || IsSolveStoppedFor(position)) return RESULT_NO_MATE;
    platform::SleepMs(10);
  }
  const uint16_t p = position->m_shPliesLeft;
  if (p == 0) return position->IsBlackInCheck() && HasBlackLegalMove(position) == 0 ? RESULT_MATE : RESULT_NO_MATE;
  TBlackNode node{position, p};
  TMoveList list;
  if (p < 4) {
    node.batches = true;
    if (!NextReplyBatch(node, list)) list.Clear();
  } else {
    const TSearchResult decision = AllReplies<kLog>(node, list);
    if (decision != RESULT_NO_ENTRY) return decision;
  }
  for (;;) {
    TSearchResult result = RESULT_NO_MATE;
    if (RunReplyLoop<kLog>(node, list, &result) == TLoop::Return) return result;
    if (!node.batches || !NextReplyBatch(node, list)) break;
  }
  if (!node.anyLegal) return position->IsBlackInCheck() ? RESULT_MATE : RESULT_NO_MATE;
  return RESULT_MATE;
}

template TSearchResult SearchBlackDefencesNode<false>(TChessboard* position);
template TSearchResult SearchBlackDefencesNode<true>(TChessboard* position);

TSearchResult SearchBlackDefences(TChessboard* position) { return SearchBlackDefencesNode<false>(position); }
TSearchResult SearchBlackDefencesWithMovesLog(TChessboard* position) { return SearchBlackDefencesNode<true>(position); }

namespace {

template <bool kLog>
TSearchResult RetryOnEdge(TChessboard* position) {
  auto& ctx = NodeContext(position);
  const uint32_t heur = position->Heur, params = position->HeurParams;
  const uint8_t strict = ctx.m_bStrictEdge;
  ++ctx.m_nStrictEdgeRetries;
  position->Heur |= SH_KEEPKINGONTHEEDGE;
  ctx.m_bStrictEdge = 1;
  position->HeurParams = ComputeHeurParams(position);
  TSearchResult r = SearchBlackDefencesNode<kLog>(position);
  --ctx.m_nStrictEdgeRetries;
  position->Heur = heur;
  position->HeurParams = params;
  ctx.m_bStrictEdge = strict;
  if (r >= 1 && r <= 127) return r;
  return SearchBlackDefencesNode<kLog>(position);
}

}  // namespace

TSearchResult RetryBlackDefencesOnEdge(TChessboard* position) { return RetryOnEdge<false>(position); }
TSearchResult RetryBlackDefencesOnEdgeWithMovesLog(TChessboard* position) { return RetryOnEdge<true>(position); }

bool IsLastMovesPatternForPreSearch(TChessboard* position) {
  const TChessboard* parent = position->m_pParent;
  if (!NodeContext(position).m_bEdgeProbePatterns || parent == nullptr || parent->m_pParent == nullptr) return false;
  const TChessMove black = parent->m_LastMove;
  if (black.From >= 64 || (parent->m_aBoard[black.To] & KIND_MASK) != KING || !IsInnerSquare(black.From)) return false;
  const TChessMove white = position->m_LastMove;
  const Square bk = position->BlackKingSquare(), wk = position->WhiteKingSquare();
  const bool pattern1 = (position->m_aBoard[white.To] & KIND_MASK) == KING && IsWhite(position->m_aBoard[white.To]) &&
                        RankOf(white.To) == 0 && position->m_aBoard[white.To + 8] == BLACK_PAWN &&
                        Chebyshev(wk, bk) == 2 && Chebyshev(white.From, bk) >= 3 &&
                        !HasBlackKingFlightSquare(position, position->m_cBlackKingFile, position->m_cBlackKingRank);
  if (pattern1) return true;
  if (position->m_nWhiteRooks || position->m_nWhiteQueens || position->m_nBlackRooks || position->m_nBlackQueens ||
      !IsEdgeSquare(black.To))
    return false;
  const bool blackMen = (position->m_nBlackBishops == 1 && position->m_nBlackKnights == 0 && position->m_nBlackPawns == 0) ||
                        (position->m_nBlackBishops == 0 && position->m_nBlackPawns == 0 &&
                         (position->Heur & SH_ONECOLORPLAYPOSSIBLE) && position->OneColourMode() != 0);
  if (!blackMen || position->m_nWhiteBishops > 1 || !position->m_bWhitePieceSquaresValid) return false;
  if (position->m_nWhiteBishops == 1 && position->m_nBlackBishops == 1) {
    Square bb = NO_SQUARE;
    for (int s = 0; s < 64; ++s)
      if (position->m_aBoard[s] == BLACK_BISHOP) bb = static_cast<Square>(s);
    if (bb < 64 && SquareColour(bb) == SquareColour(position->m_aWhiteBishopSquares[0])) return false;
  }
  return !HasBlackKingFlightSquare(position, position->m_cBlackKingFile, position->m_cBlackKingRank);
}
