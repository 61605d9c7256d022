#include "engine/forcedmate/ffm_candidates.h"

#include <algorithm>

#include "engine/forcedmate/white_collectors_standin.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/white_filter_standin.h"
#include "engine/position/search_context.h"
#include "engine/predicates/root_search_predicates_standin.h"

namespace {

constexpr uint8_t kKnightRoundTripStages = 3;    // stages 0..2 compute the flag
constexpr uint16_t kWhiteFilterMinPlies = 13;
constexpr uint8_t kNoCollector = 255;

int RunLevelCollector(TChessboard* node, uint8_t level, TMoveList& list, uint8_t knight) {
  switch (level) {
    case 1: return CollectWhiteCandidatesLevel1(node, list, knight);
    case 2: return CollectWhiteCandidatesLevel2(node, list, knight);
    case 3: return CollectWhiteCandidatesLevel3(node, list, knight);
    case 4: return CollectWhiteCandidatesLevel4(node, list, knight);
    case 5: return CollectWhiteCandidatesLevel5(node, list, knight);
    case 6: return CollectWhiteCandidatesLevel6(node, list, knight);
    case 7: return CollectWhiteCandidatesLevel7(node, list, knight);
    case 8: return CollectWhiteCandidatesLevel8(node, list, knight);
    case 9: return CollectWhiteCandidatesLevel9(node, list, knight);
    default: list.Clear(); return 0;
  }
}

int RunVerifyLevelCollector(TChessboard* node, uint8_t level, TMoveList& list, uint8_t knight) {
  switch (level) {
    case 1: return CollectWhiteCandidatesVerifyLevel1(node, list, knight);
    case 2: return CollectWhiteCandidatesVerifyLevel2(node, list, knight);
    case 3: return CollectWhiteCandidatesVerifyLevel3(node, list, knight);
    case 4: return CollectWhiteCandidatesVerifyLevel4(node, list, knight);
    case 5: return CollectWhiteCandidatesVerifyLevel5(node, list, knight);
    case 6: return CollectWhiteCandidatesVerifyLevel6(node, list, knight);
    case 7: return CollectWhiteCandidatesVerifyLevel7(node, list, knight);
    case 8: return CollectWhiteCandidatesVerifyLevel8(node, list, knight);
    case 9: return CollectWhiteCandidatesVerifyLevel9(node, list, knight);
    default: list.Clear(); return 0;
  }
}

void Collect(TChessboard* node, const TFFMCollector& collector, uint8_t knight, TMoveList& list) {
  if (collector.level == 0) {
    CollectWhiteCheckingCandidates(node, list, knight);
    return;
  }
  if (collector.verify)
    RunVerifyLevelCollector(node, collector.level, list, knight);
  else
    RunLevelCollector(node, collector.level, list, knight);
}

void CopyHandOff(const TFFMHandOff& handOff, TMoveList& list) {
  list.Clear();
  if (handOff.moves == nullptr) return;
  for (int i = 0; i < handOff.count; ++i) list.Append(handOff.moves[i]);
}

}  // namespace

bool ComputeFFMKnightRoundTrip(TChessboard* node, uint8_t stage) {
  return stage < kKnightRoundTripStages && IsWhiteKnightRoundTripCapture(node, 8);
}

uint8_t FFMCandidateLevel(uint8_t stage, TFFMLevelFlags flags) {
  if (flags.level2) return static_cast<uint8_t>(stage + 2);
  if (flags.level1) return static_cast<uint8_t>(stage + 1);
  return stage;
}

TFFMCollector SelectFFMCollector(uint8_t stage, uint8_t verifyHeuristics, TFFMLevelFlags flags) {
  const uint8_t level = FFMCandidateLevel(stage, flags);
  TFFMCollector collector;
  collector.verify = verifyHeuristics == 1;
  if (level <= 8)
    collector.level = level;
  else if (level <= 12)
    collector.level = 9;
  else
    collector.level = kNoCollector;
  return collector;
}

bool PrepareFFMWhiteCandidates(TChessboard* node, uint16_t n, const TFFMInstanceArgs& args, TFFMLevelFlags flags,
                               const TFFMHandOff* handOff, uint8_t knightRoundTrip, TMoveList& list) {
  if (handOff != nullptr) {
    CopyHandOff(*handOff, list);
  } else {
    Collect(node, SelectFFMCollector(args.stage, args.verifyHeuristics, flags), knightRoundTrip, list);
    if (list.Empty() && args.logMoves != 0 && node->m_pSearchContext != nullptr)
      node->m_pSearchContext->m_State.p.m_iDoubtfulReason = static_cast<int32_t>(SH_FINDFORCEDMATE);
  }
  const uint16_t bound = static_cast<uint16_t>(2u * n - 1u);
  if (std::min(bound, node->m_shPliesLeft) < kWhiteFilterMinPlies) return false;
  uint8_t decided = 0;
  uint8_t marked = 0;
  const uint8_t count = static_cast<uint8_t>(std::min(list.Size(), 255));
  const uint8_t kept = ApplySpecialHeuristicsToWhiteMoves(node, count, list.begin(), &decided, &marked, 0, nullptr);
  if (decided != 0) return true;
  list.m_nCount = std::min<uint16_t>(kept, count);
  return false;
}
