// The probes whose depth follows from the problem and the position: the probe
// with fallbacks of the single-thread nodes and the probe of the best-defence
// analysis.
#include <algorithm>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/board_scans.h"
#include "engine/position/flights.h"
#include "engine/position/attacks.h"
#include "engine/position/make_move.h"
#include "engine/position/reach.h"
#include "engine/position/replies.h"
#include "engine/position/white_moves.h"
#include "engine/predicates/probe_predicates_standin.h"
#include "engine/search/best_defence.h"
#include "engine/search/quicker_mate.h"
#include "engine/search/quicker_mate_internal.h"
#include "problems/problem.h"

using namespace quicker_mate_detail;

namespace {

constexpr uint32_t kEdgeHeuristics = 0x800C4;    // edge, ext. edge, DLFU, surrounded
constexpr uint32_t kZugzwangMask = 0x80080044;   // zugzwang, edge, ext. edge, surrounded
constexpr uint32_t kNoShorteningMask = 0x80802C4;
constexpr uint16_t kNoDepth = 0xFFFF;            // the probe ends at once

int MenOnBoard(const TChessboard* p) { return p->WhitePieceCount() + p->BlackPieceCount() + p->m_nWhitePawns + p->m_nBlackPawns + 2; }

uint16_t StartDepth(const TChessboard* position, uint8_t level) {
  const uint16_t p = position->m_shPliesLeft;
  if ((position->Heur & SH_SWEEPINGWHITEROOK) != 0 && position->m_cBlackKingRank != 0 && level <= 1)
    return std::min<uint16_t>(p, 13);
  return (p >= 1 && p <= 13) ? static_cast<uint16_t>(p - 1) : 13;
}

// Whether the cap of 11 plies applies (first matching rule).
bool IsCappedAtEleven(const TChessboard* position) {
  const uint32_t h = position->Heur;
  const int q = position->m_nWhiteQueens, s = position->WhitePieceCount();
  if ((position->m_shHeurFlags & HF_SEARCH_0020) != 0 || h == 0) return true;
  if (q >= 2 && s >= 3) return true;
  if ((h & kEdgeHeuristics) != 0) return false;
  if (position->m_shPliesLeft + 4 >= position->m_shLinePlies) return false;
  if (q == 0) return true;
  if (s > 1) return false;
  const int distance = Chebyshev(position->WhiteKingSquare(), position->BlackKingSquare());
  return !(distance <= 3 || IsBlackKingNextToWhitePawn(position));
}

// Follows the captured queen on `square` back through Black's moves from
// `start` up: true when it was a Black pawn promoted within the line.
bool WasPromotedInLine(const TChessboard* start, Square square) {
  for (const TChessboard* x = start; x != nullptr && x->m_pParent != nullptr;
       x = x->m_pParent->m_pParent) {
    if (x->m_LastMove.To != square) continue;
    square = x->m_LastMove.From;
    if (IsBlackPawn(x->m_pParent->m_aBoard[square])) return true;
  }
  return false;
}

uint16_t CapturedQueenBonus(const TChessboard* position, uint16_t n) {
  const TChessboard* q = position->m_pParent;
  const TChessboard* r = q != nullptr ? q->m_pParent : nullptr;
  const uint16_t p = position->m_shPliesLeft;
  if (r == nullptr || r->m_aBoard[q->m_LastMove.To] != BLACK_QUEEN || position->m_nBlackQueens != 0) return n;
  if (p + 1 < 2 * n) return n;
  const bool fromReached = position->m_pProblem != nullptr && position->m_pProblem->m_bSolvingFromCurrentPosition;
  const bool traced = position->m_shLinePlies - p > 2 &&
                      (r->m_shPliesLeft != r->m_shLinePlies || (r->m_pParent != nullptr && fromReached));
  if (traced && WasPromotedInLine(r, q->m_LastMove.To)) return n;
  const int s = position->WhitePieceCount();
  if ((position->Heur & kEdgeHeuristics) == 0 || s < 2 || s > 3 || position->m_nWhiteQueens == 0) return n;
  uint16_t grown = static_cast<uint16_t>(n + 6);
  while (grown > p) grown = static_cast<uint16_t>(grown - 2);
  return grown;
}

uint16_t PromotionBonus(const TChessboard* position, uint16_t n) {
  const TChessboard* q = position->m_pParent;
  if (n > 13 || q == nullptr || q->m_LastMove.PromotionKind() != QUEEN || position->m_nWhitePawns == 0) return n;
  bool pawnOnSeventh = false;
  int trapped = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (!IsWhite(code)) continue;
    if (code == WHITE_PAWN && RankOf(sq) == 6) pawnOnSeventh = true;
    const FigureCode kind = code & KIND_MASK;
    if (kind != KING && kind != PAWN && IsWhiteFigureTrappedByPawns(position, sq)) ++trapped;
  }
  if (!pawnOnSeventh || position->WhitePieceCount() - trapped > 1) return n;
  return static_cast<uint16_t>(n + 2);
}

// The depth rules shared by both probes; kNoDepth ends the probe at once.
uint16_t DepthByRules(TChessboard* position, uint8_t level, bool bAnalysis) {
  const TProblem* problem = position->m_pProblem;
  const uint16_t p = position->m_shPliesLeft;
  const uint32_t h = position->Heur;
  if (bAnalysis && problem != nullptr && problem->m_bFirstSolutionOnly == 0) return static_cast<uint16_t>(p - 2);
  if (problem != nullptr && problem->m_shLFQMDepth >= 0) return static_cast<uint16_t>(problem->m_shLFQMDepth);
  uint16_t n = StartDepth(position, level);
  if (IsCappedAtEleven(position)) n = std::min<uint16_t>(n, 11);
  if ((h & 0x8000000A) != 0) {
    if ((h & SH_ONECOLORPLAYPOSSIBLE) != 0 || (position->m_shHeurFlags & 0x80) != 0) {
      const uint16_t t = static_cast<uint16_t>(n / 2 + 3);
      n = (t < p && t <= 7) ? t : static_cast<uint16_t>(t - 2);
    }
    if ((h & kZugzwangMask) == SH_ZUGZWANG) n = std::min<uint16_t>(n, 11);
  }
  if ((position->m_shHeurState & HS_FILTER_0200) != 0) n = std::min<uint16_t>(n, 11);
  if ((position->m_shHeurState & HS_ROOT_MARK) != 0) {
    if ((h & SH_ZUGZWANG) != 0) {
      if (p + 2 == position->m_shLinePlies && IsSettingsReplyForLastMove(position)) return kNoDepth;
    } else {
      n = std::min<uint16_t>(n, Ctx(position).m_shRootEvalQuickerMateLimit);
    }
  }
  if (position->m_nWhiteQueens >= 3 && MenOnBoard(position) < 16) n = std::min<uint16_t>(n, 9);
  n = CapturedQueenBonus(position, n);
  n = PromotionBonus(position, n);
  if ((h & kNoShorteningMask) == 0 && n >= 13 && p >= n && p - n <= 4 && position->m_nWhiteQueens > 0)
    n = static_cast<uint16_t>(n - 2);
  return n;
}

// ---- fallbacks of the probe with fallbacks ----

bool IsWhitePawnOnSeventh(const TChessboard* position) {
  for (Square sq = 48; sq < 56; ++sq)
    if (position->m_aBoard[sq] == WHITE_PAWN) return true;
  return false;
}

bool TryPromotionFallback(TChessboard* position) {
  if (position->m_shPliesLeft <= 22 || position->WhitePieceCount() >= 3 || MenOnBoard(position) <= 7) return false;
  for (Square sq = 48; sq < 56; ++sq) {
    if (position->m_aBoard[sq] != WHITE_PAWN) continue;
    TMoveList moves;
    GenerateWhiteFigureMoves(position, sq, moves);
    for (const TChessMove& move : moves)
      if (DoesWhiteMoveForceMateWithin13Plies(position, move)) return true;
  }
  return false;
}

bool IsQueenCheckEntryOpen(TChessboard* position) {
  const int blackPieces = position->BlackPieceCount();
  const uint16_t c = position->m_shHeurState;
  if (blackPieces == 0 || (blackPieces == 1 && position->m_nBlackBishops + position->m_nBlackKnights == 1)) {
    int m = 0;
    const Square king = position->BlackKingSquare();
    for (Square sq = 0; sq < 64; ++sq)
      if (sq != king && Chebyshev(sq, king) == 1 && IsBlack(position->m_aBoard[sq])) ++m;
    const bool corner = (FileOf(king) == 0 || FileOf(king) == 7) && (RankOf(king) == 0 || RankOf(king) == 7);
    if ((m > 2 || (c & HS_EDGE_DISTANCE_MASK) == 0) && (m > 1 || corner))
      return position->m_nWhitePawns == 0 && (c & HS_EDGE_DISTANCE_MASK) != 0 && m <= 3;
    return true;
  }
  const uint8_t* blockade = Ctx(position).m_aBlockadeCounts;
  const bool anyBlockade = blockade[0] + blockade[1] + blockade[2] + blockade[3] != 0;
  return anyBlockade && CountBlackFiguresWithLegalMove(position, 0) <= 1 &&
         FindQualifyingBlackPawnSquare(position) != NO_SQUARE;
}

// Every legal reply of the made move is a Black king step that stays near the
// edge or keeps the king's area narrow.
bool AreRepliesKingStepsNearEdge(TChessboard* child, int edgeLimit, uint8_t width, int* legal) {
  TMoveList replies;
  BuildBlackReplies(child, &replies);
  *legal = 0;
  bool allNear = true, allNarrow = true;
  for (TChessMove reply : replies) {
    const Square from = reply.From;
    TChessboard* next = CopyToNextPly(child);
    if (MakeBlackMove(next, reply, 0) != MOVE_MADE) continue;
    ++*legal;
    if (child->m_aBoard[from] != BLACK_KING) return false;
    const int edge = std::min(kEdgeDistance[FileOf(reply.To)], kEdgeDistance[RankOf(reply.To)]);
    if (edge >= edgeLimit) allNear = false;
    if (GetBlackKingAreaWidthAfterMove(next) > width) allNarrow = false;
  }
  return *legal == 0 || allNear || allNarrow;
}

// Queen check from b: Black has no reply, or every legal reply lets the White
// king step into opposition.
bool DoesQueenCheckWin(TChessboard* child) {
  TMoveList replies;
  BuildBlackReplies(child, &replies);
  for (TChessMove reply : replies) {
    TChessboard* next = CopyToNextPly(child);
    const uint8_t made = MakeBlackMove(next, reply, 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE || !CanWhiteKingStepIntoOpposition(next)) return false;
  }
  return true;
}

bool TryQueenCheckFallback(TChessboard* position) {
  const uint16_t r = position->m_shPliesLeft;
  if (r <= 15 || Chebyshev(position->WhiteKingSquare(), position->BlackKingSquare()) != 2) return false;
  if (position->IsWhiteInCheck() || position->m_nWhiteQueens != 1 || position->WhitePieceCount() != 1) return false;
  if (!IsQueenCheckEntryOpen(position)) return false;
  const int e = (position->m_shHeurState >> 3) & 3;
  const Square b = GetSquareBetweenKings(position);
  const uint8_t w = GetBlackKingAreaWidth(position);
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  for (TChessMove move : moves) {
    const FigureCode mover = position->m_aBoard[move.From];
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    const bool queenCheck = b != NO_SQUARE && mover == WHITE_QUEEN && move.To == b;
    int legal = 0;
    if (!queenCheck && !AreRepliesKingStepsNearEdge(child, e, w, &legal)) continue;
    if (DoesWhiteMoveForceMateWithin13Plies(position, move)) return true;
    if (queenCheck && r > 17 && child->IsBlackInCheck() && DoesQueenCheckWin(child)) return true;
  }
  return false;
}

bool CapturedQueenRecently(const TChessboard* position) {
  const TChessboard* x = position;
  for (int k = 0; k < 3 && x != nullptr && x->m_pParent != nullptr; ++k) {
    const TChessboard* made = x->m_pParent;  // reached by White's move
    if (made->m_pParent == nullptr) break;
    if ((made->m_pParent->m_aBoard[made->m_LastMove.To] & KIND_MASK) == QUEEN &&
        IsBlack(made->m_pParent->m_aBoard[made->m_LastMove.To]))
      return true;
    x = made->m_pParent;
  }
  return false;
}

// A piece that captured stands where Black wins it back.
bool IsCapturerUnsafe(TChessboard* child, Square to, Square checker) {
  const int file = FileOf(to), rank = RankOf(to);
  const bool nextToKing = Chebyshev(to, child->BlackKingSquare()) == 1;
  if (!child->IsBlackInCheck() || checker == to) {
    Square from = NO_SQUARE;
    return (nextToKing && !IsSquareAttackedByWhite(child, file, rank)) ||
           FindLegalBlackMoveToSquare(child, static_cast<int8_t>(file), static_cast<int8_t>(rank), &from) != 0;
  }
  if (!nextToKing) return false;
  TFigureLift lift(child, child->BlackKingSquare());
  return !IsSquareAttackedByWhiteScan(child, file, rank);
}

// The search's root when it lies above `position` on its line, else null.
TChessboard* SearchRootAbove(TChessboard* position) {
  TChessboard* root = Ctx(position).m_pOwnerPosition;
  if (root == nullptr || root == position) return nullptr;
  for (const TChessboard* x = position; x != nullptr; x = x->m_pParent)
    if (x->m_pParent == root) return root;
  return nullptr;
}

// No move of the line below `root` ended on `sq`.
bool IsSquareUntouchedSince(const TChessboard* position, const TChessboard* root, Square sq) {
  for (const TChessboard* x = position; x != root; x = x->m_pParent)
    if (x->m_LastMove.To == sq) return false;
  return true;
}

bool IsSameMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && a.PromotionKind() == b.PromotionKind();
}

// Every legal Black reply to the capture allows a quicker mate.
int AreAllRepliesAnswered(TChessboard* child, bool deepReplies) {
  TMoveList replies;
  BuildBlackReplies(child, &replies);
  int legal = 0;
  for (TChessMove reply : replies) {
    TChessboard* next = CopyToNextPly(child);
    const uint8_t made = MakeBlackMove(next, reply, 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE) return -1;
    ++legal;
    const bool answered = deepReplies ? LookForQuickerMateWithFallbacks(next) : LookForQuickerMateUpTo13Plies(next);
    if (!answered) return -1;
  }
  return legal;
}

bool TryTempoProbe(TChessboard* position, TChessMove move) {
  TChessboard* child = CopyToNextPly(position);
  if (MakeWhiteMove(child, move) != MOVE_MADE) return false;
  TMoveList replies;
  BuildBlackReplies(child, &replies);
  FilterLegalBlackMoves(child, replies);
  if (replies.Size() != 1) return false;
  TChessboard* next = CopyToNextPly(child);
  return MakeBlackMove(next, replies[0], 1) == MOVE_MADE && LookForQuickerMateUpTo15(next);
}

bool TryCaptureCandidate(TChessboard* position, TChessMove move, bool recentCapture) {
  const FigureCode captured = position->m_aBoard[move.To];
  const FigureCode mover = position->m_aBoard[move.From];
  if (captured == 0) return false;
  TChessboard* child = CopyToNextPly(position);
  if (MakeWhiteMove(child, move) != MOVE_MADE) return false;
  if ((mover & KIND_MASK) != PAWN && IsCapturerUnsafe(child, move.To, child->m_cBlackKingChecker)) return false;
  if (WasCaptureAvailableAtSearchRoot(position, move)) return false;
  bool deep = false;
  if (position->m_shPliesLeft > 21 && position->WhitePieceCount() < 4) {
    const bool lastPromotion = position->m_LastMove.PromotionKind() != 0 && move.To == position->m_LastMove.To;
    const int u = ((captured == BLACK_QUEEN && position->m_nBlackQueens == 1) || recentCapture || lastPromotion) ? 1 : 0;
    TFigureLift lift(child, child->BlackKingSquare());
    deep = CountBlackKingFlightSquares(child) <= u;
  }
  const int legal = AreAllRepliesAnswered(child, deep);
  if (legal < 0) return false;
  return legal > 0 || child->IsBlackInCheck();
}

bool TryCaptureFallback(TChessboard* position) {
  const uint16_t r = position->m_shPliesLeft;
  if (r < 18) return false;
  TMoveList candidates;
  CollectWhiteCheckingCandidatesForFallback(position, candidates);
  if (r > 21) {
    Square target = NO_SQUARE;
    if (position->m_nBlackQueens == 1) {
      for (Square sq = 0; sq < 64 && target == NO_SQUARE; ++sq)
        if (position->m_aBoard[sq] == BLACK_QUEEN) target = sq;
    } else if (position->m_nBlackQueens == 0 && position->m_LastMove.PromotionKind() != 0) {
      target = position->m_LastMove.To;
    }
    if (target != NO_SQUARE) AddWhiteCapturesOnSquare(position, target, candidates);
  }
  const bool recent = CapturedQueenRecently(position);
  const int pieces = position->WhitePieceCount();
  const bool tempo = recent && (pieces < 3 || (pieces == 3 && 3 - CountMovableWhiteFigures(position) -
                                                                   (CanBlackPawnPromoteSafely(position) ? 1 : 0) < 3));
  const Square king = position->BlackKingSquare();
  const bool corner = (FileOf(king) == 0 || FileOf(king) == 7) && (RankOf(king) == 0 || RankOf(king) == 7);
  for (TChessMove move : candidates) {
    const bool tempoHere = tempo && r > 23 &&
                           (position->BlackPieceCount() > 0 || !corner ||
                            HasBlackKingFlightSquare(position, position->m_cBlackKingFile, position->m_cBlackKingRank));
    if (tempoHere && TryTempoProbe(position, move)) return true;
    if (TryCaptureCandidate(position, move, recent)) return true;
  }
  return false;
}

bool RunFallbacks(TChessboard* position, uint16_t cap) {
  if (cap > 13) return false;
  if (IsWhitePawnOnSeventh(position) && TryPromotionFallback(position)) return true;
  if (cap != 13) return false;
  return TryQueenCheckFallback(position) || TryCaptureFallback(position);
}

TSearchResult SearchWithFindMateMode2(TChessboard* position) { return FindMateMode2(position, 1); }
TSearchResult SearchWithFindMateMode1(TChessboard* position) { return FindMateMode1(position, 1); }

// The probe by problem depth with the search node of its thread mode; mode 2
// also gives the analysis counter its entry value back.
bool ProbeByProblemDepth(TChessboard* position, bool bRestoreAnalysisNodes, const TProbeHooks& hooks) {
  if (Ctx(position).m_nIterativeDeepeningLevel != 0) return false;
  TProbeFrame frame(position, bRestoreAnalysisNodes);
  const uint16_t n = DepthByRules(position, Ctx(position).m_nQuickerMateLevel, true);
  if (n == kNoDepth) {
    frame.KeepCounters();
    return false;
  }
  return RunProbeDepths(position, n, hooks);
}

}  // namespace

namespace quicker_mate_detail {

// The root's next-ply record belongs to the line being searched, so the
// capture is tried on a copy of the root held here.
bool WasCaptureAvailableAtSearchRoot(TChessboard* position, const TChessMove& move) {
  TChessboard* root = SearchRootAbove(position);
  if (root == nullptr || !root->IsWhiteToMove()) return false;
  if (root->m_aBoard[move.From] != position->m_aBoard[move.From] ||
      root->m_aBoard[move.To] != position->m_aBoard[move.To])
    return false;
  if (!IsSquareUntouchedSince(position, root, move.From) || !IsSquareUntouchedSince(position, root, move.To))
    return false;
  TChessboard atRoot = *root;
  TMoveList rootMoves;
  BuildWhiteMoves(&atRoot, rootMoves);
  for (TChessMove candidate : rootMoves) {
    if (!IsSameMove(candidate, move)) continue;
    TChessboard afterCapture = *root;
    afterCapture.m_pParent = root;
    if (MakeWhiteMove(&afterCapture, candidate) != MOVE_MADE) return false;
    if ((root->m_aBoard[move.From] & KIND_MASK) == PAWN) return true;
    return !IsCapturerUnsafe(&afterCapture, move.To, afterCapture.m_cBlackKingChecker);
  }
  return false;
}

}  // namespace quicker_mate_detail

int16_t FallbackProbeDepth(TChessboard* position) {
  const uint16_t n = DepthByRules(position, static_cast<uint8_t>(Ctx(position).m_nQuickerMateLevel + 1), false);
  return n == kNoDepth ? -1 : static_cast<int16_t>(std::min<uint16_t>(n, 0x7FFF));
}

int32_t ProblemDepthProbeCap(TChessboard* position) {
  const uint16_t n = DepthByRules(position, static_cast<uint8_t>(Ctx(position).m_nQuickerMateLevel + 1), true);
  return n == kNoDepth ? -1 : n;
}

bool LookForQuickerMateWithFallbacks(TChessboard* position) {
  if (Ctx(position).m_nIterativeDeepeningLevel != 0) return false;
  uint16_t cap = 0;
  {
    TProbeFrame frame(position, false);
    const uint16_t n = DepthByRules(position, Ctx(position).m_nQuickerMateLevel, false);
    if (n == kNoDepth) {
      frame.KeepCounters();
      return false;
    }
    cap = std::min(n, position->m_shPliesLeft);
    if (RunProbeDepths(position, cap, TProbeHooks{&SearchWithFindMate, &RunLateQueenProbe})) return true;
  }
  return RunFallbacks(position, cap);
}

bool LookForQuickerMateByProblemDepth(TChessboard* position) {
  return ProbeByProblemDepth(position, true, TProbeHooks{&SearchWithFindMateMode2, &ProbeQueenZugzwangTriangles});
}

bool LookForQuickerMateByProblemDepthMode1(TChessboard* position) {
  return ProbeByProblemDepth(position, false,
                             TProbeHooks{&SearchWithFindMateMode1, &ProbeQueenZugzwangTrianglesMode1});
}
