#include "engine/heuristics/ffm_stage.h"

#include <algorithm>
#include <cstdlib>

#include "engine/heuristics/relaxation_services_standin.h"
#include "engine/heuristics/relaxation_tests.h"
#include "engine/position/attacks.h"
#include "engine/position/evasions.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/flight_predicates_standin.h"
#include "engine/predicates/position_helpers_standin.h"
#include "engine/search/solve_position_standin.h"

namespace {

THeuristicParams& Params(const TChessboard* p) { return p->m_pSearchContext->m_State.p.m_HeurParams; }

int KindOf(FigureCode code) { return code & KIND_MASK; }

// Black men within `radius` of the black king, the king not counted.
int CountBlackMenNearKing(const TChessboard* p, int radius) {
  const Square king = p->BlackKingSquare();
  int count = 0;
  for (Square sq = 0; sq < 64; ++sq)
    if (sq != king && Chebyshev(sq, king) <= radius && IsBlack(p->m_aBoard[sq])) ++count;
  return count;
}

int CountManInBox(const TChessboard* p, int f0, int f1, int r0, int r1, bool (*test)(FigureCode)) {
  int count = 0;
  for (int f = std::max(0, f0); f <= std::min(7, f1); ++f)
    for (int r = std::max(0, r0); r <= std::min(7, r1); ++r)
      if (test(p->m_aBoard[MakeSquare(f, r)])) ++count;
  return count;
}

int CountAllMen(const TChessboard* p) {
  int count = 0;
  for (Square sq = 0; sq < 64; ++sq)
    if (p->m_aBoard[sq] != 0) ++count;
  return count;
}

// White's rooks in square order: from the piece-square list when it is valid.
int WhiteRookSquares(const TChessboard* p, Square out[2]) {
  int n = 0;
  if (p->m_bWhitePieceSquaresValid != 0) {
    for (int i = 0; i < 2 && i < p->m_nWhiteRooks; ++i) out[n++] = p->m_aWhiteRookSquares[i];
    return n;
  }
  for (Square sq = 0; sq < 64 && n < 2; ++sq)
    if (p->m_aBoard[sq] == WHITE_ROOK) out[n++] = sq;
  return n;
}

Square WhiteQueenSquare(const TChessboard* p) {
  if (p->m_bWhitePieceSquaresValid != 0 && p->m_cWhiteQueenSquare < 64) return p->m_cWhiteQueenSquare;
  for (Square sq = 0; sq < 64; ++sq)
    if (p->m_aBoard[sq] == WHITE_QUEEN) return sq;
  return NO_SQUARE;
}

uint8_t RookTest(TChessboard* p) {
  if (p->m_nWhiteQueens != 0 || p->m_nWhiteRooks == 0 || p->m_nWhiteRooks > 2) return 0;
  Square rooks[2];
  const int n = WhiteRookSquares(p, rooks);
  for (int i = 0; i < n; ++i)
    if (!TestWhiteRookForEstimate(p, rooks[i])) return 0;
  return n > 0 ? 1 : 0;
}

uint16_t MovesOrOne(uint8_t m) { return m != 0 ? static_cast<uint16_t>(m + 1) : 1; }

// Rule 3: minor pieces against a king without flights.
bool MinorPiecesRule(TChessboard* p, uint16_t w, uint16_t b, uint8_t f, uint8_t t, uint16_t* out) {
  if (f != 0) return false;
  const bool noHeavy = p->m_nWhiteQueens == 0 && p->m_nWhiteRooks == 0;
  const bool rookCase = t == 1 && static_cast<int>(b) - SumBlockedFigureValueNearSquare(p, p->BlackKingSquare()) >= w;
  if (!noHeavy && !rookCase) return false;
  if (p->m_nWhiteBishops + p->m_nWhiteKnights + t < 3 || CountAllMen(p) - 2 < 8) return false;
  *out = MovesOrOne(EstimateMovesWithMinorPieces(p, w, CountBlackPromotionThreats(p, b), t));
  return true;
}

// Rule 4: the estimates with a White queen; 0xFFFF when none applies.
uint16_t QueenRules(TChessboard* p, uint16_t w, uint16_t b, uint8_t f) {
  const int pieces = p->WhitePieceCount();
  if (p->m_nWhiteRooks == 0 && p->m_nWhiteKnights == 0 && p->m_nWhitePawns == 0 && p->m_nBlackBishops != 0 &&
      pieces == 2 && (p->m_nWhiteBishops == 1 || p->m_nWhiteQueens == 2) && b >= 3 * w / 2 &&
      CollectBlackDefendersOfKingZone(p, nullptr) == 0 && CountBlackFiguresNearBlackKing2(p) == 0)
    return 3;
  if (CountBlackMenNearKing(p, 1) >= 5 && p->m_nWhiteQueens == 1 && p->m_nWhiteRooks == 0 && pieces < 4 &&
      !CanAnyWhiteQueenAct(p)) {
    TSquareList defenders;
    if (CollectBlackPieceDefendersOfKingZone(p, &defenders) >= 3) {
      TSquareList64 region;
      FloodFillBlackKingRegion(p, p->BlackKingSquare(), &region);
      if (region.m_nCount >= 29) return 4;
    }
  }
  if (static_cast<uint8_t>(p->BlackPieceCount() - Params(p).m_nMarkedSeen) < 3 || CountAllMen(p) < 13) return 0;
  if (CountBlackMenNearKing(p, 2) == 0 && pieces < 3) return 0;
  if (CountBlackMenNearKing(p, 1) >= 4 && w < 4 * b / 3 && f < 2 &&
      CollectWhiteFiguresGuardingBlackKingZone(p, nullptr) < CollectBlackDefendersOfKingZone(p, nullptr))
    return 2;
  return 0xFFFF;
}

// Mirrors the position (colours swapped) for a test from Black's side and
// restores it afterwards.
class TMirroredPosition {
 public:
  explicit TMirroredPosition(TChessboard* p) : m_pPosition(p), m_saved(*p) {
    p->MirrorBoardVertically();
    p->RecountFigures(false);
  }
  ~TMirroredPosition() { *m_pPosition = m_saved; }
  TMirroredPosition(const TMirroredPosition&) = delete;
  TMirroredPosition& operator=(const TMirroredPosition&) = delete;

 private:
  TChessboard* m_pPosition;
  TChessboard m_saved;
};

int CountMirroredLegalChecks(TChessboard* p) {
  TMirroredPosition mirrored(p);
  TMoveList checks;
  GenerateWhiteCheckingMoves(p, checks);
  return FilterLegalWhiteMoves(p, checks);
}

bool MirroredContinuousChecksMate(TChessboard* p) {
  TMirroredPosition mirrored(p);
  if ((p->m_shPliesLeft & 1) == 0) ++p->m_shPliesLeft;
  return FindMateByContinuousChecks(p);
}

// Black's queens, rooks, bishops or knights outside the blockade fall short.
bool FewBlackFiguresOutsideBlockade(const TChessboard* p) {
  const THeuristicParams& x = Params(p);
  return p->m_nBlackQueens - x.m_nBlackQueensToBlock < 1 || p->m_nBlackRooks - x.m_nBlackRooksToBlock < 2 ||
         p->m_nBlackBishops - x.m_nBlackBishopsToBlock < 2 || p->m_nBlackKnights - x.m_nBlackKnightsToBlock < 2;
}

uint16_t RuleB(TChessboard* p, int k, int j, uint8_t t) {
  if (p->m_nWhiteBishops == 0) return 0;
  return MovesOrOne(EstimateMovesWithMinorPieces(p, static_cast<uint16_t>(k), static_cast<uint16_t>(j), t));
}

// C of rule 5; 0xFFFF: go to B.
uint16_t RuleC(TChessboard* p, int k, int j, uint8_t f) {
  if (!p->IsWhiteInCheck() && MirroredContinuousChecksMate(p)) return 0xFFFF;
  if (f == 0 && p->m_nWhiteQueens == 0 && p->m_nWhiteRooks <= 1) {
    if (j < k) return 0;
    const int heavy = p->m_nBlackQueens + p->m_nBlackRooks, minors = p->m_nBlackBishops + p->m_nBlackKnights;
    Square rooks[2];
    const bool rookPasses = p->m_nWhiteRooks == 1 && WhiteRookSquares(p, rooks) == 1 && TestWhiteRookForEstimate(p, rooks[0]);
    if (CountMobileWhitePawns(p) < 3 || 5 * k / 4 <= j || heavy >= 2 || (heavy == 1 && minors > 2) || rookPasses)
      return 2;
  }
  if (k < j && p->m_nWhiteQueens == 1) {
    const Square q = WhiteQueenSquare(p);
    uint8_t exchange = 0;
    const bool trapped = IsWhiteQueenTrappedByAttack(p, &exchange);
    const bool near = q < 64 && Chebyshev(q, p->BlackKingSquare()) == 2 && !RecursiveBlackSlidingDefence(p, q, 0);
    if (near || trapped) return trapped ? 3 : 2;
  }
  return 0;
}

// Rule 5: the general comparison of attacking and defending material.
uint16_t GeneralComparison(TChessboard* p, uint16_t w, uint16_t b, uint8_t f, uint8_t t) {
  const int j = CountBlackPromotionThreats(p, b);
  int k = EstimateWhiteAttackingMaterial(p, w);
  const bool gate = IsBlackKingInCorner(p) ? j < k : j < 4 * k / 3;
  if (!gate) return RuleB(p, k, j, t);
  TSquareList movers;
  ListWhiteFiguresAttackingRanks(p, &movers);
  for (int i = 0; i < movers.m_nCount; ++i) k += 1 - FigureValueTable[KindOf(p->m_aBoard[movers.m_aSquares[i]])];
  if (p->m_nWhiteQueens == 0 && p->m_nWhiteRooks <= 1) {
    k += p->m_nWhiteRooks - 2;
    Square rooks[2];
    if (p->m_nWhiteRooks == 1 && WhiteRookSquares(p, rooks) == 1 && TestWhiteRookForEstimate(p, rooks[0])) {
      k -= 2;
      if (j >= k) return RuleB(p, k, j, t);
    }
  }
  if (!(j < 4 * k / 3)) return RuleB(p, k, j, t);
  bool toC = FewBlackFiguresOutsideBlockade(p);
  if (!toC && !p->IsWhiteInCheck()) toC = CountMirroredLegalChecks(p) < 2;
  if (!toC) return RuleB(p, k, j, t);
  const uint16_t c = RuleC(p, k, j, f);
  return c == 0xFFFF ? RuleB(p, k, j, t) : c;
}

bool IsFigureTrappedByPawns(TChessboard* p, Square sq) {
  switch (KindOf(p->m_aBoard[sq])) {
    case BISHOP: return IsWhiteBishopTrappedByPawns(p, sq);
    case ROOK: return IsWhiteRookTrappedByPawns(p, sq);
    case QUEEN: return IsWhiteQueenTrappedByPawns(p, sq);
    case KNIGHT: return IsWhiteKnightTrappedByPawns(p, sq);
    default: return false;
  }
}

bool IsBlackPawnCode(FigureCode c) { return IsBlackPawn(c); }

}  // namespace

const char* GetFFMStageName(uint8_t stage) {
  static const char* const kNames[] = {"check+excps", "threat #1", "#1+", "#2", "#2+", "#3", "#4", "#5"};
  return stage >= 2 && stage <= 9 ? kNames[stage - 2] : "";
}

bool IsBlackKingOpenToHeavyPieces(TChessboard* p) {
  const Square king = p->BlackKingSquare();
  if (p->m_nWhiteQueens != 0 && CountBlackMenNearKing(p, 2) == 0) return true;
  if (CountWhiteFiguresNearBlackKing(p, 2) <= 3) return false;
  for (Square sq = 0; sq < 64; ++sq)
    if (Chebyshev(sq, king) <= 2 && IsWhiteRookOrQueen(p->m_aBoard[sq])) return true;
  return false;
}

void SetupFFMStageDepths(TChessboard* p, uint16_t estimate) {
  THeuristicParams& x = Params(p);
  const int lo = estimate & 0xFF, hi = estimate >> 8;
  x.m_nFFMMode = 1;
  x.m_nFFMOffset = -1;
  x.FFMStage = 2;
  int limit = 0, start = 2;
  if (lo >= 2) {
    limit = (lo - 1 > 1 || hi != 0) ? lo : lo - 1;
    start = IsBlackKingOpenToHeavyPieces(p) ? 3 : 2;
  }
  start += hi;
  if (start == 3 && limit == 4) limit = 3;
  if (start + limit > 9) limit = 9 - start;
  if (limit < 0) limit = 0;  // a start beyond the last stage leaves no step
  x.FFMStage = static_cast<uint8_t>(start);
  x.m_nFFMStageBase = static_cast<uint8_t>(start);
  x.m_nFFMStageLimit = static_cast<uint8_t>(limit);
}

uint16_t EstimateMovesToMate(TChessboard* p, uint16_t w, uint16_t b, uint8_t f) {
  const uint16_t g = EstimateSpecialEndgame(p, w, b, f);
  if (g != 0) return static_cast<uint16_t>(g < 256 ? g + 2 : g + 512);
  const uint8_t t = RookTest(p);
  uint16_t minor = 0;
  if (MinorPiecesRule(p, w, b, f, t, &minor)) return minor;
  if (p->m_nWhiteQueens != 0) {
    const uint16_t q = QueenRules(p, w, b, f);
    if (q != 0xFFFF) return q;
  }
  return GeneralComparison(p, w, b, f, t);
}

uint16_t CountBlackPromotionThreats(const TChessboard* p, uint16_t b) {
  uint16_t threats = b;
  for (Square sq = 8; sq < 16; ++sq) {
    if (!IsBlackPawn(p->m_aBoard[sq])) continue;
    const FigureCode ahead = p->m_aBoard[sq - 8];
    const bool free = ahead == 0 || ahead == BLACK_KING;
    const bool capture = (FileOf(sq) > 0 && IsWhite(p->m_aBoard[sq - 9])) || (FileOf(sq) < 7 && IsWhite(p->m_aBoard[sq - 7]));
    if (free || capture) threats = static_cast<uint16_t>(threats + 2);
  }
  return threats;
}

uint8_t CountMobileWhitePawns(const TChessboard* p) {
  uint8_t count = 0;
  for (Square sq = 8; sq < 56; ++sq) {
    if (p->m_aBoard[sq] != WHITE_PAWN) continue;
    const bool free = (p->m_aBoard[sq + 8] & PAWN) == 0 || p->m_aBoard[sq + 8] == 0;
    const bool capture = (FileOf(sq) > 0 && IsBlack(p->m_aBoard[sq + 7])) || (FileOf(sq) < 7 && IsBlack(p->m_aBoard[sq + 9]));
    if (free || capture) ++count;
  }
  return count;
}

void FloodFillBlackKingRegion(TChessboard* p, Square square, TSquareList64* region) {
  const Square king = p->BlackKingSquare();
  const FigureCode code = p->m_aBoard[king];
  p->m_aBoard[king] = 0;
  // An explicit stack: each square enters the region once.
  Square stack[64];
  int top = 0;
  if (!region->Contains(square) && region->Append(square)) stack[top++] = square;
  while (top > 0) {
    const Square from = stack[--top];
    for (Square sq = 0; sq < 64; ++sq) {
      if (Chebyshev(sq, from) != 1 || region->Contains(sq) || IsBlack(p->m_aBoard[sq])) continue;
      if (IsSquareAttackedByWhite(p, sq)) continue;
      if (region->Append(sq)) stack[top++] = sq;
    }
  }
  p->m_aBoard[king] = code;
}

int16_t EstimateWhiteAttackingMaterial(TChessboard* p, uint16_t w) {
  int k = CanWhitePawnAdvanceSafely(p) ? w + 8 : w;
  uint8_t exchange = 0;
  if (p->m_nWhiteQueens == 1 && IsWhiteQueenTrappedByAttack(p, &exchange)) k -= 7;
  return static_cast<int16_t>(k);
}

namespace {

// Rule 4 of the special endgames: White without a queen.
uint16_t SpecialWithoutQueen(TChessboard* p, uint16_t w, uint16_t b, uint8_t f) {
  if (p->m_nWhiteRooks != 2) return 0;
  const int minors = p->m_nWhiteBishops + p->m_nWhiteKnights;
  if (minors >= 3 && CountWhiteFiguresNearBlackKing(p, 1) < 3) return 1;
  if (minors >= 2 && IsBlackKingCutOffByWhiteRook(p)) {
    TSquareList guards;
    const int g = CollectWhiteFiguresGuardingBlackKingZone(p, &guards);
    int u = 0;
    for (Square sq = 0; sq < 64; ++sq)
      if (IsWhite(p->m_aBoard[sq]) && !guards.Contains(sq) && TestWhiteManForEstimate(p, sq)) ++u;
    const int k = Chebyshev(p->WhiteKingSquare(), p->BlackKingSquare()) == 3 ? 1 : 0;
    if (g + k + u > 2) return b < 2 * w - 2 ? 1 : 2;
  }
  if (f != 0 || p->m_nBlackQueens == 0 || p->m_nBlackQueens + p->m_nBlackRooks < 2) return 0;
  if (CountBlackMenNearKing(p, 1) < 5) return 0;
  return minors > 1 ? 1 : 0;
}

// 6c: guarded black pawns before the king and a defended king zone.
uint16_t GuardedPawnWall(TChessboard* p, int c) {
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  const Square king = p->BlackKingSquare();
  int guardedPawns = 0;
  for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f)
    for (int r = std::max(0, kr - 1); r <= std::min(7, kr + 2); ++r) {
      Square from = NO_SQUARE;
      if (IsBlackPawn(p->m_aBoard[MakeSquare(f, r)]) &&
          FindLegalBlackMoveToSquare(p, static_cast<int8_t>(f), static_cast<int8_t>(r), &from) != 0)
        ++guardedPawns;
    }
  if (guardedPawns <= 2) return 0;
  int guardedMen = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode code = p->m_aBoard[sq];
    Square from = NO_SQUARE;
    if (sq != king && Chebyshev(sq, king) == 1 && IsBlack(code) && !IsBlackPawn(code) &&
        FindLegalBlackMoveToSquare(p, static_cast<int8_t>(FileOf(sq)), static_cast<int8_t>(RankOf(sq)), &from) != 0)
      ++guardedMen;
  }
  if (guardedMen == 0 || c < 2) return 0;
  if (p->m_nWhiteQueens == 0) return 2;
  if (p->m_bWhitePieceSquaresValid != 0 && p->m_cWhiteQueenSquare < 64)
    return CanBlackBlockLineToSquare(p, p->m_cWhiteQueenSquare) ? 1 : 2;
  for (Square sq = 0; sq < 64; ++sq)
    if (p->m_aBoard[sq] == WHITE_QUEEN && CanBlackBlockLineToSquare(p, sq)) return 1;
  return 2;
}

// Rule 6: White with a queen, the black king off the corner; 0xFFFF: go on with rule 7.
uint16_t SpecialQueenOffCorner(TChessboard* p, uint16_t w, uint16_t b, uint8_t f, int c) {
  if (f == 0) {
    if (w <= b && c > 3 && p->m_nBlackQueens == 0 && CountAllMen(p) > 21) return 1;
    return 0xFFFF;
  }
  if (f >= 2) {
    int r = 0, trapped = 0;
    for (Square sq = 0; sq < 64; ++sq) {
      const FigureCode code = p->m_aBoard[sq];
      if (code == WHITE_ROOK && IsWhiteRookTrappedByPawns(p, sq)) ++r;
      if (IsWhite(code) && KindOf(code) != KING && KindOf(code) != PAWN && IsFigureTrappedByPawns(p, sq)) ++trapped;
    }
    int whiteMen = 0;
    for (Square sq = 0; sq < 64; ++sq)
      if (IsWhite(p->m_aBoard[sq])) ++whiteMen;
    if (p->m_nWhiteQueens + p->m_nWhiteRooks - r == 1 && CountWhiteFiguresNearBlackKing(p, 3) < 3 && whiteMen > 3 &&
        c - trapped > 1)
      return 1;
  }
  if (w + w / 3 < b) {
    const uint16_t wall = GuardedPawnWall(p, c);
    if (wall != 0) return wall;
  }
  return 0xFFFF;
}

bool HasWhitePawnOnSeventh(const TChessboard* p) {
  for (Square sq = 48; sq < 56; ++sq)
    if (p->m_aBoard[sq] == WHITE_PAWN) return true;
  return false;
}

// Rules 7-9.
uint16_t SpecialLateRules(TChessboard* p, int c) {
  if (p->BlackKingEdgeDistance() != 0 || c < 2) return 0;
  if (CountBlackMenNearKing(p, 1) > 2 && CountBlackMenNearKing(p, 2) > 6) return 1;
  const Square king = p->BlackKingSquare();
  const int kf = FileOf(king), kr = RankOf(king);
  const int piecesBoth = p->WhitePieceCount() + p->BlackPieceCount();
  const int heavyBoth = p->m_nWhiteQueens + p->m_nWhiteRooks + p->m_nBlackQueens + p->m_nBlackRooks;
  if (ScoreControlAroundBlackKing(p) > 4 && CountManInBox(p, kf - 1, kf + 1, kr - 1, kr + 1, IsBlackPawnCode) > 0 &&
      CountManInBox(p, kf - 2, kf + 2, kr - 2, kr + 2, IsBlackPawnCode) > 1 && piecesBoth > 8 && heavyBoth > 4 &&
      CountWhiteFiguresGuardingBlackKingZone(p, 0) > 2 && CollectBlackDefendersOfKingZone(p, nullptr) > 2 &&
      !HasWhiteKingDiscoveredCheck(p, 255))
    return 3;
  if (p->m_cWhiteKingFile > 5 || p->m_cWhiteKingRank > 5) return 0;
  if (p->m_nWhiteQueens == 0 || p->m_nBlackQueens == 0 || p->BlackPieceCount() < 5 || c > 3) return 0;
  if (CountBlackPawnsOnSecondRank(p) < 2 || !HasWhitePawnOnSeventh(p)) return 0;
  if (!HasBlackCheckWithUncapturableChecker(p) || HasWhiteKingDiscoveredCheck(p, 255)) return 0;
  return 0x302;
}

}  // namespace

uint16_t EstimateSpecialEndgame(TChessboard* p, uint16_t w, uint16_t b, uint8_t f) {
  const int c = p->WhitePieceCount();
  const int t2 = CountBlackPawnsOnSecondRank(p);
  if (w < b && p->m_nBlackQueens + p->m_nBlackRooks >= 2 && (p->IsWhiteInCheck() || CountBlackCounterplay(p) > 3))
    return 2;
  if (b + (c >= 2 ? 2 * t2 : 0) < w) return 0;
  if (2 * w < b + 3 * t2 && (c >= 2 || (c == 1 && CanWhitePawnAdvanceSafely(p))) && t2 > 2) return 1;
  if (p->m_nWhiteQueens == 0) return SpecialWithoutQueen(p, w, b, f);
  if (IsBlackKingInCorner(p)) {
    const Square king = p->BlackKingSquare();
    int men = 0;
    for (Square sq = 0; sq < 64; ++sq)
      if (Chebyshev(sq, king) <= 3 && IsBlack(p->m_aBoard[sq]) && !IsBlackPawn(p->m_aBoard[sq])) ++men;
    return men == 1 && c > 3 ? 1 : 0;
  }
  const uint16_t offCorner = SpecialQueenOffCorner(p, w, b, f, c);
  if (offCorner != 0xFFFF) return offCorner;
  return SpecialLateRules(p, c);
}
