#include "engine/forcedmate/ffm_probes.h"

#include <algorithm>
#include <cstdlib>

#include "engine/forcedmate/ffm_probe_services_standin.h"
#include "engine/forcedmate/ffm_register.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/board_scans.h"
#include "engine/position/history.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/position_helpers_standin.h"
#include "engine/search/progress.h"
#include "engine/search/quicker_mate.h"
#include "platform/clock.h"
#include "problems/problem.h"

namespace {

constexpr uint16_t kDeepLinePlies = 13;
constexpr uint16_t kShortBoundPlies = 15;
constexpr uint8_t kDoubleCheck = 64;

int PliesPlayed(const TChessboard* node) { return static_cast<int>(node->m_shLinePlies) - node->m_shPliesLeft; }

const TChessboard* Grandparent(const TChessboard* node) {
  return node->m_pParent != nullptr ? node->m_pParent->m_pParent : nullptr;
}

int KingDistance(int fileA, int rankA, int fileB, int rankB) {
  return std::max(std::abs(fileA - fileB), std::abs(rankA - rankB));
}

bool IsCorner(Square sq) { return sq == 0 || sq == 7 || sq == 56 || sq == 63; }
bool IsInnerSquare(Square sq) { return sq < 64 && FileOf(sq) >= 1 && FileOf(sq) <= 6 && RankOf(sq) >= 1 && RankOf(sq) <= 6; }

// White's last move took a queen and Black has none left (the node is not the line's start).
bool WhiteJustCapturedQueen(const TChessboard* node) {
  if (node->m_nBlackQueens != 0 || node->m_shPliesLeft == node->m_shLinePlies) return false;
  const TChessboard* grandparent = Grandparent(node);
  if (grandparent == nullptr) return false;
  const Square to = node->m_pParent->m_LastMove.To;
  return to < 64 && (grandparent->m_aBoard[to] & QUEEN) == QUEEN;
}

// White is in check from a single Black queen that White can take cheaply, or
// that no Black man covers while the Black king stays away from it.
bool QueenCheckWantsLongProbe(TChessboard* node) {
  const uint8_t checker = node->m_cWhiteKingChecker;
  if (checker == NO_CHECKER || checker >= kDoubleCheck || node->m_aBoard[checker] != BLACK_QUEEN) return false;
  const int8_t file = static_cast<int8_t>(FileOf(checker));
  const int8_t rank = static_cast<int8_t>(RankOf(checker));
  TReachList list;
  ListWhiteFiguresReachingSquare(node, file, rank, list);
  if ((node->Heur & SH_SWEEPINGWHITEROOK) != 0) FilterSquaresHoldingWhiteRook(node, list.m_aEntries, &list.m_nCount);
  const uint8_t cheapest = FindLeastValuableFigureSquare(node, list.m_aEntries, list.m_nCount);
  if (cheapest == 255) return false;
  if (FigureValueTable[node->m_aBoard[cheapest] & KIND_MASK] < FigureValueTable[QUEEN]) return true;
  Square blackTaker = NO_SQUARE;
  if (FindLegalBlackMoveToSquare(node, file, rank, &blackTaker) != 0) return false;
  if (list.m_nCount != 1) return true;
  return KingDistance(node->m_cBlackKingFile, node->m_cBlackKingRank, file, rank) >= 2;
}

// The node is the position after the line's first full move, in which the
// Black king stepped out of a corner onto an inner square.
bool BlackKingLeftCorner(const TChessboard* node) {
  if (node->m_shLinePlies != node->m_shPliesLeft + 2) return false;
  const TChessMove& last = node->m_LastMove;
  return last.To < 64 && node->m_aBoard[last.To] == BLACK_KING && IsCorner(last.From) && IsInnerSquare(last.To);
}

TFFMProbeChoice ChooseDepth9Probe(TChessboard* node, TFFMLevelFlags flags) {
  const uint16_t plies = node->m_shPliesLeft;
  if (plies == 11) return {TFFMProbe::UpTo11Plies, 11};
  if (plies <= 9) return {TFFMProbe::UpTo9, std::min<uint16_t>(plies, 9)};
  if (flags.level1 || flags.level2) return {TFFMProbe::UpTo13Plies, 13};
  if (WhiteJustCapturedQueen(node)) return {TFFMProbe::UpTo13Plies, 13};
  if (QueenCheckWantsLongProbe(node)) return {TFFMProbe::UpTo13Plies, 13};
  if (node->IsWhiteInCheck()) return {TFFMProbe::UpTo11Plies, 11};
  if (BlackKingLeftCorner(node)) return {TFFMProbe::UpTo11Plies, 11};
  return {TFFMProbe::UpTo9ThenRookContact, 9};
}

// Runs the chosen probe; the rook-contact follow-up raises the cap to 11.
bool RunProbe(TChessboard* node, TFFMProbeChoice& choice) {
  switch (choice.probe) {
    case TFFMProbe::None:
      return false;
    case TFFMProbe::ByDepth:
      return LookForQuickerMate(node, static_cast<int16_t>(choice.cap));
    case TFFMProbe::UpTo9:
      return LookForQuickerMateUpTo9(node);
    case TFFMProbe::UpTo11Plies:
      return LookForQuickerMateUpTo11Plies(node);
    case TFFMProbe::UpTo13Plies:
      return LookForQuickerMateUpTo13Plies(node);
    case TFFMProbe::UpToRemainingPlies:
      return LookForQuickerMateUpToRemainingPlies(node);
    case TFFMProbe::UpTo9ThenRookContact:
      if (LookForQuickerMateUpTo9(node)) return true;
      if (node->m_shPliesLeft <= kShortBoundPlies || !LookForQuickerMateByRookContact(node)) return false;
      choice.cap = 11;
      return true;
  }
  return false;
}

// Group C's king-edge exchange. The strict form is consumed for the probe (its
// byte goes to *consumedStrict) and swapped for the surround rule against a
// lone queen and bishop; the loose form is swapped when White has no queen,
// at most one rook, four or more men and the kings stand apart.
bool ExchangeKingEdgeForSurround(const TChessboard* node, TSearchState::Plain* ctx, uint8_t* consumedStrict) {
  if (ctx != nullptr && ctx->m_HeurParams.m_bEdgeStrict != 0) {
    *consumedStrict = ctx->m_HeurParams.m_bEdgeStrict;
    ctx->m_HeurParams.m_bEdgeStrict = 0;
    return node->WhitePieceCount() == 2 && node->m_nWhiteQueens == 1 && node->m_nWhiteBishops == 1;
  }
  return node->m_nWhiteQueens == 0 && node->m_nWhiteRooks <= 1 && node->WhitePieceCount() >= 4 &&
         KingDistance(node->m_cWhiteKingFile, node->m_cWhiteKingRank, node->m_cBlackKingFile,
                      node->m_cBlackKingRank) >= 3;
}

}  // namespace

TFFMLevelFlags ComputeFFMLevelFlags(const TChessboard* node) {
  TFFMLevelFlags flags;
  if (node->m_shPliesLeft < kDeepLinePlies) return flags;
  flags.level2 = IsLineStartPositionRepeated(node);
  if (!flags.level2 && PliesPlayed(node) >= 6) {
    const TChessboard* grandparent = Grandparent(node);
    flags.level1 = grandparent != nullptr && IsLineStartPositionRepeated(grandparent);
  }
  return flags;
}

bool ReportFFMProgressIfDue(TChessboard* node, int16_t quickerMateDepth) {
  if (quickerMateDepth != kFFMDepth9) return false;
  const uint16_t plies = node->m_shPliesLeft;
  if ((plies & 0x1F) != 11 || (plies != 11 && PliesPlayed(node) < 11)) return false;
  ReportProgress(node, nullptr);
  if (node->m_pSearchContext != nullptr) node->m_pSearchContext->m_State.p.m_ullLastProgressTick = platform::TickCountMs();
  return true;
}

TFFMProbeChoice ChooseFFMQuickerMateProbe(TChessboard* node, uint16_t n, int16_t quickerMateDepth,
                                          TFFMLevelFlags flags) {
  const uint16_t plies = node->m_shPliesLeft;
  const uint16_t bound = static_cast<uint16_t>(2u * n - 1u);
  if (quickerMateDepth == kFFMDepthFromProblem && node->m_pProblem != nullptr && node->m_pProblem->m_shLFQMDepth >= 0) {
    const int cap = std::min<int>(node->m_pProblem->m_shLFQMDepth, plies);
    return {TFFMProbe::ByDepth, static_cast<uint16_t>(cap)};
  }
  if (bound <= kShortBoundPlies) {
    const int cap = std::min({static_cast<int>(bound) - 2, static_cast<int>(plies), 11});
    if (cap < 1) return {TFFMProbe::None, 0};
    return {TFFMProbe::ByDepth, static_cast<uint16_t>(cap)};
  }
  if (quickerMateDepth == kFFMDepth11) return {TFFMProbe::UpTo11Plies, std::min<uint16_t>(plies, 11)};
  if (quickerMateDepth == kFFMDepthFromProblem) {
    if (plies == 11) return {TFFMProbe::UpTo11Plies, 11};
    return {TFFMProbe::UpToRemainingPlies, plies};
  }
  return ChooseDepth9Probe(node, flags);
}

TFFMProbeHeuristics::TFFMProbeHeuristics(TChessboard* node, uint8_t verifyHeuristics)
    : m_pNode(node), m_uHeur(node->Heur), m_uHeurParams(node->HeurParams) {
  // Group B probes without heuristics; groups A and C without the forced-mate
  // bit (and the surround bit while the cycle runs twice).
  uint32_t heur = 0;
  if (verifyHeuristics != 0) {
    TSearchState::Plain* ctx = node->m_pSearchContext != nullptr ? &node->m_pSearchContext->m_State.p : nullptr;
    heur = node->Heur & ~SH_FINDFORCEDMATE;
    if (ctx != nullptr && ctx->m_bRunFFMCycleTwice != 0) heur &= ~SH_ASSERTBLACKKINGSURROUNDED;
    if (verifyHeuristics == 255 && (heur & SH_KEEPKINGONTHEEDGE) != 0) {
      const bool exchange = ExchangeKingEdgeForSurround(node, ctx, &m_uSavedStrictEdge);
      m_bStrictEdgeConsumed = m_uSavedStrictEdge != 0;
      if (exchange) heur = (heur & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    }
  }
  node->Heur = heur;
  node->HeurParams = ComputeHeurParams(node);
}

TFFMProbeHeuristics::~TFFMProbeHeuristics() {
  m_pNode->Heur = m_uHeur;
  m_pNode->HeurParams = m_uHeurParams;
  if (m_bStrictEdgeConsumed) m_pNode->m_pSearchContext->m_State.p.m_HeurParams.m_bEdgeStrict = m_uSavedStrictEdge;
}

bool ProbeFFMQuickerMate(TChessboard* node, uint16_t n, const TFFMInstanceArgs& args, TFFMLevelFlags flags) {
  TFFMProbeChoice choice;
  bool found;
  {
    TFFMProbeHeuristics words(node, args.verifyHeuristics);
    choice = ChooseFFMQuickerMateProbe(node, n, args.lookForQuickerMateDepth, flags);
    found = RunProbe(node, choice);
  }
  if (!found) return false;
  if (args.useRegisters != 0) StoreFFMNodeMate(node, choice.cap);
  return true;
}
