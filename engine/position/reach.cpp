// Which men reach a square, which of them may take there, and what White wins.
#include "engine/position/reach.h"

#include <cstdlib>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/attacks.h"
#include "engine/position/board_scans.h"
#include "engine/predicates/analysis_helpers_standin.h"
#include "engine/predicates/position_helpers_standin.h"

namespace {

constexpr int kKnightOffsets[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
constexpr int kKnightFileSteps[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
constexpr int kDiagonalSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};  // up-right, down-right, up-left, down-left
constexpr int kBlackDiagonalSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};  // up-right, up-left, down-right, down-left
constexpr int kOrthogonalSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};  // down, up, toward a, toward h

bool IsAdjacent(int f1, int r1, int f2, int r2) {
  const int df = std::abs(f1 - f2), dr = std::abs(r1 - r2);
  return (df | dr) != 0 && df <= 1 && dr <= 1;
}

bool IsKnightMoveApart(Square a, Square b) {
  return std::abs(FileOf(a) - FileOf(b)) * std::abs(RankOf(a) - RankOf(b)) == 2;
}

bool WhiteKingNextTo(const TChessboard* position, int file, int rank) {
  return IsAdjacent(position->m_cWhiteKingFile, position->m_cWhiteKingRank, file, rank);
}

bool BlackKingNextTo(const TChessboard* position, int file, int rank) {
  return IsAdjacent(position->m_cBlackKingFile, position->m_cBlackKingRank, file, rank);
}

// A White man's reach entry: his square, with REACH_PINNED when the pin rule forbids the capture.
uint8_t WhiteEntry(const TChessboard* position, Square from, Square to, uint8_t flags) {
  return static_cast<uint8_t>(from | flags | (IsWhiteMoveForbiddenByPin(position, from, to) ? REACH_PINNED : 0));
}

// Lists the White knights a knight's move from `target`: from the lists when valid, else by table.
void AppendWhiteKnightReach(const TChessboard* position, Square target, TReachList& out) {
  if (position->m_nWhiteKnights == 0) return;
  if (position->m_bWhitePieceSquaresValid) {
    const int listed = position->m_nWhiteKnights > 1 ? 2 : 1;
    for (int i = 0; i < listed; ++i) {
      const Square knight = position->m_aWhiteKnightSquares[i];
      if (knight < 64 && IsKnightMoveApart(knight, target)) out.Append(WhiteEntry(position, knight, target, 0));
    }
    return;
  }
  Square squares[8];
  const uint8_t n = KnightSquaresInTableOrder(target, squares);
  for (uint8_t i = 0; i < n; ++i)
    if (position->m_aBoard[squares[i]] == WHITE_KNIGHT) out.Append(WhiteEntry(position, squares[i], target, 0));
}

// Walks a ray from `target`, skipping empty squares and listing White men that pass `isSlider`
// (the later ones as batteries) until another man or the edge; with `firstOnly` one man at most.
template <typename Pred>
void AppendWhiteRay(const TChessboard* position, Square target, int fileStep, int rankStep, Pred isSlider,
                    bool firstOnly, uint8_t firstFlags, TReachList& out) {
  uint8_t flags = firstFlags;
  for (int f = FileOf(target) + fileStep, r = RankOf(target) + rankStep; IsOnBoard(f, r);
       f += fileStep, r += rankStep) {
    const Square sq = MakeSquare(f, r);
    const FigureCode code = position->m_aBoard[sq];
    if (code == 0) continue;
    if (!isSlider(code)) return;
    out.Append(WhiteEntry(position, sq, target, flags));
    if (firstOnly) return;
    flags = REACH_BEHIND;
  }
}

// The White pawn below-left (fileStep -1) or below-right (+1) of the target, with the bishops
// and queens behind it as batteries unless `withBatteries` is false.
void AppendWhitePawnReach(const TChessboard* position, Square target, int fileStep, bool withBatteries,
                          TReachList& out) {
  const int f = FileOf(target) + fileStep, r = RankOf(target) - 1;
  if (!IsOnBoard(f, r) || position->m_aBoard[MakeSquare(f, r)] != WHITE_PAWN) return;
  const Square pawn = MakeSquare(f, r);
  out.Append(WhiteEntry(position, pawn, target, 0));
  if (!withBatteries) return;
  for (int bf = f + fileStep, br = r - 1; IsOnBoard(bf, br); bf += fileStep, --br) {
    const Square sq = MakeSquare(bf, br);
    const FigureCode code = position->m_aBoard[sq];
    if (code == 0) continue;
    if (!IsWhiteBishopOrQueen(code)) return;
    out.Append(WhiteEntry(position, sq, target, REACH_BEHIND));
  }
}

uint8_t ListWhiteReach(TChessboard* position, int8_t file, int8_t rank, bool withBatteries, TReachList& out) {
  out.Clear();
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  if (WhiteKingNextTo(position, file, rank)) out.Append(position->WhiteKingSquare());
  if (position->m_nWhitePawns > 0 && rank >= 2) {
    AppendWhitePawnReach(position, target, -1, withBatteries, out);
    AppendWhitePawnReach(position, target, +1, withBatteries, out);
  }
  AppendWhiteKnightReach(position, target, out);
  const bool firstOnly = !withBatteries;
  if (position->m_nWhiteBishops + position->m_nWhiteQueens > 0)
    for (const auto& step : kDiagonalSteps)
      AppendWhiteRay(position, target, step[0], step[1], IsWhiteBishopOrQueen, firstOnly, 0, out);
  if (position->m_nWhiteRooks + position->m_nWhiteQueens > 0)
    for (const auto& step : kOrthogonalSteps)
      AppendWhiteRay(position, target, step[0], step[1], IsWhiteRookOrQueen, firstOnly, 0, out);
  return out.m_nCount;
}

// The first man on a ray from `target`, or 0xFF when the ray is empty.
Square FirstManOnRaySquare(const TChessboard* position, Square target, int fileStep, int rankStep) {
  for (int f = FileOf(target) + fileStep, r = RankOf(target) + rankStep; IsOnBoard(f, r);
       f += fileStep, r += rankStep)
    if (position->m_aBoard[MakeSquare(f, r)] != 0) return MakeSquare(f, r);
  return NO_SQUARE;
}

bool TryBlackTaker(const TChessboard* position, Square from, Square target, Square* out) {
  if (IsBlackMoveForbiddenByPin(position, from, target)) return false;
  *out = from;
  return true;
}

}  // namespace

uint8_t KnightSquaresInTableOrder(Square sq, Square out[8]) {
  uint8_t n = 0;
  for (int i = 0; i < 8; ++i) {
    const int f = FileOf(sq) + kKnightFileSteps[i];
    const int to = sq + kKnightOffsets[i];
    if (f >= 0 && f < 8 && to >= 0 && to < 64) out[n++] = static_cast<Square>(to);
  }
  return n;
}

uint8_t ListWhiteFiguresReachingSquare(TChessboard* position, int8_t file, int8_t rank, TReachList& out) {
  return ListWhiteReach(position, file, rank, true, out);
}

uint8_t ListWhiteFiguresReachingSquareWithPins(TChessboard* position, int8_t file, int8_t rank, TReachList& out) {
  return ListWhiteReach(position, file, rank, false, out);
}

uint8_t FindLegalBlackMoveToSquare(TChessboard* position, int8_t file, int8_t rank, Square* outSquare) {
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  if (position->m_nBlackPawns > 0 && rank <= 5)
    for (int df = -1; df <= 1; df += 2) {
      if (!IsOnBoard(file + df, rank + 1)) continue;
      const Square pawn = MakeSquare(file + df, rank + 1);
      if (IsBlackPawn(position->m_aBoard[pawn]) && TryBlackTaker(position, pawn, target, outSquare)) return 1;
    }
  if (position->m_nBlackKnights > 0) {
    Square squares[8];
    const uint8_t n = KnightSquaresInTableOrder(target, squares);
    for (uint8_t i = 0; i < n; ++i)
      if (position->m_aBoard[squares[i]] == BLACK_KNIGHT && TryBlackTaker(position, squares[i], target, outSquare))
        return 1;
  }
  if (position->m_nBlackBishops + position->m_nBlackQueens > 0)
    for (const auto& step : kBlackDiagonalSteps) {
      const Square sq = FirstManOnRaySquare(position, target, step[0], step[1]);
      if (sq != NO_SQUARE && IsBlackBishopOrQueen(position->m_aBoard[sq]) &&
          TryBlackTaker(position, sq, target, outSquare))
        return 1;
    }
  if (position->m_nBlackRooks + position->m_nBlackQueens > 0)
    for (const auto& step : kOrthogonalSteps) {
      const Square sq = FirstManOnRaySquare(position, target, step[0], step[1]);
      if (sq != NO_SQUARE && IsBlackRookOrQueen(position->m_aBoard[sq]) &&
          TryBlackTaker(position, sq, target, outSquare))
        return 1;
    }
  return 0;
}

uint8_t FindLegalBlackMoveToSquareWithSquareEmptied(TChessboard* position, int8_t file, int8_t rank,
                                                    Square* outSquare, Square emptiedSquare) {
  if (emptiedSquare >= 64) return FindLegalBlackMoveToSquare(position, file, rank, outSquare);
  const FigureCode saved = position->m_aBoard[emptiedSquare];
  position->m_aBoard[emptiedSquare] = 0;
  const uint8_t found = FindLegalBlackMoveToSquare(position, file, rank, outSquare);
  position->m_aBoard[emptiedSquare] = saved;
  return found;
}

uint8_t CanWhitePawnCaptureOnSquare(TChessboard* position, int8_t file, int8_t rank) {
  if (!IsOnBoard(file, rank) || rank < 2 || position->m_nWhitePawns == 0) return 0;
  const Square target = MakeSquare(file, rank);
  for (int df = -1; df <= 1; df += 2) {
    if (!IsOnBoard(file + df, rank - 1)) continue;
    const Square pawn = MakeSquare(file + df, rank - 1);
    if (position->m_aBoard[pawn] == WHITE_PAWN && !IsWhiteMoveForbiddenByPin(position, pawn, target)) return 1;
  }
  return 0;
}

// ---- what White wins ----

namespace {


// The capturer on `from`, taking on `target`, uncovers a White slider on the Black king:
// he shares a line with the king, the squares between are empty, the first man behind him
// is a White slider of that line, and the capture leaves the line.
bool DoesCaptureUncoverLine(const TChessboard* position, Square from, Square target) {
  const int kf = position->m_cBlackKingFile, kr = position->m_cBlackKingRank;
  const int df = FileOf(from) - kf, dr = RankOf(from) - kr;
  const bool straight = (df == 0) != (dr == 0);
  if (!straight && (df == 0 || std::abs(df) != std::abs(dr))) return false;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  if ((FileOf(target) - FileOf(from)) * sr == (RankOf(target) - RankOf(from)) * sf) return false;  // stays on it
  for (int f = kf + sf, r = kr + sr; f != FileOf(from) || r != RankOf(from); f += sf, r += sr)
    if (position->m_aBoard[MakeSquare(f, r)] != 0) return false;
  for (int f = FileOf(from) + sf, r = RankOf(from) + sr; IsOnBoard(f, r); f += sf, r += sr) {
    const FigureCode code = position->m_aBoard[MakeSquare(f, r)];
    if (code != 0) return straight ? IsWhiteRookOrQueen(code) : IsWhiteBishopOrQueen(code);
  }
  return false;
}

// The White king next to the square takes it when Black does not guard it with the king lifted.
bool CanWhiteKingTakeSafely(TChessboard* position, int8_t file, int8_t rank) {
  if (!WhiteKingNextTo(position, file, rank)) return false;
  TFigureLift king(position, position->WhiteKingSquare());
  return !IsSquareAttackedByBlack(position, file, rank);
}

// The Black pawn on the target has just made its double step and may be taken en passant.
bool IsEnPassantTarget(const TChessboard* position, Square target) {
  if (!position->IsWhiteToMove() || !position->m_pParent || RankOf(target) != 4) return false;
  if (!IsBlackPawn(position->m_aBoard[target])) return false;
  const TChessMove& last = position->m_LastMove;
  return last.To == target && last.From == target + 16;
}

// Adds the White pawns beside the target that may take it en passant without exposing their king.
void AddEnPassantCandidates(TChessboard* position, Square target, uint8_t* candidates, uint8_t& count) {
  for (int df = -1; df <= 1; df += 2) {
    const int f = FileOf(target) + df;
    if (f < 0 || f > 7 || count >= 64) continue;
    const Square pawn = MakeSquare(f, RankOf(target));
    if (position->m_aBoard[pawn] != WHITE_PAWN) continue;
    const TChessMove capture{pawn, static_cast<Square>(target + 8), 0, 1};
    if (!DoesWhiteMoveExposeKing(position, capture)) candidates[count++] = pawn;
  }
}

// The en passant capture of `pawn` onto the square behind `target` keeps the material.
bool IsGoodEnPassantCapture(TChessboard* position, Square pawn, Square target) {
  const Square landing = static_cast<Square>(target + 8);
  const TChessMove capture{pawn, landing, 0, 1};
  if (DoesWhiteMoveExposeKing(position, capture)) return false;
  TFigureLift taker(position, pawn);
  bool good = DoesWhiteMoveDiscoverCheck(position, capture) != 0;
  if (!good) {
    TFigureLift captured(position, target);
    Square blackTaker;
    good = !FindLegalBlackMoveToSquare(position, FileOf(landing), RankOf(landing), &blackTaker);
  }
  if (!good) return false;
  if (!BlackKingNextTo(position, FileOf(landing), RankOf(landing))) return true;
  TFigureLift blackKing(position, position->BlackKingSquare());
  TFigureLift captured(position, target);
  return IsSquareAttackedByWhiteScan(position, FileOf(landing), RankOf(landing));
}

// A candidate of the second pass keeps the material: discovered check, or no Black retaker.
bool IsGoodCapture(TChessboard* position, Square from, Square target) {
  if (position->m_aBoard[from] == WHITE_PAWN && position->m_aBoard[target] == 0) {
    if (DoesWhiteMoveDiscoverCheck(position, TChessMove{from, target, 0, 0})) return true;
  } else if (DoesCaptureUncoverLine(position, from, target)) {
    return true;
  }
  TFigureLift taker(position, from);
  Square blackTaker;
  return !FindLegalBlackMoveToSquare(position, FileOf(target), RankOf(target), &blackTaker);
}

}  // namespace

uint8_t CanWhiteWinFigureOnSquare(TChessboard* position, int8_t file, int8_t rank) {
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  if (CanWhiteKingTakeSafely(position, file, rank)) return 1;
  if (position->IsWhiteInCheck() && position->m_cWhiteKingChecker != target) return 0;
  uint8_t candidates[64 + 2];
  uint8_t count = ListWhiteFiguresCapturingOnSquare(position, file, rank, candidates);
  if (IsEnPassantTarget(position, target)) AddEnPassantCandidates(position, target, candidates, count);
  // First pass: the en passant takers stand on the target's rank; each leaves the list.
  uint8_t kept = 0;
  for (uint8_t i = 0; i < count; ++i) {
    const Square from = candidates[i];
    if (position->m_aBoard[from] == WHITE_PAWN && RankOf(from) == rank && rank == 4) {
      if (IsEnPassantTarget(position, target) && IsGoodEnPassantCapture(position, from, target)) return 1;
      continue;
    }
    candidates[kept++] = from;
  }
  // Second pass: the other takers in list order.
  for (uint8_t i = 0; i < kept; ++i) {
    if (!IsGoodCapture(position, candidates[i], target)) continue;
    if (kept >= 2 || !BlackKingNextTo(position, file, rank)) return 1;
  }
  return 0;
}

uint8_t CanLastMovedPieceBeCaptured(TChessboard* position) {
  const Square sq = position->m_LastMove.To;
  if (!position->m_pParent || sq >= 64) return 0;
  const FigureCode man = position->m_aBoard[sq];
  const bool lastMoveCaptured = position->m_pParent->m_aBoard[sq] != 0;
  if (!position->IsWhiteToMove()) {
    if (man == WHITE_KING || lastMoveCaptured) return 0;
    return !IsSquareAttackedByWhite(position, FileOf(sq), RankOf(sq)) &&
           IsSquareAttackedByBlack(position, FileOf(sq), RankOf(sq));
  }
  if (man == BLACK_KING || lastMoveCaptured) return 0;
  const uint8_t checker = position->m_cWhiteKingChecker;
  if (checker == MULTIPLE_CHECKERS)
    return WhiteKingNextTo(position, FileOf(sq), RankOf(sq)) && !IsSquareAttackedByBlack(position, FileOf(sq), RankOf(sq));
  uint8_t list[64];
  Square blackTaker;
  if (checker != NO_CHECKER && checker != sq) {
    const uint8_t n = ListWhiteFiguresCapturingOnSquare(position, FileOf(checker), RankOf(checker), list);
    if (n == 0) return 0;
    if (n == 1) return !FindBlackFigureCapturingOnSquareWithKing(position, FileOf(checker), RankOf(checker), &blackTaker);
    return !FindLegalBlackMoveToSquare(position, FileOf(checker), RankOf(checker), &blackTaker);
  }
  const uint8_t n = ListWhiteFiguresCapturingOnSquareWithKingXRay(position, FileOf(sq), RankOf(sq), list);
  uint8_t direct = 0;
  Square only = NO_SQUARE;
  for (uint8_t i = 0; i < n; ++i)
    if (list[i] < 64) ++direct, only = list[i];
  if (direct == 0) return 0;
  if (direct == 1 && only == position->WhiteKingSquare())
    return !FindBlackFigureCapturingOnSquareWithKingTwin(position, FileOf(sq), RankOf(sq), &blackTaker);
  const uint8_t m = ListBlackFiguresCapturingOnSquareWithKingTwin(position, FileOf(sq), RankOf(sq), list);
  uint8_t defenders = 0;
  Square defender = NO_SQUARE;
  for (uint8_t i = 0; i < m; ++i)
    if (list[i] < 64) ++defenders, defender = list[i];
  if (defenders == 0) return 1;
  return defenders == 1 && defender == position->BlackKingSquare();
}

namespace {

// The captures of the White man on `sq` by kind; false when it holds no White man.
bool ListWhiteCapturesOfMan(TChessboard* position, Square sq, TMoveList& captures) {
  captures.Clear();
  const FigureCode code = position->m_aBoard[sq];
  switch (code) {
    case WHITE_KING: GenerateKingCapturesFromSquare(position, FileOf(sq), RankOf(sq), captures); return true;
    case WHITE_PAWN: GenerateWhitePawnCaptures(position, FileOf(sq), RankOf(sq), captures); return true;
    case WHITE_BISHOP: GenerateWhiteBishopCaptures(position, sq, captures); return true;
    case WHITE_ROOK: GenerateWhiteRookCaptures(position, sq, captures); return true;
    case WHITE_QUEEN:
      GenerateWhiteRookCaptures(position, sq, captures);
      GenerateWhiteBishopCaptures(position, sq, captures);
      return true;
    case WHITE_KNIGHT: GenerateWhiteKnightCaptures(position, FileOf(sq), RankOf(sq), captures); return true;
    default: return false;
  }
}

// Whether White wins the man on `target` by its cheapest attacker.
bool IsTargetWon(TChessboard* position, Square target) {
  TReachList reach;
  ListWhiteFiguresReachingSquare(position, FileOf(target), RankOf(target), reach);
  if (position->Heur & SH_SWEEPINGWHITEROOK) FilterSquaresHoldingWhiteRook(position, reach.m_aEntries, &reach.m_nCount);
  int cheapest = -1;
  for (uint8_t i = 0; i < reach.m_nCount; ++i) {
    if (reach[i] >= 64) continue;
    const int value = FigureValueTable[position->m_aBoard[reach[i]] & KIND_MASK];
    if (cheapest < 0 || value < cheapest) cheapest = value;
  }
  if (cheapest < 0) return false;
  if (FigureValueTable[position->m_aBoard[target] & KIND_MASK] > cheapest) return true;
  Square blackTaker;
  if (FindLegalBlackMoveToSquare(position, FileOf(target), RankOf(target), &blackTaker)) return false;
  return reach.m_nCount != 1 || !BlackKingNextTo(position, FileOf(target), RankOf(target));
}

}  // namespace

Square FindTargetWonByWhiteFigure(TChessboard* position, Square sq) {
  if (sq >= 64) return NO_SQUARE;
  TMoveList captures;
  if (!ListWhiteCapturesOfMan(position, sq, captures)) return NO_SQUARE;
  Square won[kMaxMoves];
  int wonCount = 0;
  for (const TChessMove& capture : captures) {
    const Square target = capture.To;
    // An en passant capture lands on an empty square: no man stands there to be won.
    if (position->m_aBoard[target] == BLACK_KING || !IsBlack(position->m_aBoard[target])) continue;
    bool listed = false;
    for (int i = 0; i < wonCount; ++i) listed |= won[i] == target;
    if (listed || !IsTargetWon(position, target)) continue;
    won[wonCount++] = target;
  }
  Square best = NO_SQUARE;
  int bestValue = -1;
  for (int i = 0; i < wonCount; ++i) {
    const int value = FigureValueTable[position->m_aBoard[won[i]] & KIND_MASK];
    if (value > bestValue) best = won[i], bestValue = value;
  }
  return best;
}

// ---- men able to move to an empty square ----

namespace {

// The listed White slider on `from` reaches `target` along a shared line of the allowed
// kinds with every square between empty (walking from the target toward him).
bool ListedSliderReaches(const TChessboard* position, Square from, Square target, bool straight, bool diagonal) {
  if (from >= 64 || from == target) return false;
  const int df = FileOf(from) - FileOf(target), dr = RankOf(from) - RankOf(target);
  const bool onStraight = df == 0 || dr == 0;
  const bool onDiagonal = std::abs(df) == std::abs(dr);
  if (!((straight && onStraight) || (diagonal && onDiagonal))) return false;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int f = FileOf(target) + sf, r = RankOf(target) + sr; IsOnBoard(f, r); f += sf, r += sr) {
    const Square sq = MakeSquare(f, r);
    if (sq == from) return true;
    if (position->m_aBoard[sq] != 0) return false;
  }
  return false;
}

void AppendListedWhiteSliders(const TChessboard* position, Square target, TMoverList& out) {
  auto add = [&](Square from, bool straight, bool diagonal) {
    if (ListedSliderReaches(position, from, target, straight, diagonal)) out.Append(FileOf(from), RankOf(from));
  };
  if (position->m_nWhiteQueens > 0) add(position->m_cWhiteQueenSquare, true, true);
  for (int i = 0; i < position->m_nWhiteRooks && i < 2; ++i) add(position->m_aWhiteRookSquares[i], true, false);
  for (int i = 0; i < position->m_nWhiteBishops && i < 2; ++i) add(position->m_aWhiteBishopSquares[i], false, true);
}

// Scans the rays from `target` and appends each first man for which `isMover` holds.
template <typename Pred>
void AppendFirstMenOnRays(const TChessboard* position, Square target, const int (*steps)[2], Pred isMover,
                          TMoverList& out) {
  for (int i = 0; i < 4; ++i) {
    const Square sq = FirstManOnRaySquare(position, target, steps[i][0], steps[i][1]);
    if (sq != NO_SQUARE && isMover(position->m_aBoard[sq])) out.Append(FileOf(sq), RankOf(sq));
  }
}

void AppendKnightsByTable(const TChessboard* position, Square target, FigureCode knight, TMoverList& out) {
  Square squares[8];
  const uint8_t n = KnightSquaresInTableOrder(target, squares);
  for (uint8_t i = 0; i < n; ++i)
    if (position->m_aBoard[squares[i]] == knight) out.Append(FileOf(squares[i]), RankOf(squares[i]));
}

// The Black pawn that can step (or double-step) onto the target, or 0xFF.
Square BlackPawnMovingTo(const TChessboard* position, int file, int rank) {
  if (rank > 5) return NO_SQUARE;
  const Square above = MakeSquare(file, rank + 1);
  if (IsBlackPawn(position->m_aBoard[above])) return above;
  if (rank == 4 && position->m_aBoard[above] == 0 && IsBlackPawn(position->m_aBoard[above + 8])) return above + 8;
  return NO_SQUARE;
}

// The pin rule of the empty-square finder for a Black pawn or slider moving to `target`.
bool MayBlackManMoveTo(const TChessboard* position, Square from, Square target) {
  const int kf = position->m_cBlackKingFile, kr = position->m_cBlackKingRank;
  const int f = FileOf(from), r = RankOf(from);
  const int df = f - kf, dr = r - kr;
  const bool straight = (df == 0) != (dr == 0);
  if (!straight && (df == 0 || std::abs(df) != std::abs(dr))) return true;
  const bool onFileEdge = f == 0 || f == 7, onRankEdge = r == 0 || r == 7;
  if (onFileEdge || onRankEdge) {
    if (position->BlackKingEdgeDistance() != 0) return true;
    const bool alongEdge = (onFileEdge && df == 0) || (onRankEdge && dr == 0);
    if (!alongEdge) return true;
  }
  // A move along the line through the king keeps the shield in place, in either direction.
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  if ((FileOf(target) - f) * sr == (RankOf(target) - r) * sf) return true;
  return !IsBlackFigurePinned(position, f, r);
}

}  // namespace

uint8_t ListWhiteMenMovingToSquare(const TChessboard* position, int8_t file, int8_t rank, TMoverList& out) {
  out.Clear();
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  if (rank >= 2) {
    if (position->m_aBoard[target - 8] == WHITE_PAWN)
      out.Append(file, rank - 1);
    else if (rank == 3 && position->m_aBoard[target - 8] == 0 && position->m_aBoard[target - 16] == WHITE_PAWN)
      out.Append(file, 1);
  }
  const bool listsValid = position->m_bWhitePieceSquaresValid != 0;
  if (position->m_nWhiteKnights > 0) {
    if (listsValid) {
      for (int i = 0; i < position->m_nWhiteKnights && i < 2; ++i) {
        const Square knight = position->m_aWhiteKnightSquares[i];
        if (knight < 64 && IsKnightMoveApart(knight, target)) out.Append(FileOf(knight), RankOf(knight));
      }
    } else {
      AppendKnightsByTable(position, target, WHITE_KNIGHT, out);
    }
  }
  if (listsValid) {
    AppendListedWhiteSliders(position, target, out);
    return out.m_nCount;
  }
  if (position->m_nWhiteBishops + position->m_nWhiteQueens > 0)
    AppendFirstMenOnRays(position, target, kDiagonalSteps, IsWhiteBishopOrQueen, out);
  if (position->m_nWhiteRooks + position->m_nWhiteQueens > 0)
    AppendFirstMenOnRays(position, target, kOrthogonalSteps, IsWhiteRookOrQueen, out);
  return out.m_nCount;
}

uint8_t ListBlackMenMovingToSquare(const TChessboard* position, int8_t file, int8_t rank, TMoverList& out) {
  out.Clear();
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  const Square pawn = BlackPawnMovingTo(position, file, rank);
  if (pawn != NO_SQUARE) out.Append(FileOf(pawn), RankOf(pawn));
  if (position->m_nBlackKnights > 0) AppendKnightsByTable(position, target, BLACK_KNIGHT, out);
  if (position->m_nBlackBishops + position->m_nBlackQueens > 0)
    AppendFirstMenOnRays(position, target, kDiagonalSteps, IsBlackBishopOrQueen, out);
  if (position->m_nBlackRooks + position->m_nBlackQueens > 0)
    AppendFirstMenOnRays(position, target, kOrthogonalSteps, IsBlackRookOrQueen, out);
  return out.m_nCount;
}

uint8_t FindLegalBlackMoveToEmptySquare(TChessboard* position, int8_t file, int8_t rank, int8_t* outFile,
                                        int8_t* outRank) {
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  auto found = [&](Square sq) {
    *outFile = static_cast<int8_t>(FileOf(sq));
    *outRank = static_cast<int8_t>(RankOf(sq));
    return 1;
  };
  const Square pawn = BlackPawnMovingTo(position, file, rank);
  if (pawn != NO_SQUARE && MayBlackManMoveTo(position, pawn, target)) return found(pawn);
  if (position->m_nBlackKnights > 0) {
    Square squares[8];
    const uint8_t n = KnightSquaresInTableOrder(target, squares);
    for (uint8_t i = 0; i < n; ++i)
      if (position->m_aBoard[squares[i]] == BLACK_KNIGHT && !IsBlackFigurePinnedAtSquare(position, squares[i]))
        return found(squares[i]);
  }
  if (position->m_nBlackBishops + position->m_nBlackQueens > 0)
    for (const auto& step : kDiagonalSteps) {
      const Square sq = FirstManOnRaySquare(position, target, step[0], step[1]);
      if (sq != NO_SQUARE && IsBlackBishopOrQueen(position->m_aBoard[sq]) && MayBlackManMoveTo(position, sq, target))
        return found(sq);
    }
  if (position->m_nBlackRooks + position->m_nBlackQueens > 0)
    for (const auto& step : kOrthogonalSteps) {
      const Square sq = FirstManOnRaySquare(position, target, step[0], step[1]);
      if (sq != NO_SQUARE && IsBlackRookOrQueen(position->m_aBoard[sq]) && MayBlackManMoveTo(position, sq, target))
        return found(sq);
    }
  return 0;
}
