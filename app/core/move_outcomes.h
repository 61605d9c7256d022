// Outcomes of the moves of the shown position from the precalculated endgame
// data: for each legal move of the side to move, whether White or Black then
// mates and in how many moves, or a draw, or that it cannot be told here. The
// progress panel lists them ("#3", "L#2", "Draw", "No #", "n.a.").
//
// The data are reached through the global register's interface
// (storage/precalc/global_register_standin.h): GetGlobalRegister,
// GetGlobalRegisterIfLoaded, IsMateByIndex, ReleaseGlobalRegister and
// ClassifyMaterialForRegister. Until the precalculated data exist that
// interface answers "no data", and every move that needs a lookup is
// undecidable unless a short mate test or the material rules settle it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/position/chessboard.h"
#include "storage/precalc/global_register_standin.h"

// Outcome keys: n >= 1 White mates in n moves after the move; -n Black
// mates in n moves; kOutcomeDraw no mate either way; kOutcomeUndecided not
// decidable here.
constexpr int16_t kOutcomeDraw = 32767;
constexpr int16_t kOutcomeUndecided = -32768;
// Distance that LookUpMateDistance gives when the data do not cover a position.
constexpr uint16_t kNoMateDistance = 0xFFFF;

struct TMoveOutcome {
  uint32_t move = 0;  // From | To << 8 | Promotion << 16
  std::string text;   // long notation ("Ng1-f3", "e5:d6", "e7-e8Q")
  bool operator<(const TMoveOutcome& other) const {
    return move != other.move ? move < other.move : text < other.text;
  }
};
using TMoveOutcomeMap = std::map<int16_t, std::set<TMoveOutcome>>;

// Plies to mate stored for a position with White to move (2n - 1 for a mate
// in n, 0 no mate), or kNoMateDistance when there is no data for it. The
// register's use is given back.
uint16_t LookUpMateDistance(const TChessboard* position);

// Fills `outcomes` with every legal move of the side to move in `position` (a
// record on a search context's ply stack, which the moves are tried on) under
// its outcome key. `reg` is the register of the position's material or null;
// when null and the position has no castling or en passant rights it is
// fetched for the time of the call, so the data stay loaded. Returns 1 when
// every lookup that was needed could be answered (also when the side to move
// has no legal move), else 0; 0 at once with fewer than two plies left.
uint8_t EvaluateMovesByPrecalculatedData(TChessboard* position, TGlobalRegister* reg, TMoveOutcomeMap& outcomes);

// The panel's text of an outcome key: "#3", "L#2", "n.a.", "Draw", or "No #"
// for a draw key when the result flag is 0 and Black has men besides the king.
std::string OutcomeText(int16_t key, uint8_t resultFlag, bool blackHasMenBesidesKing);
