// Comparisons over the open collection: the problem that already has a given
// problem's position (the warning before saving) and the index of the
// collection by piece placement (the check of FEN codes from a text file).
// Whether two variant maps are equal (undo, redo, unsaved changes) is
// AreNamedMapsEqual of storage/registers/undo_snapshots.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "problems/collection.h"
#include "storage/registers/undo_snapshots.h"

// Placement field of a FEN text -> the problem whose start position has it.
using TPlacementIndex = std::unordered_map<std::string, TProblemCollection::TProblemPtr>;

// Names the first other problem, in id order, whose start position has the
// same 64 board bytes as the given problem's (side to move, castling and the
// rest are not compared): "<id>. #<n> <description>" with n = (plies + 1) / 2.
// Empty when there is none. Throws SolverError when the id is not in the
// collection or has no start position.
std::string FindSamePositionProblemText(const TProblemCollection& collection, int32_t problemId);
std::string FindSamePositionProblemText(int32_t problemId);  // the open collection

// Every problem with a start position, under its placement field; of problems
// sharing a placement the one with the highest id stays.
TPlacementIndex BuildPlacementIndex(const TProblemCollection& collection);
TPlacementIndex BuildPlacementIndex();  // the open collection
