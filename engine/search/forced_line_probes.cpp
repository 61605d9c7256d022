#include "engine/search/forced_line_probes.h"

#include "engine/heuristics/short_search_reply_filters_standin.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/probe_predicates_standin.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/quicker_mate.h"
#include "engine/search/sea_snake_common.h"
#include "engine/search/search_node_common.h"
#include "engine/search/short_searches.h"
#include "engine/search/solve_position_standin.h"

namespace {

using namespace sea_snake;

constexpr int kPromotionExtension = 6;
constexpr int kHangingPieceCost = 4;
constexpr int kMinChildBudget = 3;

// ---- HasCheckWithSingleEscape / RemoveBlackRepliesLosingQuickly ----

bool LosesQuickly(TChessboard* reply) { return HasMateInOneOrTwo(reply) || FindMateInUpTo3Moves(reply) != 0; }

// ---- FindMateWithTrackedFigure ----

struct TTrack {
  int8_t tracked;
  int8_t target;
};

bool IsTargetSquare(int8_t square, int8_t target) { return target >= 0 && square == target; }

// The register knows a mate for the position's remaining plies.
bool IsRegisteredMate(TChessboard* position) {
  if (position->m_shLinePlies <= 9 || position->m_pSearchContext == nullptr) return false;
  const TSearchState::Plain& ctx = NodeContext(position);
  const bool marginOpen = ctx.m_nQuickerMateLevel != 0 && ctx.m_shAdditionalMoves > 0;
  if (position->m_shPliesLeft <= 2 && !marginOpen) return false;
  // Only a proved mate counts; the "no answer" and sub-register codes are no mate.
  return LookUpTemporaryRegister(position, position->m_shPliesLeft, 0) == RESULT_MATE;
}

bool HasQuickerMateForBudget(TChessboard* position, int budget) {
  if (budget >= 9) return LookForQuickerMateUpTo9(position);
  if (budget >= 7) return LookForQuickerMateUpTo7(position);
  if (budget >= 5) return LookForQuickerMateUpTo5(position);
  return false;
}

// Black's last move (the one that led to `position`) took a White piece.
bool DidBlackTakePiece(const TChessboard* position) {
  const TChessboard* parent = position->m_pParent;
  return parent != nullptr && CapturesPiece(parent, position->m_LastMove);
}

// White takes the man that has just promoted: worth the extension when the
// promotion came from a quiet position and was forced by White's threat.
bool IsPromotedManRecaptureWorthIt(TChessboard* position, TChessboard* child, int budget) {
  TChessboard* before = position->m_pParent;
  if (budget < 7 || before == nullptr || before->IsBlackInCheck()) return false;
  return before->m_LastMove.PromotionKind() == QUEEN || DoesWhiteMateAfterBlackPassAt(child, before);
}

int PromotionExtension(TChessboard* position, TChessboard* child, const TChessMove& move, int budget,
                       bool promotedBefore) {
  if (move.PromotionKind() == QUEEN && IsWhiteManStable(child, move.To) && !DidBlackTakePiece(position))
    return kPromotionExtension;
  if (!promotedBefore || move.To != position->m_LastMove.To || !IsWhiteManStable(child, move.To)) return 0;
  return IsPromotedManRecaptureWorthIt(position, child, budget) ? kPromotionExtension : 0;
}

int ChildBudget(TChessboard* child, int budget, int extension) {
  int b = budget + extension;
  if (CanLastMovedPieceBeCaptured(child)) b -= kHangingPieceCost;
  return b < kMinChildBudget ? kMinChildBudget : b;
}

int8_t NextTrackedSquare(const TTrack& track, const TChessMove& whiteMove, const TChessMove& reply) {
  if (track.tracked < 0 || whiteMove.To == static_cast<Square>(track.tracked)) return -1;
  if (reply.From == static_cast<Square>(track.tracked)) return static_cast<int8_t>(reply.To);
  return track.tracked;
}

bool SearchWithTrack(TChessboard* position, int budget, const TTrack& track);

// Every Black reply to the White move is mated within the child budget or
// brings the tracked man onto the target.
bool DoAllRepliesLose(TChessboard* child, const TChessMove& whiteMove, int budget, int childBudget,
                      const TTrack& track) {
  TMoveList replies;
  ListBlackReplies(child, replies);
  int count = replies.Size();
  if (budget >= 5) {
    count = FilterBlackRepliesLevel2(child, count, replies.m_aMoves);
    if (count < 0) return false;
    if (count > replies.Size()) count = replies.Size();
  }
  bool sawLegal = false;
  for (int i = 0; i < count; ++i) {
    TChessMove reply = replies[i];
    TChessboard* next = CopyToNextPly(child);
    const int8_t made = static_cast<int8_t>(MakeBlackMove(next, reply, 0));
    if (made == 0) continue;
    sawLegal = true;
    if (made < 0) return false;
    if (childBudget > 6 && CheckHeuristicCut(next, nullptr) != 0) return false;
    const TTrack nextTrack{NextTrackedSquare(track, whiteMove, reply), track.target};
    if (IsTargetSquare(nextTrack.tracked, track.target)) continue;
    if (!SearchWithTrack(next, childBudget - 2, nextTrack)) return false;
  }
  return sawLegal || child->IsBlackInCheck();
}

bool SearchWithTrack(TChessboard* position, int budget, const TTrack& track) {
  if (position->m_shPliesLeft == 0) return false;
  if (IsMateInOne(position)) return true;
  if (budget <= 1 || position->m_shPliesLeft <= 1) return false;
  if (IsRegisteredMate(position) || HasQuickerMateForBudget(position, budget)) return true;
  const bool promotedBefore = position->m_LastMove.PromotionKind() != 0 && budget < position->m_shPliesLeft;
  TMoveList moves;
  ListWhiteMoves(position, moves);
  if (budget >= 7) {
    const int legal = RateAndSortWhiteMoves(position, moves);
    if (legal >= 0 && legal < moves.Size()) moves.m_nCount = static_cast<uint16_t>(legal);
  }
  for (TChessMove move : moves) {
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) == MOVE_REFUSED) continue;
    const int extension = PromotionExtension(position, child, move, budget, promotedBefore);
    const int childBudget = ChildBudget(child, budget, extension);
    if (DoAllRepliesLose(child, move, budget, childBudget, track)) return true;
  }
  return false;
}

}  // namespace

int RemoveBlackRepliesLosingQuickly(TChessboard* position, TChessMove* replies, int count) {
  if (replies == nullptr || count <= 0) return 0;
  if (count > kMaxMoves) count = kMaxMoves;
  if (position->m_shPliesLeft == 0) return 0;  // no reply can be played
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    TChessMove reply = replies[i];
    TChessboard* child = CopyToNextPly(position);
    const int8_t made = static_cast<int8_t>(MakeBlackMove(child, reply, 0));
    if (made > 0 && !LosesQuickly(child)) replies[kept++] = replies[i];
  }
  return kept;
}

bool HasCheckWithSingleEscape(TChessboard* position, Square fromSquare, Square toSquare) {
  if (position->m_shPliesLeft == 0) return false;
  TMoveList checks;
  GenerateWhiteCheckingMoves(position, checks);
  for (TChessMove move : checks) {
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) == MOVE_REFUSED) continue;
    TMoveList replies;
    ListBlackReplies(child, replies);
    FilterLegalBlackMoves(child, replies);
    if (replies.Empty()) {
      if (child->IsBlackInCheck()) return true;
      continue;  // stalemate
    }
    const int left = RemoveBlackRepliesLosingQuickly(child, replies.m_aMoves, replies.Size());
    if (left == 1 && move.From == fromSquare && move.To == toSquare) return true;
  }
  return false;
}

bool FindMateWithTrackedFigure(TChessboard* position, uint16_t budget, int8_t trackedSquare, int8_t targetSquare) {
  const TTrack track{trackedSquare < 64 ? trackedSquare : static_cast<int8_t>(-1),
                     targetSquare < 64 ? targetSquare : static_cast<int8_t>(-1)};
  return SearchWithTrack(position, budget, track);
}
