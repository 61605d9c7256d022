#include "engine/search/stage3_forced_mate.h"

#include <algorithm>
#include <atomic>

#include "engine/heuristics/dlfu_list.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/evasions.h"
#include "engine/position/history.h"
#include "engine/position/make_move.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/predicates/piece_freedom_standin.h"
#include "engine/predicates/root_search_predicates_standin.h"
#include "engine/search/find_mate.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/repetition.h"
#include "engine/search/short_searches.h"
#include "problems/problem.h"
#include "engine/search/search_node_common.h"

namespace {

// The short node for fewer than 4 plies or a depth below 5.
TSearchResult ShortNode(TChessboard* node, uint16_t depth) {
  if (depth != 3) return IsMateInOne(node) ? RESULT_MATE : RESULT_NO_MATE;
  if (IsMateInOne(node)) return RESULT_MATE;
  const uint16_t p = node->m_shPliesLeft;
  if (p == 1) return RESULT_NO_MATE;
  if (p == 3) return IsWhiteMateInTwo(node) ? RESULT_MATE : RESULT_NO_MATE;
  TChessboard* copy = CopyToNextPly(node);
  copy->m_shPliesLeft = 3;
  copy->m_pParent = node->m_pParent;
  return IsWhiteMateInTwo(copy) ? RESULT_MATE : RESULT_NO_MATE;
}

// 1 or 0 decides the node, 254 goes on.
uint8_t LookUp(TChessboard* node, uint16_t depth) {
  if (node->m_shLinePlies <= 9) return RESULT_NO_ENTRY;
  if (node->m_pParent != nullptr && !IsBoardKeyExact(node)) return RESULT_NO_ENTRY;
  const uint8_t a = LookUpTemporaryRegister(node, depth, 0);
  if (a == RESULT_NO_ENTRY || a == RESULT_REPETITION || (a == RESULT_DOUBTFUL && node->m_cPass >= 2))
    return RESULT_NO_ENTRY;
  if (node->Heur & SH_FINDFORCEDMATE) return (a >= 1 && a <= 127) ? RESULT_MATE : RESULT_NO_MATE;
  if (a <= 127) return a ? RESULT_MATE : RESULT_NO_MATE;
  return RESULT_NO_ENTRY;
}

// Takes the context's handed list (clearing the byte); false when there is none.
bool TakeHandedCandidates(TChessboard* node, TMoveList& list) {
  TSearchState::Plain& s = NodeContext(node);
  if (!s.m_byUseHandedMoves) return false;
  s.m_byUseHandedMoves = 0;
  list.Clear();
  for (int i = 0; i < s.m_nHandedMoves; ++i) list.Append(s.m_pHandedMoves[i]);
  return true;
}

// The collector of the node's depth and history.
void CollectCandidates(TChessboard* node, TMoveList& list) {
  const uint16_t p = node->m_shPliesLeft;
  const TChessboard* twoUp = node->m_pParent ? node->m_pParent->m_pParent : nullptr;
  if (p >= 13 && IsLineStartPositionRepeated(node))
    CollectWhiteCandidates(node, 5, list);
  else if (p >= 13 && node->m_shLinePlies - p >= 6 && twoUp && IsLineStartPositionRepeated(twoUp))
    CollectWhiteCandidates(node, 4, list);
  else
    CollectWhiteCandidatesLevel3(node, list);
}

void StoreMate(TChessboard* node, uint16_t depth) {
  if (MayStoreNodeResult(node) && std::atomic_ref<uint8_t>(NodeContext(node).m_byStopRequests).load() == 0)
    StoreNodeResult(node, depth, true);
}

constexpr uint32_t kEdgeHeuristics = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;

bool IsBlackPiece(FigureCode code) {
  const FigureCode kind = code & KIND_MASK;
  return IsBlack(code) && (kind == BISHOP || kind == ROOK || kind == QUEEN || kind == KNIGHT);
}

// The material after White's capture and Black's reply in which a full mate
// search may still find the mate that the forced-mate rules missed.
bool MayRescueReply(const TChessboard* node, const TChessboard* child, const TChessboard* reply) {
  const bool tookLastQueen = node->m_aBoard[child->m_LastMove.To] == BLACK_QUEEN && child->m_nBlackQueens == 0;
  if (!tookLastQueen && !HasWhiteCapturedLastFreeBlackPiece(child)) return false;
  const int heavy = reply->m_nWhiteQueens + reply->m_nWhiteRooks;
  if (heavy < 1) return false;
  const int kingsNear = Chebyshev(reply->WhiteKingSquare(), reply->BlackKingSquare()) <= 3 ? 1 : 0;
  if (reply->WhitePieceCount() + kingsNear < 3) return false;
  const int blackPieces = reply->BlackPieceCount();
  return blackPieces == 0 || (blackPieces == 1 && !CanAnyBlackPieceMove(reply));
}

Square FirstBlackPieceSquare(const TChessboard* position) {
  for (Square sq = 0; sq < 64; ++sq)
    if (IsBlackPiece(position->m_aBoard[sq])) return sq;
  return NO_SQUARE;
}

// A full mate search of the reply position (a scratch record): first without
// the forced-mate rules, then, when the edge heuristics were on, with them
// traded for keeping the promoted men and the queen and rook, the first black
// piece listed as blocked.
bool RescueReply(const TChessboard* node, const TChessboard* child, TChessboard* reply) {
  if (!MayRescueReply(node, child, reply)) return false;
  reply->Heur &= ~SH_FINDFORCEDMATE;
  if (reply->m_nWhiteQueens + reply->m_nWhiteRooks > 1 && node->m_shPliesLeft > 13)
    reply->Heur |= SH_SKIPWORSTWHITEMOVES;
  reply->HeurParams = ComputeHeurParams(reply);
  if (FindMate(reply) == RESULT_MATE) return true;
  if ((reply->Heur & kEdgeHeuristics) == 0) return false;
  reply->Heur = (reply->Heur & ~kEdgeHeuristics) | SH_DONTLETPROMOTEDFIGUREMOVE | SH_SAVEQUEENROOK;
  uint8_t listed = kDLFURefused;
  const Square piece = FirstBlackPieceSquare(reply);
  if (piece != NO_SQUARE) listed = AddToDLFUList(reply, piece);
  reply->HeurParams = ComputeHeurParams(reply);
  const bool mated = FindMate(reply) == RESULT_MATE;
  if (listed < 128) RemoveFromDLFUList(reply, listed, nullptr);
  return mated;
}

// Every Black reply to the White move on `child` is mated; false on an escape.
bool AreAllRepliesMated(TChessboard* node, TChessboard* child, uint16_t budget) {
  if (child->IsBlackInCheck() && !HasBlackLegalMove(child)) return true;
  TMoveList replies;
  BuildBlackReplies(child, &replies);
  if (replies.Size() >= 2 && node->m_shPliesLeft >= 4) {
    const int kept = FilterBlackReplies(child, replies);
    if (kept < 0) return false;
    replies.m_nCount = static_cast<uint16_t>(kept);
  }
  uint16_t childBudget = static_cast<uint16_t>(budget - 1);
  if (child->m_aBoard[child->m_LastMove.To] == WHITE_QUEEN && CountInnerBlackPiecesOutsideDLFUList(node) < 3 &&
      childBudget > 4)
    childBudget = 4;
  bool anyLegal = false;
  for (TChessMove reply : replies) {
    TChessboard* grandchild = CopyToNextPly(child);
    const uint8_t made = MakeBlackMove(grandchild, reply, 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE) return false;
    anyLegal = true;
    uint16_t reach = 0;
    if (IsCountedRepetition(child, grandchild, &reach)) return false;
    if (FindForcedMateStage3(grandchild, childBudget) == RESULT_MATE) continue;
    // A rescued reply counts as mated; the replies after it must still be mated.
    if (!RescueReply(node, child, grandchild)) return false;
  }
  return anyLegal;
}

}  // namespace

TSearchResult FindForcedMateStage3(TChessboard* node, uint16_t budget) {
  TMoveList list;
  const bool handed = TakeHandedCandidates(node, list);
  const uint16_t L = static_cast<uint16_t>(2 * budget - 1);
  const uint16_t p = node->m_shPliesLeft;
  const uint16_t depth = std::min(L, p);
  if (p < 4 || L < 5) return ShortNode(node, depth);
  const uint8_t known = LookUp(node, depth);
  if (known != RESULT_NO_ENTRY) return known;
  if (!handed) CollectCandidates(node, list);
  for (int i = 0; i < list.Size(); ++i) {
    const TPoll poll = PollSolveState(node);
    if (poll == TPoll::Stop || poll == TPoll::EndBelow) return RESULT_NO_MATE;
    TChessMove move = list[i];
    TChessboard* child = CopyToNextPly(node);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    uint16_t reach = 0;
    if (IsCountedRepetition(node, child, &reach)) continue;
    if (AreAllRepliesMated(node, child, budget)) {
      if (IsNodeInterrupted(node)) return RESULT_NO_MATE;
      StoreMate(node, depth);
      return RESULT_MATE;
    }
    if (IsNodeInterrupted(node)) return RESULT_NO_MATE;
  }
  return RESULT_NO_MATE;
}
