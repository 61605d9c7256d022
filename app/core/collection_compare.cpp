#include "app/core/collection_compare.h"

#include <cstring>

#include "platform/solver_error.h"
#include "problems/fen.h"

std::string FindSamePositionProblemText(const TProblemCollection& collection, int32_t problemId) {
  const TProblemCollection::TProblemPtr problem = collection.Find(problemId);
  if (problem == nullptr || problem->StartPosition() == nullptr)
    throw SolverError("No problem " + std::to_string(problemId) + " in the collection");
  const FigureCode* board = problem->StartPosition()->m_aBoard;
  // Problems() is a copy taken under the collection's lock: the walk needs no lock.
  for (const auto& [id, other] : collection.Problems()) {
    if (other == nullptr || id == problemId || other->StartPosition() == nullptr) continue;
    if (std::memcmp(other->StartPosition()->m_aBoard, board, 64) != 0) continue;
    const int32_t plies = other->m_shPlies;
    return std::to_string(id) + ". #" + std::to_string((plies + 1) / 2) + " " + other->m_sDescription;
  }
  return "";
}

std::string FindSamePositionProblemText(int32_t problemId) {
  return FindSamePositionProblemText(OpenCollection(), problemId);
}

TPlacementIndex BuildPlacementIndex(const TProblemCollection& collection) {
  TPlacementIndex index(8);
  index.max_load_factor(1.0f);
  for (const auto& [id, problem] : collection.Problems()) {
    if (problem == nullptr || problem->StartPosition() == nullptr) continue;
    index[GetFENString(problem->StartPosition(), true)] = problem;
  }
  return index;
}

TPlacementIndex BuildPlacementIndex() { return BuildPlacementIndex(OpenCollection()); }
