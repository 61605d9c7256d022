#include "engine/forcedmate/white_collectors_standin.h"

#include "engine/position/board_moves.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"

namespace {

int CollectAllWhiteMoves(TChessboard* node, TMoveList& list) {
  BuildWhiteMoves(node, list);
  return list.Size();
}

}  // namespace

int CollectWhiteCheckingCandidates(TChessboard* node, TMoveList& list, uint8_t) {
  TMoveList all;
  BuildWhiteMoves(node, all);
  list.Clear();
  for (const TChessMove& move : all) {
    TChessboard* child = CopyToNextPly(node);
    TChessMove made = move;
    if (MakeWhiteMoveLight(child, made) == MOVE_MADE && child->IsBlackInCheck()) list.Append(move);
  }
  return list.Size();
}

int CollectWhiteCandidatesLevel1(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesLevel2(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesLevel3(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesLevel4(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesLevel5(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesLevel6(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesLevel7(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesLevel8(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesLevel9(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesVerifyLevel1(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesVerifyLevel2(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesVerifyLevel3(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesVerifyLevel4(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesVerifyLevel5(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesVerifyLevel6(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesVerifyLevel7(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesVerifyLevel8(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
int CollectWhiteCandidatesVerifyLevel9(TChessboard* node, TMoveList& list, uint8_t) { return CollectAllWhiteMoves(node, list); }
