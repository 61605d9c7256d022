#include "engine/search/search_node_services.h"

#include "engine/position/history.h"
#include "engine/search/search_lookups.h"

bool AddCachedNodeCount(TProblem* problem, uint16_t, const TChessboard* position, uint32_t heur,
                        uint32_t heurParams) {
  return problem != nullptr && TryGetCachedNodeCount(problem, position, heur, heurParams) != 0;
}

bool GetBlackPawnArrivalMove(TChessboard* position, Square square) {
  if (square == NO_SQUARE) square = position->m_LastMove.To;
  return square < 64 && DidFigureStartAsBlackPawn(position, square);
}
