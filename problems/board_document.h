// Types of the board-document operations of TProblem: the position commands
// (swap colours, shift, rotate) and the relation of a played line to the
// problem's variants. The operations are members of TProblem.
#pragma once

#include <map>
#include <string>

#include "problems/variants.h"

struct TChessboard;

inline constexpr const char* kSwappedColoursPrefix = "B&Wh.swapped: ";
inline constexpr const char* kRotatedPrefix = "Rotated ";  // + n + "°: "

// Variants ordered by name, pointing to the problem's own variants.
using TVariantSet = std::map<std::string, const TVariant*>;
// Per position of the played line (the position before the ply).
using TVariantSetsByPosition = std::map<const TChessboard*, TVariantSet>;
// Per stored text of the next move.
using TVariantSetsByMove = std::map<std::string, TVariantSet>;
