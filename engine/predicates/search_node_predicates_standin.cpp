#include "engine/predicates/search_node_predicates_standin.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristics_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/history.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/search_lookups.h"

bool IsBlackKingEdgeStepAllowed(TChessboard*) { return false; }
TSearchResult RetrySearchWithKingZoneMarks(TChessboard*) { return RESULT_NO_MATE; }
TSearchResult RetrySearchWithKingZoneMarksWithMovesLog(TChessboard*) { return RESULT_NO_MATE; }
bool AreWhiteKnightsCloseToBlackKing(TChessboard*) { return false; }
bool IsMateForEveryBishopSquare(TChessboard*) { return false; }
bool IsMateForEveryBishopSquareWithMovesLog(TChessboard*) { return false; }

int AnalyseSeaSnake(TChessboard* position, TMoveList& moves, uint8_t* decided) {
  *decided = 0;
  BuildWhiteMoves(position, moves);
  return moves.Size();
}

int FilterMovesAgainstMovesMap(TChessboard*, TMoveList& moves) { return moves.Size(); }
int CollectStoredMovesForPosition(TChessboard*, TMoveList& moves) {
  moves.Clear();
  return 0;
}
bool FindWhitePinnerTowardKeySquare(TChessboard*) { return false; }
int TryWhiteChecksAgainstReplies(TChessboard* position, TMoveList& moves) {
  BuildWhiteMoves(position, moves);
  return moves.Size();
}
int RateAndSortWhiteMoves(TChessboard*, TMoveList& moves) { return moves.Size(); }
bool MatchesZugzwangTrianglePattern(const TChessboard*) { return false; }
void MoveZugzwangTrianglePreferred(TChessboard*, TMoveList&) {}

bool AreDLFUFiguresStillBlocked(TChessboard*) { return false; }

Square FindPinnedBlackPieceOnRank(TChessboard* position) {
  // A pin is assumed: the answer is a square, never NO_SQUARE.
  return position->m_LastMove.To < 64 ? position->m_LastMove.To : Square{0};
}
bool IsLastMovedFigureEnPrise(TChessboard*) { return false; }
uint8_t GetMinMovesToMate(TChessboard*, uint8_t, uint8_t) { return 0; }
uint8_t GetMinMovesToMateWhenNoCapture(TChessboard*, uint8_t, uint8_t) { return 0; }

bool CopyToPlyStackAndTestMateInOne(TChessboard* position) {
  TChessboard* copy = CopyToNextPly(position);
  copy->m_pParent = position->m_pParent;
  return IsMateInOne(copy);
}

uint8_t MakeBlackNullMove(TChessboard* position) {
  const Square king = position->BlackKingSquare();
  TChessMove pass{king, king, 0, 0};
  return MakeBlackMove(position, pass, 1);
}

bool IsMoveAlongDirection(const TChessMove& move, int fileStep, int rankStep) {
  const int df = FileOf(move.To) - FileOf(move.From), dr = RankOf(move.To) - RankOf(move.From);
  if (df == 0 && dr == 0) return false;
  const bool line = df == 0 || dr == 0 || df == dr || df == -dr;
  if (!line) return false;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  return (sf == fileStep && sr == rankStep) || (sf == -fileStep && sr == -rankStep);
}

int ListMovesAroundSquare(TChessboard* position, int file, int rank, TMoveList& moves) {
  moves.Clear();
  const int kf = position->m_cBlackKingFile, kr = position->m_cBlackKingRank;
  const bool sharesLine = file == kf || rank == kr;
  for (int dr = -1; dr <= 1; ++dr)
    for (int df = -1; df <= 1; ++df) {
      const int f = file + df, r = rank + dr;
      if ((df == 0 && dr == 0) || !IsOnBoard(f, r) || IsWhite(position->m_aBoard[MakeSquare(f, r)])) continue;
      const bool onKingLine = f == kf || r == kr;
      const bool onKingDiagonal = f - kf == r - kr || f - kf == kr - r;
      if (sharesLine ? onKingLine : onKingDiagonal) continue;
      moves.Append(MakeSquare(file, rank), MakeSquare(f, r));
    }
  return moves.Size();
}
