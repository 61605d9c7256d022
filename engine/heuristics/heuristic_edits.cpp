#include "engine/heuristics/heuristic_edits.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/chessboard.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/predicates/surround_strictness_standin.h"

namespace {

THeuristicParams* ParamsOf(TChessboard* position) {
  return position->m_pSearchContext ? &position->m_pSearchContext->m_State.p.m_HeurParams : nullptr;
}

// White's pieces are exactly one queen and one bishop (pawns not counted).
bool HasQueenAndBishopOnly(const TChessboard* position) {
  return position->WhitePieceCount() == 2 && position->m_nWhiteQueens == 1 && position->m_nWhiteBishops == 1;
}

// Number of White's queens, rooks, bishops and knights.
int WhiteFigures(const TChessboard* position) { return position->WhitePieceCount(); }

int KingDistance(int fileA, int rankA, int fileB, int rankB) {
  const int df = fileA > fileB ? fileA - fileB : fileB - fileA;
  const int dr = rankA > rankB ? rankA - rankB : rankB - rankA;
  return df > dr ? df : dr;
}

uint8_t CountLiftedKingFlights(TChessboard* position) {
  TFigureLift lift(position, position->BlackKingSquare());
  return CountBlackKingFlightSquares(position);
}

// The king has no flight: strict when the box is tight enough.
void DecideWithoutFlight(TChessboard* position, THeuristicParams& params) {
  const int kf = position->m_cBlackKingFile, kr = position->m_cBlackKingRank;
  const uint8_t box = CountBlackKingBoxSquares(position);
  const uint8_t attacks = CountWhiteAttacksAroundSquare(position, kf, kr);
  if (position->BlackKingEdgeDistance() != 0) {
    if (box < 4 || attacks < 5) return;
    if (WhiteFigures(position) > 2 || CountBlackKingSecondRingFreeSquares(position) < 7)
      params.m_bAssertSurroundedStrict = 1;
    return;
  }
  if (box < 3 || WhiteFigures(position) <= 2) return;
  if (CountWhiteCapturesNextToBlackKing(position) < 3) return;
  if (CountBlackKingSecondRingFreeSquares(position) < 3) params.m_bAssertSurroundedStrict = 1;
}

// One flight: strict when a check that takes it leaves Black a single escape
// next to the king's square.
void DecideWithOneFlight(TChessboard* position, THeuristicParams& params) {
  const int kf = position->m_cBlackKingFile, kr = position->m_cBlackKingRank;
  TMoveList checks;
  SearchWhiteChecksWithKingSteps(position, NO_SQUARE, checks);
  for (const TChessMove& check : checks) {
    if (CountBlackKingFlightSquaresAfterMove(position, check) != 0) continue;
    TChessboard* child = CopyToNextPly(position);
    TChessMove played = check;
    if (MakeWhiteMove(child, played) != MOVE_MADE) continue;
    TChessMove reply{};
    const uint8_t answer = CanBlackAvoidMateOnKingMove(child, &reply, NO_SQUARE);
    if (answer == 0) continue;
    if (answer == 1 && KingDistance(FileOf(reply.To), RankOf(reply.To), kf, kr) == 1) {
      params.m_bAssertSurroundedStrict = 1;
      return;
    }
  }
}

}  // namespace

bool SwapEdgeHeuristicForAssertSurrounded(TChessboard* position) {
  const THeuristicParams* params = ParamsOf(position);
  if (!params || params->m_nFFMCustomLimit != 0) return false;
  if (!(position->Heur & SH_KEEPKINGONTHEEDGE) || params->m_bEdgeStrict == 0) return false;
  if (!HasQueenAndBishopOnly(position)) return false;
  position->Heur = (position->Heur & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
  RecomputeHeurParams(position);
  return true;
}

void ClearKeyWhiteFigureAndFindForcedMate(TChessboard* position) {
  if (position->Heur & SH_KEYWHITEFIGURE) {
    position->Heur &= ~SH_KEYWHITEFIGURE;
    RecomputeHeurParams(position);
  }
  if (position->Heur & SH_FINDFORCEDMATE) {
    position->Heur &= ~SH_FINDFORCEDMATE;
    RecomputeHeurParams(position);
  }
}

bool ApplyPreliminaryHeuristics(TChessboard* position) {
  THeuristicParams* params = ParamsOf(position);
  if (!params || params->m_bFFMPreliminary == 0 || !(position->Heur & SH_FINDFORCEDMATE)) return false;
  params->m_uSavedHeur = position->Heur;
  position->Heur = (position->Heur & ~(SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGONTHEEDGE)) | SH_KEEPKINGWITHINEXTEDGE;
  RecomputeHeurParams(position);
  return true;
}

void DecideStrictAssertBlackKingSurrounded(TChessboard* position) {
  THeuristicParams* params = ParamsOf(position);
  if (!params || !position->HasBlackKing()) return;
  const uint8_t flights = CountLiftedKingFlights(position);
  if (flights == 0)
    DecideWithoutFlight(position, *params);
  else if (flights == 1)
    DecideWithOneFlight(position, *params);
}

void TryFallbackToSavedHeuristics(TChessboard* position) {
  if (position->m_pSearchContext == nullptr) return;
  TSearchState::Plain& state = position->m_pSearchContext->m_State.p;
  if (state.m_bInitialEdgeHeuristicsPass == 0 || (position->Heur & SH_FINDFORCEDMATE) == 0) return;
  state.m_uSavedHeur = position->Heur;
  position->Heur = (position->Heur & ~(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) | SH_KEEPKINGWITHINEXTEDGE;
  position->HeurParams = ComputeHeurParams(position);
}
