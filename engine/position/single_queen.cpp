#include "engine/position/single_queen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/position/attacks.h"
#include "engine/position/make_move.h"
#include "engine/position/reach.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/predicates/single_queen_white_standin.h"
#include "engine/search/mate_in_one.h"
#include "problems/problem.h"

namespace {

constexpr int8_t kIllegalWhiteMoveScore = 127;
constexpr int8_t kUnguardedNextToKingScore = 126;
constexpr uint8_t kNoFreeNeighbourScore = 128;  // -128: such moves come first
constexpr uint8_t kIllegalReplyScore = 255;
constexpr Square kNoTarget = 255;

int Sign(int v) { return (v > 0) - (v < 0); }

// A target square as file and rank; "no target" (255) reads as file 7, rank -1.
struct TFileRank {
  int file, rank;
};
TFileRank TargetFileRank(Square target) {
  if (target == kNoTarget) return {7, -1};
  return {FileOf(target), RankOf(target)};
}

TSearchState::Plain& StateOf(const TChessboard* position) { return position->m_pSearchContext->m_State.p; }

bool IsSingleQueenMateFlagSet(const TChessboard* position) {
  return position->m_pSearchContext != nullptr && StateOf(position).m_bSingleQueenMateFlag != 0;
}

void SortBySignedScore(TChessMove* moves, uint8_t count) {
  std::stable_sort(moves, moves + count,
                   [](const TChessMove& a, const TChessMove& b) { return a.Score() < b.Score(); });
}

void SortByUnsignedScore(TChessMove* moves, uint8_t count) {
  std::stable_sort(moves, moves + count, [](const TChessMove& a, const TChessMove& b) { return a.Flag < b.Flag; });
}

// ---- mode 1: White has not exactly one queen ----

bool ScorePawnMovesFirst(TChessboard* position, uint8_t count, TChessMove* moves) {
  if (position->m_nWhitePawns == 0) return false;
  for (int i = 0; i < count; ++i) {
    TChessMove& move = moves[i];
    const bool pawn = (position->m_aBoard[move.From] & KIND_MASK) == PAWN;
    const bool doubleStep = pawn && std::abs(move.To - move.From) == 16;
    move.SetScore(doubleStep ? 0 : pawn ? 1 : 32);
  }
  SortBySignedScore(moves, count);
  return false;
}

// ---- mode 2: one queen, targets not fixed yet ----

// Whether Black can use square X (file, rank) of a corner block.
bool IsSquareAvailableToBlack(TChessboard* position, int file, int rank) {
  const Square x = MakeSquare(file, rank);
  const Square king = position->BlackKingSquare();
  const uint8_t checker = position->m_cBlackKingChecker;
  if (checker == NO_CHECKER || checker == x) {
    if (Chebyshev(x, king) <= 1 && !IsSquareAttackedByWhite(position, file, rank)) return true;
    Square found = NO_SQUARE;
    return FindLegalBlackMoveToSquare(position, static_cast<int8_t>(file), static_cast<int8_t>(rank), &found) != 0;
  }
  if (Chebyshev(x, king) != 1) return false;
  TFigureLift lift(position, king);
  return !IsSquareAttackedByWhiteScan(position, file, rank);
}

bool IsCornerClosed(TChessboard* position, int cornerFile, int cornerRank) {
  const int fileStep = cornerFile == 0 ? 1 : -1, rankStep = cornerRank == 0 ? 1 : -1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (IsSquareAvailableToBlack(position, cornerFile + i * fileStep, cornerRank + j * rankStep)) return false;
  return true;
}

// The closed corner nearest the Black king (a1, a8, h8, h1 win ties in this order), or 255.
Square ChooseTargetCorner(TChessboard* position) {
  static constexpr Square kCorners[4] = {0, 56, 63, 7};
  Square best = kNoTarget;
  int bestDistance = 99;
  for (Square corner : kCorners) {
    if (!IsCornerClosed(position, FileOf(corner), RankOf(corner))) continue;
    const int distance = Chebyshev(corner, position->BlackKingSquare());
    if (distance < bestDistance) {
      best = corner;
      bestDistance = distance;
    }
  }
  return best;
}

// Score of a made White move: the largest Manhattan distance to the target of
// the Black king's free neighbours, or 128 when none is free.
uint8_t ScoreByFreeNeighbours(const TChessboard* child, TFileRank target) {
  static constexpr int kSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
  int best = -1;
  for (const auto& step : kSteps) {
    const int f = child->m_cBlackKingFile + step[0], r = child->m_cBlackKingRank + step[1];
    if (!IsOnBoard(f, r) || IsSquareAttackedByWhite(child, f, r)) continue;
    best = std::max(best, std::abs(f - target.file) + std::abs(r - target.rank));
  }
  return best < 0 ? kNoFreeNeighbourScore : static_cast<uint8_t>(best);
}

bool ScoreMovesTowardCorner(TChessboard* position, uint8_t count, TChessMove* moves) {
  const TFileRank target = TargetFileRank(ChooseTargetCorner(position));
  for (int i = 0; i < count; ++i) {
    TChessMove move = moves[i];
    TChessboard* child = CopyToNextPly(position);
    uint8_t score;
    if (MakeWhiteMove(child, move) != MOVE_MADE)
      score = kIllegalWhiteMoveScore;
    else if (Chebyshev(move.To, child->BlackKingSquare()) <= 1 &&
             !IsSquareAttackedByWhite(child, FileOf(move.To), RankOf(move.To)))
      score = kUnguardedNextToKingScore;
    else
      score = ScoreByFreeNeighbours(child, target);
    moves[i].Flag = score;
  }
  SortBySignedScore(moves, count);
  return false;
}

// ---- mode 3: one queen, targets fixed ----

// The square of White's only queen: from the piece lists while they are
// complete, else found on the board (the list entry may be stale then).
Square WhiteQueenSquare(const TChessboard* position) {
  if (position->m_bWhitePieceSquaresValid) return position->m_cWhiteQueenSquare;
  for (int sq = 0; sq < 64; ++sq)
    if (position->m_aBoard[sq] == WHITE_QUEEN) return static_cast<Square>(sq);
  return NO_SQUARE;
}

struct TDriveGeometry {
  int kingFile, kingRank;
  int targetFile, targetRank;
  int stepFile, stepRank;  // sign of the king's offset from the target
  int fileWeight, rankWeight;
  int sFile, sRank;  // the square one step from the king away from the target, clamped
  bool stepFileOnBoard, stepRankOnBoard;
  bool sAttackedWithoutQueen;
};

TDriveGeometry DriveGeometry(TChessboard* position, Square target) {
  TDriveGeometry g;
  const TFileRank t = TargetFileRank(target);
  g.kingFile = position->m_cBlackKingFile;
  g.kingRank = position->m_cBlackKingRank;
  g.targetFile = t.file;
  g.targetRank = t.rank;
  const int df = g.kingFile - t.file, dr = g.kingRank - t.rank;
  const bool rankFarther = std::abs(df) < std::abs(dr);
  g.fileWeight = rankFarther ? 1 : 2;
  g.rankWeight = rankFarther ? 2 : 1;
  g.stepFile = Sign(df);
  g.stepRank = Sign(dr);
  const int unclampedFile = g.kingFile + g.stepFile, unclampedRank = g.kingRank + g.stepRank;
  g.stepFileOnBoard = unclampedFile >= 0 && unclampedFile < 8;
  g.stepRankOnBoard = unclampedRank >= 0 && unclampedRank < 8;
  g.sFile = std::clamp(unclampedFile, 0, 7);
  g.sRank = std::clamp(unclampedRank, 0, 7);
  const Square queen = WhiteQueenSquare(position);
  std::optional<TFigureLift> lift;
  if (queen < 64) lift.emplace(position, queen);
  g.sAttackedWithoutQueen = IsSquareAttackedByWhite(position, g.sFile, g.sRank);
  return g;
}

// Penalty when the destination lies on the wrong side of the king along one axis.
int SidePenalty(bool stepOnBoard, int destination, int king, int step, int target) {
  if (!stepOnBoard && destination == king) return 0;
  if (Sign(destination - king) == step) return 0;
  return king != target ? 15 : 1;
}

int8_t DriveScore(const TDriveGeometry& g, Square to) {
  const int vf = FileOf(to), vr = RankOf(to);
  const int w = std::abs(vr - g.sRank), b = std::abs(vf - g.sFile);
  int score = 4 * std::max(w, b) + g.fileWeight * b + g.rankWeight * w;
  if (score == 0 && !g.sAttackedWithoutQueen) score = 30;
  score += SidePenalty(g.stepFileOnBoard, vf, g.kingFile, g.stepFile, g.targetFile);
  score += SidePenalty(g.stepRankOnBoard, vr, g.kingRank, g.stepRank, g.targetRank);
  if ((vf == g.kingFile && g.stepFileOnBoard) || (vr == g.kingRank && g.stepRankOnBoard)) score += 15;
  return static_cast<int8_t>(score);
}

bool ScoreMovesTowardTarget(TChessboard* position, uint8_t count, TChessMove* moves, Square target) {
  if (position->BlackKingSquare() == target && IsMateInOne(position)) return true;
  const TDriveGeometry geometry = DriveGeometry(position, target);
  for (int i = 0; i < count; ++i) moves[i].SetScore(DriveScore(geometry, moves[i].To));
  SortBySignedScore(moves, count);
  return false;
}

// ---- Black replies ----

bool IsIrreversibleMove(const TChessboard* record) {
  const TChessboard* parent = record->m_pParent;
  const TChessMove& move = record->m_LastMove;
  if (move.IsPass()) return false;
  if ((parent->m_aBoard[move.From] & KIND_MASK) == PAWN) return true;
  return parent->m_aBoard[move.To] != 0 || move.Flag == 1;
}

// Black's castling rights derived from the line: bit 0 short, bit 1 long.
int BlackCastlingRights(const TChessboard* position, const TChessboard* start) {
  if (position->m_aBoard[60] != BLACK_KING || start == nullptr || start->m_aBoard[60] != BLACK_KING) return 0;
  int rights = 0;
  if (position->m_aBoard[63] == BLACK_ROOK && start->m_aBoard[63] == BLACK_ROOK) rights |= 1;
  if (position->m_aBoard[56] == BLACK_ROOK && start->m_aBoard[56] == BLACK_ROOK) rights |= 2;
  for (const TChessboard* p = position; p->m_pParent != nullptr && rights != 0; p = p->m_pParent) {
    const Square to = p->m_LastMove.To;
    if (to == 60) rights = 0;
    if (to == 63) rights &= ~1;
    if (to == 56) rights &= ~2;
  }
  return rights;
}

bool HasBlackRookInCorner(const TChessboard* position) {
  return position->m_aBoard[56] == BLACK_ROOK || position->m_aBoard[63] == BLACK_ROOK;
}

bool AreCastlingRightsEqual(const TChessboard* a, const TChessboard* b) {
  const TChessboard* start = a->m_pSearchContext ? a->m_pSearchContext->m_State.p.m_pLineStartPosition : nullptr;
  if (a->m_aBoard[60] != BLACK_KING || !HasBlackRookInCorner(a) || !HasBlackRookInCorner(b)) return true;
  if (start == nullptr || start->m_aBoard[60] != BLACK_KING) return true;
  return BlackCastlingRights(a, start) == BlackCastlingRights(b, start);
}

// The reply led back to a position of four, six, ... plies earlier with only
// reversible moves between, within the solve's part of the line.
bool RepeatsEarlierPosition(const TChessboard* child) {
  const uint16_t startPlies = child->m_pProblem ? child->m_pProblem->m_shRepetitionStartPlies : 3;
  const TChessboard* earlier = child;
  for (int steps = 1; earlier->m_pParent != nullptr; ++steps) {
    if (IsIrreversibleMove(earlier)) return false;
    earlier = earlier->m_pParent;
    if (steps < 4 || (steps & 1) != 0) continue;
    if (std::memcmp(earlier->m_aBoard, child->m_aBoard, 64) != 0) continue;
    if (!AreCastlingRightsEqual(child, earlier)) continue;
    const uint16_t t = earlier->m_shPliesLeft;
    if (t != 0 && t <= startPlies && (t & 1) == (child->m_shPliesLeft & 1)) return true;
  }
  return false;
}

uint8_t ReplyScore(Square to, Square target) {
  const TFileRank e = TargetFileRank(target);
  const int df = std::abs(FileOf(to) - e.file), dr = std::abs(RankOf(to) - e.rank);
  const int m = target == kNoTarget ? dr : std::max(dr, df);
  return static_cast<uint8_t>(-(8 * (df + dr) + m) - 2);
}

Square SelectedTarget(const TChessboard* position) {
  const TSearchState::Plain& state = StateOf(position);
  return static_cast<Square>(state.m_uiSingleQueenTargets >> (8 * (state.m_cSingleQueenTargetIndex & 3)));
}

// The Black king stands farther from the target than half the plies left.
bool IsKingTooFarFromTarget(const TChessboard* child, Square target) {
  const TFileRank e = TargetFileRank(target);
  const int distance = std::max(std::abs(child->m_cBlackKingFile - e.file), std::abs(child->m_cBlackKingRank - e.rank));
  return 2 * distance > child->m_shPliesLeft;
}

}  // namespace

bool ScoreMovesForSingleQueenMate(TChessboard* position, uint8_t count, TChessMove* moves, Square target) {
  if (position->m_nWhiteQueens != 1) return ScorePawnMovesFirst(position, count, moves);
  if (IsSingleQueenMateFlagSet(position)) return ScoreMovesTowardCorner(position, count, moves);
  return ScoreMovesTowardTarget(position, count, moves, target);
}

int ScoreBlackRepliesForSingleQueenMate(TChessboard* position, uint8_t count, TChessMove* replies, Square target) {
  if (position->m_nWhiteQueens != 1 && position->m_nWhitePawns == 0) return -1;
  const bool flag = IsSingleQueenMateFlagSet(position);
  int legal = 0;
  for (int i = 0; i < count; ++i) {
    TChessMove reply = replies[i];
    TChessboard* child = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(child, reply, 0);
    if (made == MOVE_REFUTES_LINE) return -1;
    if (made != MOVE_MADE) {
      replies[i].Flag = kIllegalReplyScore;
      continue;
    }
    if (RepeatsEarlierPosition(child)) return -1;
    const FigureCode mover = position->m_aBoard[reply.From] & KIND_MASK;
    if (mover != KING && !(mover == PAWN && flag)) return -1;
    replies[i].Flag = ReplyScore(reply.To, target);
    ++legal;
  }
  SortByUnsignedScore(replies, count);
  return legal;
}

uint8_t DoAllBlackRepliesAllowSingleQueenMate(TChessboard* position, int argument) {
  TMoveList replies;
  BuildBlackReplies(position, &replies);
  const Square target = SelectedTarget(position);
  int count = std::min(replies.Size(), 255);
  if (position->m_shPliesLeft >= 4) {
    const int scored = ScoreBlackRepliesForSingleQueenMate(position, static_cast<uint8_t>(count), replies.begin(), target);
    if (scored < 0) return 0;
    count = scored;
  }
  TSearchState::Plain& state = StateOf(position);
  const uint16_t plies = position->m_shPliesLeft;
  state.m_aMoveCount[plies] = static_cast<uint8_t>(count);
  state.m_aMoveList[plies] = &replies;
  const bool skipDistance = target == kNoTarget && state.m_bSingleQueenMateFlag != 0;
  bool anyLegal = false;
  uint8_t result = 1;
  for (int i = 0; i < count; ++i) {
    TChessMove reply = replies[i];
    TChessboard* child = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(child, reply, 0);
    if (made == MOVE_REFUTES_LINE) { result = 0; break; }
    if (made != MOVE_MADE) continue;
    anyLegal = true;
    state.m_aMoveIndexA[plies] = state.m_aMoveIndexB[plies] = static_cast<uint8_t>(i);
    if (!skipDistance && IsKingTooFarFromTarget(child, target)) { result = RESULT_DOUBTFUL; break; }
    const int8_t white = FindSingleQueenMateWhite(child, argument);
    if (white < 1) { result = static_cast<uint8_t>(white); break; }
  }
  state.m_aMoveList[plies] = nullptr;  // the list lives on this frame only
  if (result != 1) return result;
  return anyLegal || position->IsBlackInCheck() ? 1 : 0;
}
