#include "engine/position/attacks.h"

#include <array>
#include <cstdlib>
#include <optional>

namespace {

constexpr int Sign(int v) { return (v > 0) - (v < 0); }

// Knight squares of every square: the valid offsets among -17, -15, -10, -6,
// 6, 10, 15, 17 in that order, the last valid one repeated up to eight.
struct KnightProbeTable {
  Square probes[64][8];
  constexpr KnightProbeTable() : probes() {
    constexpr int kOffsets[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
    constexpr int kFileSteps[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
    for (int sq = 0; sq < 64; ++sq) {
      int n = 0;
      for (int i = 0; i < 8; ++i) {
        const int to = sq + kOffsets[i];
        const int file = (sq & 7) + kFileSteps[i];
        if (to >= 0 && to < 64 && file >= 0 && file < 8) probes[sq][n++] = static_cast<Square>(to);
      }
      for (int i = n; i < 8; ++i) probes[sq][i] = probes[sq][n - 1];
    }
  }
};
constexpr KnightProbeTable kKnightProbes;

bool KnightProbeHits(const TChessboard* p, int file, int rank, FigureCode knight) {
  const Square* probes = kKnightProbes.probes[MakeSquare(file, rank)];
  for (int i = 0; i < 8; ++i)
    if (p->m_aBoard[probes[i]] == knight) return true;
  return false;
}

bool IsAdjacent(int file, int rank, int kingFile, int kingRank) {
  return std::abs(kingFile - file) <= 1 && std::abs(kingRank - rank) <= 1;
}

// Code of the first man on the ray from (file, rank) in direction (df, dr); 0 at the edge.
FigureCode FirstManOnRay(const TChessboard* p, int file, int rank, int df, int dr, Square* where = nullptr) {
  const Square sq = FirstManSquareOnLine(p, file, rank, df, dr);
  if (sq == NO_SQUARE) return 0;
  if (where) *where = sq;
  return p->m_aBoard[sq];
}

constexpr int kDiagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr int kOrthogonals[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

bool AnyRayHits(const TChessboard* p, int file, int rank, const int (*rays)[2], FigureCode mask) {
  for (int i = 0; i < 4; ++i)
    if ((FirstManOnRay(p, file, rank, rays[i][0], rays[i][1]) & mask) == mask) return true;
  return false;
}

enum LineKind { NO_LINE = 0, ORTHOGONAL = 1, DIAGONAL = 2 };

LineKind LineBetween(int f1, int r1, int f2, int r2) {
  const int df = f2 - f1, dr = r2 - r1;
  if (df == 0 && dr == 0) return NO_LINE;
  if (df == 0 || dr == 0) return ORTHOGONAL;
  return std::abs(df) == std::abs(dr) ? DIAGONAL : NO_LINE;
}

// Number of occupied squares strictly between two aligned squares.
int OccupiedBetween(const TChessboard* p, Square a, Square b, Square* firstOccupied = nullptr) {
  const int df = Sign(FileOf(b) - FileOf(a)), dr = Sign(RankOf(b) - RankOf(a));
  int n = 0;
  for (int f = FileOf(a) + df, r = RankOf(a) + dr; MakeSquare(f, r) != b; f += df, r += dr) {
    if (p->m_aBoard[MakeSquare(f, r)] != 0) {
      if (n == 0 && firstOccupied) *firstOccupied = MakeSquare(f, r);
      ++n;
    }
  }
  return n;
}

// A listed slider on `from` reaches `target` along a line of the allowed kinds
// with a clear path.
bool ListedSliderReaches(const TChessboard* p, Square target, Square from, bool orthogonal, bool diagonal) {
  if (from == target) return false;
  const LineKind line = LineBetween(FileOf(target), RankOf(target), FileOf(from), RankOf(from));
  if (!((line == ORTHOGONAL && orthogonal) || (line == DIAGONAL && diagonal))) return false;
  return OccupiedBetween(p, target, from) == 0;
}

// As ListedSliderReaches, with at most one white non-pawn man on the way.
bool ListedSliderReachesThroughOwn(const TChessboard* p, Square target, Square from, bool orthogonal,
                                   bool diagonal) {
  if (from == target) return false;
  const LineKind line = LineBetween(FileOf(target), RankOf(target), FileOf(from), RankOf(from));
  if (!((line == ORTHOGONAL && orthogonal) || (line == DIAGONAL && diagonal))) return false;
  Square between = NO_SQUARE;
  const int n = OccupiedBetween(p, target, from, &between);
  if (n == 0) return true;
  if (n > 1) return false;
  const FigureCode code = p->m_aBoard[between];
  return IsWhite(code) && (code & KIND_MASK) != PAWN;
}

// Scan ray where White's own non-pawn men do not block; stops at a black man or a white pawn.
bool RayHitsThroughOwn(const TChessboard* p, int file, int rank, int df, int dr, FigureCode mask) {
  for (file += df, rank += dr; IsOnBoard(file, rank); file += df, rank += dr) {
    const FigureCode code = p->m_aBoard[MakeSquare(file, rank)];
    if (code == 0) continue;
    if ((code & mask) == mask) return true;
    if (IsBlack(code) || (code & KIND_MASK) == PAWN) return false;
  }
  return false;
}

bool WhiteKingOrPawnsOrKnightsAttack(const TChessboard* p, int file, int rank) {
  if (p->HasWhiteKing() && IsAdjacent(file, rank, p->m_cWhiteKingFile, p->m_cWhiteKingRank)) return true;
  if (rank >= 2) {
    if (file > 0 && p->m_aBoard[MakeSquare(file - 1, rank - 1)] == WHITE_PAWN) return true;
    if (file < 7 && p->m_aBoard[MakeSquare(file + 1, rank - 1)] == WHITE_PAWN) return true;
  }
  return p->m_nWhiteKnights > 0 && KnightProbeHits(p, file, rank, WHITE_KNIGHT);
}

bool WhiteListedSlidersAttack(const TChessboard* p, Square t, bool throughOwn) {
  auto reaches = throughOwn ? ListedSliderReachesThroughOwn : ListedSliderReaches;
  if (p->m_nWhiteQueens > 0 && reaches(p, t, p->m_cWhiteQueenSquare, true, true)) return true;
  for (int i = 0; i < p->m_nWhiteRooks && i < 2; ++i)
    if (reaches(p, t, p->m_aWhiteRookSquares[i], true, false)) return true;
  for (int i = 0; i < p->m_nWhiteBishops && i < 2; ++i)
    if (reaches(p, t, p->m_aWhiteBishopSquares[i], false, true)) return true;
  return false;
}

bool WhiteScannedSlidersAttack(const TChessboard* p, int file, int rank) {
  if (p->m_nWhiteQueens + p->m_nWhiteBishops > 0 && AnyRayHits(p, file, rank, kDiagonals, 0x44)) return true;
  return p->m_nWhiteQueens + p->m_nWhiteRooks > 0 && AnyRayHits(p, file, rank, kOrthogonals, 0x48);
}

bool BlackMenExceptKingAttack(const TChessboard* p, int file, int rank) {
  if (rank <= 5) {
    if (file > 0 && IsBlackPawn(p->m_aBoard[MakeSquare(file - 1, rank + 1)])) return true;
    if (file < 7 && IsBlackPawn(p->m_aBoard[MakeSquare(file + 1, rank + 1)])) return true;
  }
  if (p->m_nBlackKnights > 0 && KnightProbeHits(p, file, rank, BLACK_KNIGHT)) return true;
  if (p->m_nBlackQueens + p->m_nBlackBishops > 0 && AnyRayHits(p, file, rank, kDiagonals, 0x84)) return true;
  return p->m_nBlackQueens + p->m_nBlackRooks > 0 && AnyRayHits(p, file, rank, kOrthogonals, 0x88);
}

// Pin test shared by both colours: the man on (file, rank) shares a line with
// the king on (kf, kr); sliders of the other side are told by their masks.
bool IsFigurePinned(const TChessboard* p, int file, int rank, int kf, int kr, int orthogonalSliders,
                    int diagonalSliders, FigureCode orthogonalMask, FigureCode diagonalMask) {
  const LineKind line = LineBetween(kf, kr, file, rank);
  if (line == NO_LINE) return false;
  if (OccupiedBetween(p, MakeSquare(kf, kr), MakeSquare(file, rank)) != 0) return false;
  const int df = Sign(file - kf), dr = Sign(rank - kr);
  if (line == ORTHOGONAL) {
    if (orthogonalSliders == 0) return false;
    return (FirstManOnRay(p, file, rank, df, dr) & orthogonalMask) == orthogonalMask;
  }
  if (diagonalSliders == 0) return false;
  return (FirstManOnRay(p, file, rank, df, dr) & diagonalMask) == diagonalMask;
}

// The cheap steps of the pin rule: true when the man on (file, rank) may leave
// for (tf, tr) without a pin test.
bool IsFreeOfPinWithoutTest(int file, int rank, int tf, int tr, int kf, int kr, bool kingOnEdge) {
  if (LineBetween(kf, kr, file, rank) == NO_LINE) return true;
  const bool edgeFile = file == 0 || file == 7, edgeRank = rank == 0 || rank == 7;
  if (edgeFile || edgeRank) {
    const bool alongEdge = kingOnEdge && ((file == kf && edgeFile) || (rank == kr && edgeRank));
    if (!alongEdge) return true;
  }
  return (file - tf) * (rank - kr) == (rank - tr) * (file - kf);
}

bool WhiteKingOnEdge(const TChessboard* p) {
  const int kf = p->m_cWhiteKingFile, kr = p->m_cWhiteKingRank;
  return kf == 0 || kf == 7 || kr == 0 || kr == 7;
}

bool BlackKingOnEdge(const TChessboard* p) { return p->BlackKingEdgeDistance() == 0; }

// Walks from `from` in direction (df, dr) and answers whether the first man met
// matches `mask` exactly.
bool FirstBeyondMatches(const TChessboard* p, int file, int rank, int df, int dr, FigureCode mask) {
  return (FirstManOnRay(p, file, rank, df, dr) & mask) == mask;
}

struct AttackerTally {
  uint8_t code = NO_CHECKER;
  TAttackerList* list = nullptr;
  void Add(Square sq) {
    if (list) list->Append(sq);
    code = code == NO_CHECKER ? sq : MULTIPLE_CHECKERS;
  }
};

constexpr int kKnightAttackSteps[8][2] = {{-2, -1}, {2, -1}, {-1, -2}, {1, -2}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
constexpr int kAttackerDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Everything of the attacker lists except the pawns and the king.
void ListPiecesAttacking(const TChessboard* p, int file, int rank, bool hasKnights, bool hasDiagonal,
                         bool hasOrthogonal, FigureCode knight, FigureCode diagonalMask, FigureCode orthogonalMask,
                         AttackerTally& tally) {
  if (hasKnights) {
    for (const auto& step : kKnightAttackSteps) {
      const int f = file + step[0], r = rank + step[1];
      if (IsOnBoard(f, r) && p->m_aBoard[MakeSquare(f, r)] == knight) tally.Add(MakeSquare(f, r));
    }
  }
  Square where = NO_SQUARE;
  if (hasDiagonal) {
    for (const auto& ray : kAttackerDiagonals)
      if ((FirstManOnRay(p, file, rank, ray[0], ray[1], &where) & diagonalMask) == diagonalMask) tally.Add(where);
  }
  if (hasOrthogonal) {
    for (const auto& ray : kOrthogonals)
      if ((FirstManOnRay(p, file, rank, ray[0], ray[1], &where) & orthogonalMask) == orthogonalMask)
        tally.Add(where);
  }
}

}  // namespace

// ---- line walks ----

Square FirstManSquareOnLine(const TChessboard* p, int file, int rank, int fileStep, int rankStep) {
  for (file += fileStep, rank += rankStep; IsOnBoard(file, rank); file += fileStep, rank += rankStep)
    if (p->m_aBoard[MakeSquare(file, rank)] != 0) return MakeSquare(file, rank);
  return NO_SQUARE;
}

bool IsLineClearBetween(const TChessboard* p, Square a, Square b) {
  if (a == b) return true;
  if (LineBetween(FileOf(a), RankOf(a), FileOf(b), RankOf(b)) == NO_LINE) return false;
  return OccupiedBetween(p, a, b) == 0;
}

// ---- attacks on a square ----

bool IsSquareAttackedByWhite(const TChessboard* p, int file, int rank) {
  if (WhiteKingOrPawnsOrKnightsAttack(p, file, rank)) return true;
  if (p->m_bWhitePieceSquaresValid) return WhiteListedSlidersAttack(p, MakeSquare(file, rank), false);
  return WhiteScannedSlidersAttack(p, file, rank);
}

bool IsSquareAttackedByWhiteScan(const TChessboard* p, int file, int rank) {
  return WhiteKingOrPawnsOrKnightsAttack(p, file, rank) || WhiteScannedSlidersAttack(p, file, rank);
}

bool IsSquareAttackedByWhiteWithSquareEmptied(TChessboard* p, int file, int rank, Square emptied) {
  const FigureCode saved = p->m_aBoard[emptied];
  p->m_aBoard[emptied] = 0;
  const bool attacked = IsSquareAttackedByWhiteScan(p, file, rank);
  p->m_aBoard[emptied] = saved;
  return attacked;
}

bool IsSquareAttackedByWhiteExt(const TChessboard* p, int file, int rank) {
  if (WhiteKingOrPawnsOrKnightsAttack(p, file, rank)) return true;
  if (p->m_bWhitePieceSquaresValid) return WhiteListedSlidersAttack(p, MakeSquare(file, rank), true);
  if (p->m_nWhiteQueens + p->m_nWhiteBishops > 0) {
    for (const auto& ray : kDiagonals)
      if (RayHitsThroughOwn(p, file, rank, ray[0], ray[1], 0x44)) return true;
  }
  if (p->m_nWhiteQueens + p->m_nWhiteRooks > 0) {
    for (const auto& ray : kOrthogonals)
      if (RayHitsThroughOwn(p, file, rank, ray[0], ray[1], 0x48)) return true;
  }
  return false;
}

bool IsSquareAttackedByBlack(const TChessboard* p, int file, int rank) {
  if (p->HasBlackKing() && IsAdjacent(file, rank, p->m_cBlackKingFile, p->m_cBlackKingRank)) return true;
  return BlackMenExceptKingAttack(p, file, rank);
}

bool IsSquareAttackedByBlackExceptKing(const TChessboard* p, int file, int rank) {
  return BlackMenExceptKingAttack(p, file, rank);
}

bool DoesPieceOnSquareAttackSquare(const TChessboard* p, Square target, Square from) {
  const FigureCode code = p->m_aBoard[from];
  const int df = FileOf(target) - FileOf(from), dr = RankOf(target) - RankOf(from);
  const LineKind line = LineBetween(FileOf(from), RankOf(from), FileOf(target), RankOf(target));
  switch (code & KIND_MASK) {
    case KING:
      return code != 0 && std::abs(df) <= 1 && std::abs(dr) <= 1;
    case PAWN:
      return std::abs(df) == 1 && dr == (IsWhite(code) ? 1 : -1);
    case BISHOP:
      return line == DIAGONAL && OccupiedBetween(p, from, target) == 0;
    case ROOK:
      return line == ORTHOGONAL && OccupiedBetween(p, from, target) == 0;
    case QUEEN:
      return line != NO_LINE && OccupiedBetween(p, from, target) == 0;
    case KNIGHT:
      return std::abs(df * dr) == 2;
    default:
      return false;
  }
}

// ---- pins ----

bool IsBlackFigurePinned(const TChessboard* p, int file, int rank) {
  return IsFigurePinned(p, file, rank, p->m_cBlackKingFile, p->m_cBlackKingRank,
                        p->m_nWhiteRooks + p->m_nWhiteQueens, p->m_nWhiteQueens + p->m_nWhiteBishops, 0x48, 0x44);
}

bool IsWhiteFigurePinned(const TChessboard* p, int file, int rank) {
  return IsFigurePinned(p, file, rank, p->m_cWhiteKingFile, p->m_cWhiteKingRank,
                        p->m_nBlackRooks + p->m_nBlackQueens, p->m_nBlackQueens + p->m_nBlackBishops, 0x88, 0x84);
}

bool IsWhiteMoveForbiddenByPin(const TChessboard* p, Square from, Square to) {
  const int file = FileOf(from), rank = RankOf(from);
  if (IsFreeOfPinWithoutTest(file, rank, FileOf(to), RankOf(to), p->m_cWhiteKingFile, p->m_cWhiteKingRank,
                             WhiteKingOnEdge(p)))
    return false;
  return IsWhiteFigurePinned(p, file, rank);
}

bool IsBlackMoveForbiddenByPin(const TChessboard* p, Square from, Square to) {
  const int file = FileOf(from), rank = RankOf(from);
  if (IsFreeOfPinWithoutTest(file, rank, FileOf(to), RankOf(to), p->m_cBlackKingFile, p->m_cBlackKingRank,
                             BlackKingOnEdge(p)))
    return false;
  return IsBlackFigurePinned(p, file, rank);
}

bool IsPiecePinnedAgainstWhiteKingWithout(TChessboard* p, int file, int rank, int targetFile, int targetRank,
                                          Square lifted) {
  std::optional<TFigureLift> lift;
  if (lifted < 64) lift.emplace(p, lifted);
  if (IsFreeOfPinWithoutTest(file, rank, targetFile, targetRank, p->m_cWhiteKingFile, p->m_cWhiteKingRank,
                             WhiteKingOnEdge(p)))
    return false;
  return IsWhiteFigurePinned(p, file, rank);
}

bool IsPiecePinnedAgainstBlackKingWithout(TChessboard* p, int file, int rank, int targetFile, int targetRank,
                                          Square lifted) {
  std::optional<TFigureLift> lift;
  if (lifted < 64) lift.emplace(p, lifted);
  if (IsFreeOfPinWithoutTest(file, rank, targetFile, targetRank, p->m_cBlackKingFile, p->m_cBlackKingRank,
                             BlackKingOnEdge(p)))
    return false;
  return IsBlackFigurePinned(p, file, rank);
}

bool DoesBlackEnPassantExposeKing(TChessboard* p, const TChessMove& move) {
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  const Square from = move.From, captured = MakeSquare(FileOf(move.To), 3);
  const int cf = FileOf(captured);
  // The capturing pawn leaves a line to its king.
  if (IsBlackMoveForbiddenByPin(p, from, move.To)) return true;
  // The captured pawn opens a diagonal.
  if (LineBetween(kf, kr, cf, 3) == DIAGONAL) {
    if (OccupiedBetween(p, MakeSquare(kf, kr), captured) != 0) return false;
    return FirstBeyondMatches(p, cf, 3, Sign(cf - kf), Sign(3 - kr), 0x44);
  }
  // Both pawns leave the king's rank.
  if (kr != 3) return false;
  const FigureCode saved = p->m_aBoard[from];
  p->m_aBoard[from] = 0;
  bool exposed = false;
  if (OccupiedBetween(p, MakeSquare(kf, kr), captured) == 0)
    exposed = FirstBeyondMatches(p, cf, 3, Sign(cf - kf), 0, 0x48);
  p->m_aBoard[from] = saved;
  return exposed;
}

// ---- attacker lists ----

uint8_t ListWhiteFiguresAttackingSquare(const TChessboard* p, Square sq, TAttackerList* out) {
  const int file = FileOf(sq), rank = RankOf(sq);
  AttackerTally tally;
  tally.list = out;
  if (p->HasWhiteKing() && Chebyshev(p->WhiteKingSquare(), sq) == 1) tally.code = p->WhiteKingSquare();
  if (rank > 0) {
    if (file > 0 && p->m_aBoard[sq - 9] == WHITE_PAWN) tally.Add(sq - 9);
    if (file < 7 && p->m_aBoard[sq - 7] == WHITE_PAWN) tally.Add(sq - 7);
  }
  ListPiecesAttacking(p, file, rank, p->m_nWhiteKnights > 0, p->m_nWhiteBishops + p->m_nWhiteQueens > 0,
                      p->m_nWhiteRooks + p->m_nWhiteQueens > 0, WHITE_KNIGHT, 0x44, 0x48, tally);
  return tally.code;
}

uint8_t ListBlackFiguresAttackingSquare(const TChessboard* p, Square sq, TAttackerList* out) {
  const int file = FileOf(sq), rank = RankOf(sq);
  AttackerTally tally;
  tally.list = out;
  if (p->HasBlackKing() && Chebyshev(p->BlackKingSquare(), sq) == 1) tally.code = p->BlackKingSquare();
  if (rank < 7) {
    if (file > 0 && IsBlackPawn(p->m_aBoard[sq + 7])) tally.Add(sq + 7);
    if (file < 7 && IsBlackPawn(p->m_aBoard[sq + 9])) tally.Add(sq + 9);
  }
  ListPiecesAttacking(p, file, rank, p->m_nBlackKnights > 0, p->m_nBlackBishops + p->m_nBlackQueens > 0,
                      p->m_nBlackRooks + p->m_nBlackQueens > 0, BLACK_KNIGHT, 0x84, 0x88, tally);
  return tally.code;
}

namespace {

int CountFromList(bool kingAdjacent, Square kingSquare, const TAttackerList& list, Square* first) {
  const int count = (kingAdjacent ? 1 : 0) + list.Size();
  if (first) *first = kingAdjacent ? kingSquare : (list.Size() > 0 ? list[0] : NO_SQUARE);
  return count;
}

}  // namespace

int CountWhiteFiguresAttackingSquare(const TChessboard* p, Square sq, Square* first) {
  TAttackerList list;
  ListWhiteFiguresAttackingSquare(p, sq, &list);
  const bool adjacent = p->HasWhiteKing() && Chebyshev(p->WhiteKingSquare(), sq) == 1;
  return CountFromList(adjacent, p->WhiteKingSquare(), list, first);
}

int CountBlackFiguresAttackingSquare(const TChessboard* p, Square sq, Square* first) {
  TAttackerList list;
  ListBlackFiguresAttackingSquare(p, sq, &list);
  const bool adjacent = p->HasBlackKing() && Chebyshev(p->BlackKingSquare(), sq) == 1;
  return CountFromList(adjacent, p->BlackKingSquare(), list, first);
}
