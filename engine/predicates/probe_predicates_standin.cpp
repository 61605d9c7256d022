#include "engine/predicates/probe_predicates_standin.h"

#include "engine/position/white_moves.h"

bool IsSettingsReplyForLastMove(const TChessboard*) { return false; }
bool IsWhiteFigureTrappedByPawns(const TChessboard*, Square) { return false; }
bool CanBlackPawnPromoteSafely(const TChessboard*) { return false; }
uint8_t CountMovableWhiteFigures(const TChessboard* position) {
  return static_cast<uint8_t>(position->WhitePieceCount());
}

bool DoesWhiteMoveForceMateWithin13Plies(TChessboard*, const TChessMove&) { return false; }
Square GetSquareBetweenKings(const TChessboard*) { return NO_SQUARE; }
uint8_t CountBlackFiguresWithLegalMove(TChessboard*, uint8_t) { return 255; }
Square FindQualifyingBlackPawnSquare(TChessboard*) { return NO_SQUARE; }
bool CanWhiteKingStepIntoOpposition(TChessboard*) { return false; }
int CollectWhiteCheckingCandidatesForFallback(TChessboard*, TMoveList& moves) {
  moves.Clear();
  return 0;
}

int AddWhiteCapturesOnSquare(TChessboard* position, Square square, TMoveList& moves) {
  TMoveList all;
  BuildWhiteMoves(position, all);
  int added = 0;
  for (const TChessMove& move : all) {
    if (move.To != square) continue;
    moves.Append(move);
    ++added;
  }
  return added;
}

bool ProbeQueenZugzwangTriangles(TChessboard*) { return false; }
bool ProbeQueenZugzwangTrianglesMode1(TChessboard*) { return false; }
bool CanBlackPawnCaptureWhitePiece(TChessboard*) { return false; }
bool IsListedBlackFigureNextToFreeBlackPawn(TChessboard*) { return false; }
bool CanWhitePieceMoveToSquare(TChessboard*, Square) { return true; }
uint8_t CheckHeuristicCut(TChessboard*, TChessMove*) { return 0; }
uint8_t GetBlackKingAreaWidth(TChessboard*) { return 0; }
uint8_t GetBlackKingAreaWidthAfterMove(TChessboard*) { return 255; }
