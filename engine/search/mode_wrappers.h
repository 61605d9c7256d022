// Small routines shared by the White nodes of thread modes 1 and 2 (and their
// moves-log twins): the edge probe, the extra-bishop probe of one-colour play
// and the edge-first run of a Black-defence body. One copy per node variant.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move. Runs the node's own variant (look-up byte 1) with
// SH_KEEPKINGONTHEEDGE forced (and SH_AREKINGSNEAR for light material near
// the Black king) and the king held on the edge: 1 on a mate, else 0. The
// heuristic words, the edge switches and the probe depth are given back.
TSearchResult EdgeProbeMode1(TChessboard* position);
TSearchResult EdgeProbeMode1WithMovesLog(TChessboard* position);
TSearchResult EdgeProbeMode2(TChessboard* position);
TSearchResult EdgeProbeMode2WithMovesLog(TChessboard* position);

// White to move, one-colour mode 1 or 2: a Black bishop is put in turn on
// each free square of the colour of the mode and the node's variant (or its
// quicker-mate test) asked for a mate. True when White mates in every try.
// The position is given back as it was in both cases.
bool ExtraBishopProbeMode1(TChessboard* position);
bool ExtraBishopProbeMode1WithMovesLog(TChessboard* position);
bool ExtraBishopProbeMode2(TChessboard* position);
bool ExtraBishopProbeMode2WithMovesLog(TChessboard* position);

// Black to move: the body first with SH_KEEPKINGONTHEEDGE forced and the king
// held; unless that proves the mate, once more with the position's own words.
TSearchResult SearchBlackDefencesEdgeFirstMode1(TChessboard* position);
TSearchResult SearchBlackDefencesEdgeFirstMode1WithMovesLog(TChessboard* position);
TSearchResult SearchBlackDefencesEdgeFirstMode2(TChessboard* position);
TSearchResult SearchBlackDefencesEdgeFirstMode2WithMovesLog(TChessboard* position);

// The squares the extra-bishop probe tries, in order: the 32 light squares
// (colour 0) or dark ones (colour 1), rank by rank from rank 1.
Square ExtraBishopProbeSquare(int colour, int index);
