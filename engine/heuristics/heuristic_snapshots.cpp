#include "engine/heuristics/heuristic_snapshots.h"

#include <cstring>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "engine/predicates/analysis_helpers_standin.h"
#include "problems/problem.h"

namespace {

// The parameters carried one to one between the record and the context.
template <typename Record, typename Params>
void CopyCarriedParameters(Record& to, const Params& from) {
  to.m_bEdgeStrict = from.m_bEdgeStrict;
  to.m_bEdgeAlmostStrict = from.m_bEdgeAlmostStrict;
  to.m_bAssertSurroundedStrict = from.m_bAssertSurroundedStrict;
  to.m_nCornerMax = from.m_nCornerMax;
  to.m_bDLFUInclPawns = from.m_bDLFUInclPawns;
  to.m_bDLFUSetAtRoot = from.m_bDLFUSetAtRoot;
  to.m_nRelaxDeferCheckMoves = from.m_nRelaxDeferCheckMoves;
  to.m_nRelaxDeferCheckMark = from.m_nRelaxDeferCheckMark;
  to.m_nSaveQueenRookPlies = from.m_nSaveQueenRookPlies;
  to.m_bSaveQueenRookIsRook = from.m_bSaveQueenRookIsRook;
  to.m_nRelaxOnCaptures = from.m_nRelaxOnCaptures;
  to.m_bRelaxCapturesInclPawns = from.m_bRelaxCapturesInclPawns;
  to.m_bRelaxOnAdvancedPawn = from.m_bRelaxOnAdvancedPawn;
  to.m_bRelaxExtEdgeOnly = from.m_bRelaxExtEdgeOnly;
  to.m_bSkipDeferCheckIfNoBalanceChange = from.m_bSkipDeferCheckIfNoBalanceChange;
  to.m_bAutoRelaxEdge = from.m_bAutoRelaxEdge;
  to.m_bEdgeInclCorner = from.m_bEdgeInclCorner;
  to.m_nDontLoseInclPawns = from.m_nDontLoseInclPawns;
  to.m_nDontLoseAllowance = from.m_nDontLoseAllowance;
  to.m_bKeepMovesLogOpen = from.m_bKeepMovesLogOpen;
  to.m_bPreSearchPatterns = from.m_bPreSearchPatterns;
  to.m_bRunPassWithoutHeuristics = from.m_bRunPassWithoutHeuristics;
  to.m_bCanApplyDLFUDynamically = from.m_bCanApplyDLFUDynamically;
  to.m_bPromotedMoveStrict = from.m_bPromotedMoveStrict;
  to.FFMStage = from.FFMStage;
  to.m_nFFMStageLimit = from.m_nFFMStageLimit;
  to.m_nFFMStageBase = from.m_nFFMStageBase;
  to.m_nFFMMode = from.m_nFFMMode;
  to.m_nFFMOffset = from.m_nFFMOffset;
  to.m_bFFMCustom = from.m_bFFMCustom;
  to.m_bFFMPreliminary = from.m_bFFMPreliminary;
  to.m_uSavedHeur = from.m_uSavedHeur;
  to.m_nUnmarkedBlackPieces = from.m_nUnmarkedBlackPieces;
  to.m_sqMainDiagonal = from.m_sqMainDiagonal;
  to.m_sqKeyWhiteFigureSecond = from.m_sqKeyWhiteFigureSecond;
  to.m_bSaveQueenRookParam = from.m_bSaveQueenRookParam;
}

void SaveDLFULists(THeuristicsSnapshot* snapshot, const THeuristicParams& params) {
  snapshot->m_nDLFU = params.m_nDLFU;
  for (int i = 0; i < 8; ++i) {
    const bool used = i < params.m_nDLFU;
    snapshot->m_sqDLFU[i] = used ? params.m_sqDLFU[i] : NO_SQUARE;
    snapshot->m_sqDLFUOrigin[i] = used ? params.m_sqDLFUOrigin[i] : NO_SQUARE;
  }
}

// Saved squares are root squares: the position's list follows each man to
// where it stands now.
void RestoreDLFULists(const THeuristicsSnapshot& snapshot, TChessboard* position, THeuristicParams& params) {
  params.m_nDLFU = snapshot.m_nDLFU > 8 ? 8 : snapshot.m_nDLFU;
  for (int i = 0; i < 8; ++i) {
    const Square saved = snapshot.m_sqDLFU[i];
    position->m_aDLFUSquares[i] = saved >= 64 ? NO_SQUARE : TrackFigureFromRootSquare(position, saved);
    params.m_sqDLFU[i] = saved;
    params.m_sqDLFUOrigin[i] = snapshot.m_sqDLFUOrigin[i];
  }
}

const TChessboard* StartBoardOf(const TProblem* problem) { return problem ? problem->StartPosition() : nullptr; }

}  // namespace

void SaveHeuristicsSnapshot(THeuristicsSnapshot* snapshot, const TChessboard* position, bool bFromCurrentPosition) {
  std::memcpy(snapshot->m_aBoard, position->m_aBoard, sizeof snapshot->m_aBoard);
  snapshot->m_cPriority = bFromCurrentPosition ? -1 : 1;
  snapshot->Heur = position->Heur;
  snapshot->HeurParams = position->HeurParams;
  if (const TSearchContext* context = position->m_pSearchContext) {
    const THeuristicParams& params = context->m_State.p.m_HeurParams;
    CopyCarriedParameters(*snapshot, params);
    SaveDLFULists(snapshot, params);
    snapshot->m_sqKeyWhiteFigure = static_cast<int8_t>(params.m_sqKeyWhiteFigure);
  }
  if (const TProblem* problem = position->m_pProblem) {
    snapshot->m_nKeyLine = problem->m_nKeyLine;
    snapshot->m_shKeyDiagonal = problem->m_shKeyDiagonal;
    snapshot->m_bSafeMode = problem->m_bSafeMode.load() ? 1 : 0;
    snapshot->m_shLFQMDepth = problem->m_shLFQMDepth;
  }
}

bool RestoreHeuristicsSnapshot(const THeuristicsSnapshot& snapshot, TChessboard* position) {
  if (snapshot.m_cPriority == 0) return false;
  TProblem* problem = position->m_pProblem;
  if (problem) {
    problem->m_bSafeMode = snapshot.m_bSafeMode != 0;
    problem->m_shLFQMDepth = snapshot.m_shLFQMDepth;
  }
  const TChessboard* start = StartBoardOf(problem);
  if (!start || std::memcmp(start->m_aBoard, snapshot.m_aBoard, sizeof snapshot.m_aBoard) != 0) return false;
  if (!position->m_pSearchContext) return false;
  position->Heur = snapshot.Heur;
  position->HeurParams = snapshot.HeurParams;
  THeuristicParams& params = position->m_pSearchContext->m_State.p.m_HeurParams;
  CopyCarriedParameters(params, snapshot);
  params.m_sqKeyWhiteFigure = static_cast<Square>(snapshot.m_sqKeyWhiteFigure);
  problem->m_nKeyLine = snapshot.m_nKeyLine;
  problem->m_shKeyDiagonal = snapshot.m_shKeyDiagonal;
  RestoreDLFULists(snapshot, position, params);
  if (position->Heur & SH_KEYWHITEFIGURE) {
    const Square key = params.m_sqKeyWhiteFigure;
    params.m_bKeyWhiteFigureIsRook = key < 64 && position->m_aBoard[key] == WHITE_ROOK;
  }
  return true;
}
