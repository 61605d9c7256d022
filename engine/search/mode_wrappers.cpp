#include "engine/search/mode_wrappers.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/relaxation_services_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/search_context.h"
#include "engine/search/best_defence.h"
#include "engine/search/black_defences_modes.h"
#include "engine/search/quicker_mate.h"

namespace {

using TWhiteNode = TSearchResult (*)(TChessboard*, uint8_t);
using TQuickTest = bool (*)(TChessboard*);
using TBlackBody = TSearchResult (*)(TChessboard*);

TSearchState::Plain& Ctx(TChessboard* position) { return position->m_pSearchContext->m_State.p; }

bool IsMate(TSearchResult result) { return result == RESULT_MATE; }

// The words and switches a probe changes, given back by Restore.
struct TProbeSave {
  uint32_t m_uHeur, m_uParams;
  uint8_t m_bDontLetKingMove, m_bStrictEdge;
  explicit TProbeSave(TChessboard* position)
      : m_uHeur(position->Heur),
        m_uParams(position->HeurParams),
        m_bDontLetKingMove(Ctx(position).m_bDontLetKingMove),
        m_bStrictEdge(Ctx(position).m_bStrictEdge) {}
  void Restore(TChessboard* position) const {
    position->Heur = m_uHeur;
    position->HeurParams = m_uParams;
    Ctx(position).m_bDontLetKingMove = m_bDontLetKingMove;
    Ctx(position).m_bStrictEdge = m_bStrictEdge;
  }
};

// The king is held on the edge. The nodes read the held king from the strict
// edge byte as well, which also keeps them from probing the same node again.
void HoldKingOnEdge(TChessboard* position, uint32_t extraHeur) {
  position->Heur |= SH_KEEPKINGONTHEEDGE | extraHeur;
  Ctx(position).m_bDontLetKingMove = 1;
  Ctx(position).m_bStrictEdge = 1;
  position->HeurParams = ComputeHeurParams(position);
}

bool IsLightWhiteMaterialNearKing(const TChessboard* position) {
  if (position->m_nWhiteQueens != 0 || position->m_nWhiteRooks != 0) return false;
  if (position->m_nWhiteBishops + position->m_nWhiteKnights > 2) return false;
  TSquareList reach{};
  return CollectWhiteFiguresGuardingBlackKingZone(position, &reach) != 0;
}

TSearchResult EdgeProbe(TChessboard* position, TWhiteNode variant) {
  const TProbeSave save(position);
  ++Ctx(position).m_byEdgeProbeDepth;
  HoldKingOnEdge(position, IsLightWhiteMaterialNearKing(position) ? SH_AREKINGSNEAR : 0);
  const TSearchResult result = variant(position, 1);
  --Ctx(position).m_byEdgeProbeDepth;
  save.Restore(position);
  return IsMate(result) ? RESULT_MATE : RESULT_NO_MATE;
}

void SetOneColourMode(TChessboard* position, int mode) {
  position->m_cLineState = static_cast<uint8_t>((position->m_cLineState & ~LS_ONE_COLOUR_MASK) | (mode & 3));
  position->HeurParams = ComputeHeurParams(position);
}

// The saved position with a Black bishop on `square`; false when occupied.
bool PlaceExtraBishop(TChessboard* position, const TChessboard& saved, Square square) {
  *position = saved;
  position->m_LastMove = TChessMove{square, square, 0, 0};
  if (position->m_aBoard[square] != 0) return false;
  position->m_aBoard[square] = BLACK_BISHOP;
  ++position->m_nBlackBishops;
  // The bishop may give check as well as block one: the check marks follow the board.
  position->UpdateCheckInfo();
  return true;
}

bool PassesWithBishop(TChessboard* position, TWhiteNode variant, TQuickTest quickTest) {
  if (position->m_shPliesLeft > 2 && (position->Heur & SH_ZUGZWANGTRIANGLES) == 0 && quickTest(position)) return true;
  return IsMate(variant(position, 1));
}

bool ExtraBishopProbe(TChessboard* position, TWhiteNode variant, TQuickTest quickTest) {
  const int mode = position->OneColourMode();
  SetOneColourMode(position, 0);
  const TChessboard saved = *position;
  bool all = true;
  for (int i = 0; i < 32 && all; ++i) {
    if (!PlaceExtraBishop(position, saved, ExtraBishopProbeSquare(mode & 1, i))) continue;
    all = PassesWithBishop(position, variant, quickTest);
  }
  // Given back in both cases: the caller's record is a root or ply position.
  *position = saved;
  SetOneColourMode(position, mode);
  return all;
}

TSearchResult EdgeFirstBody(TChessboard* position, TBlackBody body) {
  const TProbeSave save(position);
  ++Ctx(position).m_byEdgeProbeDepth;
  HoldKingOnEdge(position, 0);
  const TSearchResult first = body(position);
  --Ctx(position).m_byEdgeProbeDepth;
  save.Restore(position);
  if (IsMate(first)) return RESULT_MATE;
  const TSearchResult second = body(position);
  save.Restore(position);
  return second;
}

}  // namespace

Square ExtraBishopProbeSquare(int colour, int index) {
  const int rank = index / 4;
  const int file = 2 * (index % 4) + ((rank & 1) != 0 ? colour : 1 - colour);
  return static_cast<Square>(file + 8 * rank);
}

TSearchResult EdgeProbeMode1(TChessboard* position) { return EdgeProbe(position, &FindMateMode1); }
TSearchResult EdgeProbeMode1WithMovesLog(TChessboard* position) {
  return EdgeProbe(position, &FindMateMode1WithMovesLog);
}
TSearchResult EdgeProbeMode2(TChessboard* position) { return EdgeProbe(position, &FindMateMode2); }
TSearchResult EdgeProbeMode2WithMovesLog(TChessboard* position) {
  return EdgeProbe(position, &FindMateMode2WithMovesLog);
}

bool ExtraBishopProbeMode1(TChessboard* position) {
  return ExtraBishopProbe(position, &FindMateMode1, &LookForQuickerMateByProblemDepthMode1);
}
bool ExtraBishopProbeMode1WithMovesLog(TChessboard* position) {
  return ExtraBishopProbe(position, &FindMateMode1WithMovesLog, &LookForQuickerMateByProblemDepthMode1);
}
bool ExtraBishopProbeMode2(TChessboard* position) {
  return ExtraBishopProbe(position, &FindMateMode2, &LookForQuickerMateByProblemDepth);
}
bool ExtraBishopProbeMode2WithMovesLog(TChessboard* position) {
  return ExtraBishopProbe(position, &FindMateMode2WithMovesLog, &LookForQuickerMateByProblemDepth);
}

TSearchResult SearchBlackDefencesEdgeFirstMode1(TChessboard* position) {
  return EdgeFirstBody(position, &SearchBlackDefencesMode1);
}
TSearchResult SearchBlackDefencesEdgeFirstMode1WithMovesLog(TChessboard* position) {
  return EdgeFirstBody(position, &SearchBlackDefencesMode1WithMovesLog);
}
TSearchResult SearchBlackDefencesEdgeFirstMode2(TChessboard* position) {
  return EdgeFirstBody(position, &SearchBlackDefencesMode2);
}
TSearchResult SearchBlackDefencesEdgeFirstMode2WithMovesLog(TChessboard* position) {
  return EdgeFirstBody(position, &SearchBlackDefencesMode2WithMovesLog);
}
