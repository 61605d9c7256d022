// A heuristic set saved together with the board it was chosen for, so that a
// later search from that board (or a position reached from it) runs under the
// same set.
#pragma once

#include <cstdint>

struct TChessboard;

struct THeuristicsSnapshot {
  uint8_t m_aBoard[64] = {};
  int8_t m_cPriority = 0;  // 0 empty, 1 ordinary solve, -1 saved while solving from the current position
  uint32_t Heur = 0;
  uint32_t HeurParams = 0;
  uint8_t m_bEdgeStrict = 0, m_bEdgeAlmostStrict = 0, m_bAssertSurroundedStrict = 0;
  int8_t m_nCornerMax = 0;
  uint8_t m_nDLFU = 0;
  uint8_t m_sqDLFU[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t m_sqDLFUOrigin[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t m_bDLFUInclPawns = 0, m_bDLFUSetAtRoot = 0;
  int8_t m_sqKeyWhiteFigure = -1;
  int8_t m_nKeyLine = -1;          // problem
  int16_t m_shKeyDiagonal = -1;    // problem
  uint16_t m_nRelaxDeferCheckMoves = 0, m_nRelaxDeferCheckMark = 0, m_nSaveQueenRookPlies = 0;
  uint8_t m_bSaveQueenRookIsRook = 0;
  uint8_t m_nRelaxOnCaptures = 0, m_bRelaxCapturesInclPawns = 0, m_bRelaxOnAdvancedPawn = 0,
          m_bRelaxExtEdgeOnly = 0, m_bSkipDeferCheckIfNoBalanceChange = 0, m_bAutoRelaxEdge = 0;
  uint8_t m_bEdgeInclCorner = 0, m_nDontLoseInclPawns = 0, m_nDontLoseAllowance = 0;
  uint8_t m_bKeepMovesLogOpen = 0, m_bPreSearchPatterns = 0, m_bRunPassWithoutHeuristics = 0;
  uint8_t m_bCanApplyDLFUDynamically = 0, m_bPromotedMoveStrict = 0;
  uint8_t FFMStage = 0, m_nFFMStageLimit = 0, m_nFFMStageBase = 0, m_nFFMMode = 0;
  int8_t m_nFFMOffset = -1;
  uint8_t m_bFFMCustom = 0, m_bFFMPreliminary = 0;
  uint32_t m_uSavedHeur = 0;
  uint8_t m_nUnmarkedBlackPieces = 0, m_sqMainDiagonal = 0xFF, m_sqKeyWhiteFigureSecond = 0xFF,
          m_bSaveQueenRookParam = 0;
  uint8_t m_bSafeMode = 0;         // problem
  int16_t m_shLFQMDepth = -1;      // problem

  bool operator==(const THeuristicsSnapshot&) const = default;
};

// Fills every field from the position, its search context and its problem;
// priority -1 when bFromCurrentPosition, else 1.
void SaveHeuristicsSnapshot(THeuristicsSnapshot* snapshot, const TChessboard* position, bool bFromCurrentPosition);

// Writes the saved set into the position when the problem's start board is
// the saved board; the problem's SafeMode and look-for-quicker-mate depth are
// written whenever the snapshot is not empty. True when the set was written.
bool RestoreHeuristicsSnapshot(const THeuristicsSnapshot& snapshot, TChessboard* position);
