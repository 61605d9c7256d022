// First-move builders of the forced-mate root entries and the stage-2
// pre-search of the stage 7-9 entries, in their least selective form until
// the stage collectors exist: every legal White move (stage 0: every checking
// move), in generator order, and the fixed first move appended when it is
// legal and not yet listed. The pre-search plays every legal candidate against
// every legal reply. Nothing here claims a mate it did not search.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Capacity the root entries give a first-move list.
constexpr int kRootFirstMoveCapacity = 248;

// (root position, list to fill, fixed first move, knight round-trip flag) -> count.
uint8_t FirstMoveListForStage0(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupAStage1(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupAStage2(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupAStage3(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupAStage4(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupAStage5(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupAStage6(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupAStage7(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupAStage8(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupAStage9(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
// Shared by the entries of groups B and C.
uint8_t FirstMoveListGroupBStage1(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupBStage2(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupBStage3(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupBStage4(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupBStage5(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupBStage6(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupBStage7(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupBStage8(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);
uint8_t FirstMoveListGroupBStage9(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag);

// The builder of a stage: group A (VerifyHeuristics 1) or groups B and C.
template <uint8_t Stage, bool bGroupA>
uint8_t BuildRootFirstMoveList(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t knightFlag) {
#define FFM_BUILDER_CASE_(S)                                                          \
  if constexpr (Stage == S) {                                                         \
    if constexpr (bGroupA) return FirstMoveListGroupAStage##S(root, list, fixed, knightFlag); \
    else return FirstMoveListGroupBStage##S(root, list, fixed, knightFlag);           \
  }
  if constexpr (Stage == 0) return FirstMoveListForStage0(root, list, fixed, knightFlag);
  FFM_BUILDER_CASE_(1) FFM_BUILDER_CASE_(2) FFM_BUILDER_CASE_(3) FFM_BUILDER_CASE_(4) FFM_BUILDER_CASE_(5)
  FFM_BUILDER_CASE_(6) FFM_BUILDER_CASE_(7) FFM_BUILDER_CASE_(8) FFM_BUILDER_CASE_(9)
#undef FFM_BUILDER_CASE_
  static_assert(Stage <= 9, "forced-mate stages are 0..9");
  return 0;
}

// Stage-2 pre-search of the stage 7-9 root entries: one White-to-move node on
// the root position itself (White mates against every reply, each searched
// by the stage-2 instance of the group with the stage-3 retry). The depth-11
// form and the 0x7fff ("QuickerDepth") form of each group. The moves log is
// never written. At the first multithreaded levels the candidates go to a
// stage-2 level whose slots carry the depth the workers accept (11 or 0x7fff),
// so that its workers search them rather than report 0 unsearched.
bool PreSearchStages7to9GroupA(TChessboard* root, uint16_t n);
bool PreSearchStages7to9GroupAQuickerDepth(TChessboard* root, uint16_t n);
bool PreSearchStages7to9GroupB(TChessboard* root, uint16_t n);
bool PreSearchStages7to9GroupBQuickerDepth(TChessboard* root, uint16_t n);
bool PreSearchStages7to9GroupC(TChessboard* root, uint16_t n);
bool PreSearchStages7to9GroupCQuickerDepth(TChessboard* root, uint16_t n);

// The pre-search of a root entry's group and depth half.
template <uint8_t VerifyHeuristics, int16_t LookForQuickerMateDepth>
bool RunRootPreSearch(TChessboard* root) {
  constexpr bool kQuicker = LookForQuickerMateDepth == 0x7fff;
  if constexpr (VerifyHeuristics == 1) {
    return kQuicker ? PreSearchStages7to9GroupAQuickerDepth(root, 0x7fff) : PreSearchStages7to9GroupA(root, 0x7fff);
  } else if constexpr (VerifyHeuristics == 0) {
    return kQuicker ? PreSearchStages7to9GroupBQuickerDepth(root, 0x7fff) : PreSearchStages7to9GroupB(root, 0x7fff);
  } else {
    return kQuicker ? PreSearchStages7to9GroupCQuickerDepth(root, 0x7fff) : PreSearchStages7to9GroupC(root, 0x7fff);
  }
}
