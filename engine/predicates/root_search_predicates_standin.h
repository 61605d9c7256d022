// Services of later subsystems (predicates, candidate collectors, reply
// filters, global register) that the root-move search, the stage-3 node and
// the zugzwang-triangle and recapture tests call. Each keeps the search
// correct without heuristics: every move is kept, nothing is cut, and no
// result is claimed that was not searched. Their subsystems replace them.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// The first proposed triangle move keeps the pattern (true: order kept).
bool IsTriangleQueenMoveSound(TChessboard* position, const TChessMove& move);
// White's moves onto `square` (the list is replaced); legality is left to the maker.
int WhiteCheckEvasionToSquare(TChessboard* position, Square square, TMoveList& moves);
// The global register settles Black's replies: 0 (it knows nothing).
int PlayRegisteredBlackReplies(TChessboard* position, uint8_t flag);
// Black men on b2..g7 whose squares are not in the position's DLFU list.
uint8_t CountInnerBlackPiecesOutsideDLFUList(const TChessboard* position);
// The knight round-trip test of the stage-0 node: false.
bool IsWhiteKnightRoundTripCapture(TChessboard* position, int n);
// Candidate collectors of the template search: every White move, in generator order.
int CollectWhiteCandidates(TChessboard* position, int level, TMoveList& moves);
int CollectWhiteCandidatesLevel3(TChessboard* position, TMoveList& moves);
// Black-reply filters: every reply kept in its order (the count).
int FilterBlackReplies(TChessboard* position, TMoveList& replies);
int FilterBlackRepliesLevel2(TChessboard* position, TMoveList& replies);

struct TProblem;
// The global register's single-queen probe for a slot: 0 (it proves nothing).
uint8_t ProbeGlobalRegisterForMate(TChessboard* position, uint8_t slot);
// Adds the heuristic key pair to the problem's own key set (it lives and dies
// with the problem); the first time only, one more expected pass. Locks the
// problem's critical section.
void InsertKeyPairOnce(TProblem* problem, uint32_t heur, uint32_t heurParams);
