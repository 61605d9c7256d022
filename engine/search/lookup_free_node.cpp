#include "engine/search/lookup_free_node.h"

#include "engine/search/mate_in_one.h"
#include "engine/search/search_lookups.h"
#include "engine/search/user_prompt.h"

uint8_t FindMateInOneRecordingMove(TChessboard* position) { return ScanMateInOne<true>(position); }

void StoreNodeCountOfPosition(TProblem* problem, const TChessboard* position, uint32_t heur, uint32_t heurParams,
                              int64_t nodeCount) {
  if (problem == nullptr || nodeCount == 0) return;
  try {
    RecordCachedNodeCount(problem, position, heur, heurParams, nodeCount);
  } catch (...) {
    // The cache is an aid to the node counts: a failed store only loses it.
    LogCaughtError("Node count cache: store dropped");
  }
}
