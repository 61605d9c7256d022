// Small fixed edits of a position's heuristic set made at fixed moments of a
// solve. Each recomputes HeurParams after changing Heur.
#pragma once

struct TChessboard;

// Under strict SH_KEEPKINGONTHEEDGE with no custom stage limit and White
// holding exactly one queen and one bishop as pieces: trades the edge
// heuristic for SH_ASSERTBLACKKINGSURROUNDED. True when the swap was made.
bool SwapEdgeHeuristicForAssertSurrounded(TChessboard* position);

// Clears SH_KEYWHITEFIGURE, then SH_FINDFORCEDMATE, recomputing after each.
void ClearKeyWhiteFigureAndFindForcedMate(TChessboard* position);

// Start of a preliminary forced-mate pass: saves Heur into m_uSavedHeur and
// trades the edge and surrounded-king heuristics for
// SH_KEEPKINGWITHINEXTEDGE. True when applied.
bool ApplyPreliminaryHeuristics(TChessboard* position);

// Sets m_bAssertSurroundedStrict when the black king is boxed in tightly
// enough; never clears it. Leaves the position as it found it.
void DecideStrictAssertBlackKingSurrounded(TChessboard* position);

// The forced-mate fallback of the first pass: while the context runs its
// initial edge-heuristics pass and the position has SH_FINDFORCEDMATE, saves
// Heur in the context, replaces SH_KEEPKINGONTHEEDGE and
// SH_ASSERTBLACKKINGSURROUNDED by SH_KEEPKINGWITHINEXTEDGE and recomputes
// HeurParams. Otherwise changes nothing.
void TryFallbackToSavedHeuristics(TChessboard* position);
