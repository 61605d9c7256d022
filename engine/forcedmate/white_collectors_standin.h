// White candidate collectors of the forced-mate node, in their plainest sound
// form until the root-move-list subsystem brings the real ones: the checking
// collector keeps White's checking moves, every level collector keeps all of
// White's moves (the node's move maker refuses the illegal ones). The knight
// round-trip flag adds nothing here, since every move is listed already.
// Each replaces `list` and returns its count.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

int CollectWhiteCheckingCandidates(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);

int CollectWhiteCandidatesLevel1(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesLevel2(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesLevel3(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesLevel4(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesLevel5(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesLevel6(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesLevel7(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesLevel8(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesLevel9(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);

int CollectWhiteCandidatesVerifyLevel1(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesVerifyLevel2(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesVerifyLevel3(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesVerifyLevel4(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesVerifyLevel5(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesVerifyLevel6(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesVerifyLevel7(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesVerifyLevel8(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
int CollectWhiteCandidatesVerifyLevel9(TChessboard* node, TMoveList& list, uint8_t bKnightRoundTrip);
