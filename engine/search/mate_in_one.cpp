#include "engine/search/mate_in_one.h"

#include <cstdlib>

#include "engine/heuristics/king_field_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/movegen.h"
#include "engine/position/search_context.h"
#include "engine/predicates/line_through_squares_standin.h"

namespace {

thread_local TMaterialShortcutCounts t_materialShortcut;

int Sign(int v) { return (v > 0) - (v < 0); }

// The mate-by-move tests, plain or storing the mating move in the context.
template <bool kStore>
struct TMateTests {
  static void Store(TChessboard* p, Square from, Square to, uint8_t promotion) {
    if (!kStore || p->m_pSearchContext == nullptr) return;
    TChessMove& slot = p->m_pSearchContext->m_State.p.m_MatingMove;
    slot.From = from;  // the slot's Flag byte stays as it was
    slot.To = to;
    slot.Promotion = promotion;
  }
  static uint8_t BySquares(TChessboard* p, int ff, int fr, int tf, int tr) {
    if constexpr (kStore) return IsMateAfterMoveBySquaresStoringMove(p, ff, fr, tf, tr);
    return IsMateAfterMoveBySquares(p, ff, fr, tf, tr);
  }
  static uint8_t RookCheck(TChessboard* p, int ff, int fr, int tf, int tr) {
    if constexpr (kStore) return IsMateAfterRookCheckStoringMove(p, ff, fr, tf, tr);
    return IsMateAfterRookCheck(p, ff, fr, tf, tr);
  }
  static uint8_t BishopCheck(TChessboard* p, int ff, int fr, int tf, int tr) {
    if constexpr (kStore) return IsMateAfterBishopCheckStoringMove(p, ff, fr, tf, tr);
    return IsMateAfterBishopCheck(p, ff, fr, tf, tr);
  }
  static uint8_t KnightCheck(TChessboard* p, int ff, int fr, int tf, int tr) {
    if constexpr (kStore) return IsMateAfterKnightCheckStoringMove(p, ff, fr, tf, tr);
    return IsMateAfterKnightCheck(p, ff, fr, tf, tr);
  }
  static uint8_t Pair(TChessboard* p, Square from, Square to) {
    if (!IsMateAfterMoveBySquarePair(p, from, to)) return 0;
    Store(p, from, to, 0);
    return 1;
  }
  static uint8_t Promotion(TChessboard* p, Square from, Square to, uint8_t promotion) {
    if (!IsMateAfterMoveWithPromotion(p, from, to, promotion)) return 0;
    Store(p, from, to, promotion);
    return 1;
  }
  static uint8_t Castling(TChessboard* p, Square kingTarget) {
    if (!IsMateAfterCastling(p, kingTarget)) return 0;
    Store(p, 4, kingTarget, 0);
    return 1;
  }
};

template <bool kStore>
class TMateInOneScan {
  using Tests = TMateTests<kStore>;

 public:
  explicit TMateInOneScan(TChessboard* position)
      : m_p(position), m_kf(position->m_cBlackKingFile), m_kr(position->m_cBlackKingRank) {}

  uint8_t Run() {
    if (m_p->IsWhiteInCheck()) return TryEvasions();
    bool directChecks = true;
    if (!MaterialShortcut(&directChecks)) {
      ++t_materialShortcut.ruledOut;
      return 0;
    }
    if (!directChecks) ++t_materialShortcut.pawnChecksOnly;
    for (int sq = 0; sq < 64; ++sq) {
      const FigureCode man = m_p->m_aBoard[sq];
      if (!IsWhite(man)) continue;
      const int f = FileOf(static_cast<Square>(sq)), r = RankOf(static_cast<Square>(sq));
      if ((directChecks || (man & KIND_MASK) == PAWN) && TryDirectChecks(man, f, r)) return 1;
      if (TryDiscoveredChecks(man, f, r)) return 1;
    }
    return 0;
  }

 private:
  TChessboard* m_p;
  const int m_kf, m_kr;

  FigureCode At(int f, int r) const { return m_p->m_aBoard[MakeSquare(f, r)]; }
  bool Empty(int f, int r) const { return At(f, r) == 0; }
  bool Clear(int f1, int r1, int f2, int r2) const {
    return IsLineClearBetween(m_p, MakeSquare(f1, r1), MakeSquare(f2, r2));
  }
  bool OnKingDiagonal(int f, int r) const { return (f != m_kf || r != m_kr) && std::abs(f - m_kf) == std::abs(r - m_kr); }

  uint8_t TryEvasions() {
    TMoveList moves;
    GenerateWhiteKingMovesAndCheckEvasions(m_p, moves);
    for (const TChessMove& m : moves)
      if (Tests::Promotion(m_p, m.From, m.To, m.Promotion)) return 1;
    return 0;
  }

  // False when the material and the black king's free squares rule out a
  // mate; *directChecks false when only pawns may give direct check.
  bool MaterialShortcut(bool* directChecks) {
    const int minors = m_p->m_nWhiteRooks + m_p->m_nWhiteBishops + m_p->m_nWhiteKnights;
    if (m_p->m_nWhiteQueens != 0 || (m_p->m_shHeurFlags & HF_SEARCH_0020) != 0 || !m_p->m_bWhitePieceSquaresValid ||
        minors >= 2 || m_kf == 0 || m_kf == 7 || m_kr == 0 || m_kr == 7 || HasWhitePawnOnSeventh())
      return true;
    // The free-square count leaves out the White king's guard: it must be too
    // far away to guard the field even after one step.
    if (Chebyshev(m_p->WhiteKingSquare(), MakeSquare(m_kf, m_kr)) <= 3) return true;
    bool twoOnDiagonal = false, threeOnRank = false;
    const int c = CountBlackKingSquaresFreeOfRooksAndPawns(m_p, &twoOnDiagonal, &threeOnRank);
    if (minors == 0) return c < 1;
    if (m_p->m_nWhiteRooks == 1) return c < 3;
    if (m_p->m_nWhiteBishops == 1) {
      if (c >= 3) return false;
      if (c == 2) *directChecks = twoOnDiagonal;
      return true;
    }
    if (c >= 4 || (c == 3 && !threeOnRank)) return false;
    if (c == 3) *directChecks = false;
    return true;
  }

  bool HasWhitePawnOnSeventh() const {
    for (int f = 0; f < 8; ++f)
      if (At(f, 6) == WHITE_PAWN) return true;
    return false;
  }

  bool TryDirectChecks(FigureCode man, int f, int r) {
    switch (man & KIND_MASK) {
      case KING: return f == 4 && r == 0 && TryCastlingChecks();
      case PAWN: return TryPawnChecks(f, r);
      case BISHOP: return TryBishopChecks(f, r);
      case ROOK: return TryRookChecks(f, r);
      case QUEEN: return TryQueenChecks(f, r);
      case KNIGHT: return TryKnightChecks(f, r);
      default: return false;
    }
  }

  // ---- king: castling with the rook giving check ----

  bool FileClearUpToKing(int file) const {
    for (int r = 1; r < m_kr; ++r)
      if (!Empty(file, r)) return false;
    return true;
  }

  bool TryCastlingChecks() {
    if (At(7, 0) == WHITE_ROOK && Empty(5, 0) && Empty(6, 0) && HasCastlingRight(m_p, 4, 7) && m_kf == 5 &&
        FileClearUpToKing(5) && !IsSquareAttackedByBlack(m_p, 6, 0) && !IsSquareAttackedByBlack(m_p, 5, 0) &&
        Tests::Castling(m_p, 6))
      return true;
    return At(0, 0) == WHITE_ROOK && Empty(1, 0) && Empty(2, 0) && Empty(3, 0) && HasCastlingRight(m_p, 4, 0) &&
           m_kf == 3 && FileClearUpToKing(3) && !IsSquareAttackedByBlack(m_p, 3, 0) &&
           !IsSquareAttackedByBlack(m_p, 2, 0) && Tests::Castling(m_p, 2);
  }

  // ---- pawns ----

  // The file of a black pawn that just double-stepped beside the pawn on (f, 4), or -1.
  int EnPassantFile(int f, int r) const {
    if (r != 4) return -1;
    for (int side : {-1, 1})
      if (IsOnBoard(f + side, r) && At(f + side, r) == BLACK_PAWN && WasLastMoveBlackDoubleStepOnFile(m_p, f + side))
        return f + side;
    return -1;
  }

  bool TryPawnChecks(int f, int r) {
    const int epFile = EnPassantFile(f, r);
    if (epFile >= 0 && (OnKingDiagonal(epFile, r) || m_kr == r) && Tests::BySquares(m_p, f, r, epFile, r + 1))
      return true;
    if (m_kr == r + 2 && TryPawnStepChecks(f, r, epFile)) return true;
    if (r == 6 && TryPromotionChecks(f)) return true;
    return r == 1 && m_kr == 4 && std::abs(m_kf - f) == 1 && Empty(f, 2) && Empty(f, 3) &&
           Tests::BySquares(m_p, f, 1, f, 3);
  }

  bool TryPawnStepChecks(int f, int r, int epFile) {
    if (std::abs(m_kf - f) == 1 && Empty(f, r + 1)) return Tests::BySquares(m_p, f, r, f, r + 1);
    if (m_kf == f)
      for (int side : {-1, 1})
        if (IsOnBoard(f + side, r + 1) && IsBlack(At(f + side, r + 1)) && Tests::BySquares(m_p, f, r, f + side, r + 1))
          return true;
    if (std::abs(m_kf - f) == 2) {
      const int mid = (f + m_kf) / 2;
      if (IsBlack(At(mid, r + 1)) && Tests::BySquares(m_p, f, r, mid, r + 1)) return true;
    }
    if (epFile < 0) return false;
    const Square from = MakeSquare(f, r), to = MakeSquare(epFile, r + 1);
    if (epFile == f + 1 && (m_kf == f || m_kf == f + 2)) return Tests::Pair(m_p, from, to);
    if (epFile == f - 1 && (m_kf == f || m_kf == f - 2)) return Tests::Pair(m_p, from, to);
    return false;
  }

  bool TryPromotionChecks(int f) {
    const Square from = MakeSquare(f, 6);
    if (Empty(f, 7) && TryPromotionTarget(from, f, true)) return true;
    for (int side : {-1, 1})
      if (IsOnBoard(f + side, 7) && IsBlack(At(f + side, 7)) && TryPromotionTarget(from, f + side, false))
        return true;
    return false;
  }

  bool TryPromotionTarget(Square from, int tf, bool push) {
    const Square to = MakeSquare(tf, 7);
    if (IsWhiteMoveForbiddenByPin(m_p, from, to)) return false;
    const bool alongRank = m_kr == 7 && Clear(m_kf, m_kr, tf, 7);
    bool alongFile = m_kf == tf && m_kr < 7;
    if (alongFile) {
      // For the push the pawn's own square counts as empty.
      for (int r = m_kr + 1; r < 7 && alongFile; ++r) alongFile = Empty(tf, r) || (push && r == 6);
    }
    if (alongRank || alongFile) {
      if (Tests::Promotion(m_p, from, to, QUEEN) || Tests::Promotion(m_p, from, to, ROOK)) return true;
    } else if (OnKingDiagonal(tf, 7) && Clear(m_kf, m_kr, tf, 7)) {
      if (Tests::Promotion(m_p, from, to, QUEEN) || Tests::Promotion(m_p, from, to, BISHOP)) return true;
    }
    const int df = std::abs(m_kf - tf), dr = std::abs(m_kr - 7);
    return ((df == 1 && dr == 2) || (df == 2 && dr == 1)) && Tests::Promotion(m_p, from, to, KNIGHT);
  }

  // ---- bishops ----

  bool TryBishopChecks(int f, int r) {
    if (((f + r) & 1) != ((m_kf + m_kr) & 1)) return false;
    const int df = m_kf - f, dr = m_kr - r;
    if (std::abs(df) == std::abs(dr)) return TryLineCapture(f, r, Sign(df), Sign(dr), &Tests::BishopCheck);
    int rays[2][2];
    if (std::abs(df) > std::abs(dr)) {
      rays[0][0] = rays[1][0] = Sign(df);
      rays[0][1] = -1;
      rays[1][1] = 1;
    } else {
      rays[0][1] = rays[1][1] = Sign(dr);
      rays[0][0] = -1;
      rays[1][0] = 1;
    }
    for (const auto& ray : rays) {
      for (int tf = f + ray[0], tr = r + ray[1]; IsOnBoard(tf, tr); tf += ray[0], tr += ray[1]) {
        const FigureCode code = At(tf, tr);
        const bool onDiagonal = OnKingDiagonal(tf, tr);
        if (code != 0 && !(IsBlack(code) && onDiagonal)) break;
        if (!onDiagonal) continue;
        if (Clear(tf, tr, m_kf, m_kr) && Tests::BishopCheck(m_p, f, r, tf, tr)) return true;
        break;
      }
    }
    return false;
  }

  // On a shared line: the first man toward the king, when black and with a
  // clear path on to the king, is captured.
  using TCheckTest = uint8_t (*)(TChessboard*, int, int, int, int);
  bool TryLineCapture(int f, int r, int fs, int rs, TCheckTest test) {
    for (int tf = f + fs, tr = r + rs; IsOnBoard(tf, tr); tf += fs, tr += rs) {
      const FigureCode code = At(tf, tr);
      if (code == 0) continue;
      return IsBlack(code) && (code & KIND_MASK) != KING && Clear(tf, tr, m_kf, m_kr) && test(m_p, f, r, tf, tr);
    }
    return false;
  }

  // ---- rooks ----

  bool TryRookChecks(int f, int r) {
    if (f == m_kf || r == m_kr) return TryLineCapture(f, r, Sign(m_kf - f), Sign(m_kr - r), &Tests::RookCheck);
    return TryRookCorner(f, r, f, m_kr) || TryRookCorner(f, r, m_kf, r);
  }

  bool TryRookCorner(int f, int r, int tf, int tr) {
    if (IsWhite(At(tf, tr)) || !Clear(f, r, tf, tr) || !Clear(tf, tr, m_kf, m_kr)) return false;
    return Tests::RookCheck(m_p, f, r, tf, tr);
  }

  // ---- queens ----

  bool TryQueenChecks(int f, int r) {
    const Square queen = MakeSquare(f, r), king = MakeSquare(m_kf, m_kr);
    const TLineThroughRecord record = LineThroughSquares(king, queen);
    if (record.m_bAligned && TryQueenCaptureOnLine(f, r)) return true;
    Square previous = queen;
    bool skipRay = false;
    for (int i = 0; i < record.m_nCount; ++i) {
      const uint8_t entry = record.m_pSquares[i];
      const Square sq = entry & 63;
      if ((entry & kLineThroughRayStart) != 0) {
        previous = queen;
        skipRay = false;
      }
      if (skipRay) continue;
      const FigureCode code = m_p->m_aBoard[sq];
      if (IsWhite(code) || !IsLineClearBetween(m_p, previous, sq)) {
        skipRay = true;
        continue;
      }
      if (IsLineClearBetween(m_p, sq, king) && Tests::BySquares(m_p, f, r, FileOf(sq), RankOf(sq))) return true;
      skipRay = code != 0;
      previous = sq;
    }
    return false;
  }

  // Exactly one man between queen and king, and black: take it.
  bool TryQueenCaptureOnLine(int f, int r) {
    const int fs = Sign(m_kf - f), rs = Sign(m_kr - r);
    int tf = f + fs, tr = r + rs;
    while (Empty(tf, tr)) tf += fs, tr += rs;
    if ((tf == m_kf && tr == m_kr) || !IsBlack(At(tf, tr)) || !Clear(tf, tr, m_kf, m_kr)) return false;
    if (IsWhiteMoveForbiddenByPin(m_p, MakeSquare(f, r), MakeSquare(tf, tr))) return false;
    return Tests::BySquares(m_p, f, r, tf, tr);
  }

  // ---- knights ----

  bool TryKnightChecks(int f, int r) {
    const int df = std::abs(m_kf - f), dr = std::abs(m_kr - r);
    const int F = Sign(m_kf - f), X = Sign(m_kr - r);
    const int midF = (f + m_kf) / 2, midR = (r + m_kr) / 2;
    int targets[2][2];
    int n = 0;
    const auto add = [&](int tf, int tr) {
      targets[n][0] = tf;
      targets[n][1] = tr;
      ++n;
    };
    if (df == 0 && dr == 2) add(f + 2, midR), add(f - 2, midR);
    else if (df == 2 && dr == 0) add(midF, r + 2), add(midF, r - 2);
    else if (df == 1 && dr == 1) add(2 * m_kf - f, r - X), add(2 * f - m_kf, r + 2 * X);
    else if (df == 1 && dr == 3) add(2 * m_kf - f, r + X), add(2 * f - m_kf, r + 2 * X);
    else if (df == 3 && dr == 1) add(f + 2 * F, r - X), add(f + F, r + 2 * X);
    else if (df == 0 && dr == 4) add(f + 1, midR), add(f - 1, midR);
    else if (df == 4 && dr == 0) add(midF, r + 1), add(midF, r - 1);
    else if (df == 3 && dr == 3) add(f + F, r + 2 * X), add(f + 2 * F, r + X);
    else if (df == 2 && dr == 4) add(f + F, r + 2 * X);
    else if (df == 4 && dr == 2) add(f + 2 * F, r + X);
    for (int i = 0; i < n; ++i) {
      const int tf = targets[i][0], tr = targets[i][1];
      if (IsOnBoard(tf, tr) && !IsWhite(At(tf, tr)) && Tests::KnightCheck(m_p, f, r, tf, tr)) return true;
    }
    return false;
  }

  // ---- discovered checks ----

  bool TryDiscoveredChecks(FigureCode man, int f, int r) {
    const int df = f - m_kf, dr = r - m_kr;
    const bool straight = (df == 0) != (dr == 0);
    const bool diagonal = df != 0 && std::abs(df) == std::abs(dr);
    const FigureCode kind = man & KIND_MASK;
    if (straight) {
      if ((kind & ROOK) != 0 || m_p->m_nWhiteRooks + m_p->m_nWhiteQueens == 0) return false;
    } else if (diagonal) {
      if ((kind & BISHOP) != 0 || m_p->m_nWhiteBishops + m_p->m_nWhiteQueens == 0) return false;
    } else {
      return false;
    }
    const int fs = Sign(df), rs = Sign(dr);
    if (!IsOnBoard(f + fs, r + rs) || !Clear(f, r, m_kf, m_kr)) return false;
    const Square behind = FirstManSquareOnLine(m_p, f, r, fs, rs);
    if (behind == NO_SQUARE) return false;
    const FigureCode slider = m_p->m_aBoard[behind];
    if (straight ? !IsWhiteRookOrQueen(slider) : !IsWhiteBishopOrQueen(slider)) return false;
    return TryAllMovesOf(kind, f, r);
  }

  bool TryAllMovesOf(FigureCode kind, int f, int r) {
    TMoveList moves;
    const Square sq = MakeSquare(f, r);
    switch (kind) {
      case KING: GenerateWhiteKingMoves(m_p, f, r, moves); break;
      case PAWN: GenerateWhitePawnMovesNearBlackKing(m_p, f, r, moves); break;
      case BISHOP: GenerateWhiteBishopMoves(m_p, sq, moves); break;
      case ROOK: GenerateWhiteRookMoves(m_p, sq, moves); break;
      case KNIGHT: GenerateWhiteKnightMoves(m_p, f, r, moves); break;
      default: return false;
    }
    for (const TChessMove& m : moves)
      if (Tests::Promotion(m_p, m.From, m.To, m.Promotion)) return true;
    return false;
  }
};

}  // namespace

template <bool kStoreMove>
uint8_t ScanMateInOne(TChessboard* position) {
  return TMateInOneScan<kStoreMove>(position).Run();
}

template uint8_t ScanMateInOne<false>(TChessboard* position);
template uint8_t ScanMateInOne<true>(TChessboard* position);

uint8_t IsMateInOne(TChessboard* position) { return ScanMateInOne<false>(position); }

TMaterialShortcutCounts MaterialShortcutCountsOfThread() { return t_materialShortcut; }
void ResetMaterialShortcutCounts() { t_materialShortcut = TMaterialShortcutCounts{}; }
