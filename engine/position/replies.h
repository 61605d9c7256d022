// Look-ahead tests on Black's replies and small capture and flight tests.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"

// Black's replies in the position (Black to move): the evasions when in
// check; otherwise the moves of every Black man in square order followed by
// a pass when the one-colour mode allows Black to pass.
void BuildBlackReplies(TChessboard* position, TMoveList* replies);

// Plays each of Black's replies on the next ply and asks `test` of every one
// that is made. False as soon as a reply refutes White's line or fails the
// test; `anyLegal` tells whether any reply was made.
template <typename Test>
bool DoAllBlackRepliesPass(TChessboard* position, Test test, bool* anyLegal) {
  TMoveList replies;
  BuildBlackReplies(position, &replies);
  *anyLegal = false;
  for (TChessMove reply : replies) {
    TChessboard* next = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(next, reply, 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE) return false;
    *anyLegal = true;
    if (!test(next)) return false;
  }
  return true;
}

// As above, and true without a legal reply only when Black is mated.
template <typename Test>
bool DoAllBlackRepliesPassOrMate(TChessboard* position, Test test) {
  bool anyLegal = false;
  return DoAllBlackRepliesPass(position, test, &anyLegal) && (anyLegal || position->IsBlackInCheck());
}

// Black to move: true when Black is mated, or has legal replies and each of
// them allows White a mate in one.
bool DoAllBlackRepliesAllowMateInOne(TChessboard* position);

// White to move: true when some White pawn move to `target` leaves Black only
// replies that allow mate in one.
bool CanWhitePawnMoveToSquareMateInTwo(TChessboard* position, Square target);

// White to move: true when the man that just moved gives single check and
// White can capture it.
bool CanWhiteCaptureCheckingMover(TChessboard* position);

// True when the White king has a neighbour square free of White men that
// Black does not attack (the king lifted for the test).
bool HasWhiteKingFlightSquare(TChessboard* position);

// The square of the only Black man able to capture on `sq` when that man is
// a Black pawn no Black man defends; else 0.
Square FindSoleUndefendedBlackPawnCapturer(TChessboard* position, Square sq);

// Adds to `list` (not cleared) the squares of White rooks, bishops and
// knights frozen by a pin.
void ListImmobilisedWhitePieces(TChessboard* position, TSquareList* list);

// Position after a Black capture: false only when the captured White man was
// frozen by a pin and White cannot safely recapture; else true.
bool IsLastCaptureSafeFromRecapture(TChessboard* position);

// True when, after the man on `from` is moved to `to`, White can win the man
// on (file, rank). The position is unchanged on return.
bool CanWhiteWinManAfterMove(TChessboard* position, int8_t file, int8_t rank, Square from, Square to);
