// Board-only rules of thumb for endings: drawn pawn endings and promotion races.
#include "engine/position/endgame_tests.h"

#include <cstdlib>

#include "engine/predicates/position_helpers_standin.h"

namespace {

Square FirstSquareWith(const TChessboard* position, FigureCode code) {
  for (int sq = 0; sq < 64; ++sq)
    if (position->m_aBoard[sq] == code) return static_cast<Square>(sq);
  return NO_SQUARE;
}

// The listed first bishop, or the first on the board when the lists are not valid.
Square WhiteBishopSquare(const TChessboard* position) {
  if (position->m_bWhitePieceSquaresValid && position->m_nWhiteBishops > 0) return position->m_aWhiteBishopSquares[0];
  return FirstSquareWith(position, WHITE_BISHOP);
}

int Distance(int f1, int r1, int f2, int r2) {
  const int df = std::abs(f1 - f2), dr = std::abs(r1 - r2);
  return df > dr ? df : dr;
}

// Rule T of the lone-pawn test.
bool LonePawnRuleT(int wr, int pr, int x) {
  if (std::abs(wr - x) < 2) return false;
  return std::abs(wr - (pr + 2)) > 1;
}

// Whether a man standing at (f, r) uncovers a line to the Black king when lifted.
// `withDiagonals` adds the diagonals (the man is a knight); files and ranks are always tested.
bool WouldLiftUncoverCheck(const TChessboard* position, int f, int r, bool withDiagonals) {
  const int bf = position->m_cBlackKingFile, br = position->m_cBlackKingRank;
  const int df = f - bf, dr = r - br;
  const bool straight = (df == 0) != (dr == 0);
  const bool diagonal = df != 0 && std::abs(df) == std::abs(dr);
  if (!straight && !(diagonal && withDiagonals)) return false;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int cf = bf + sf, cr = br + sr; cf != f || cr != r; cf += sf, cr += sr)
    if (position->m_aBoard[MakeSquare(cf, cr)] != 0) return false;
  for (int cf = f + sf, cr = r + sr; IsOnBoard(cf, cr); cf += sf, cr += sr) {
    const FigureCode code = position->m_aBoard[MakeSquare(cf, cr)];
    if (code == 0) continue;
    return straight ? IsWhiteRookOrQueen(code) : IsWhiteBishopOrQueen(code);
  }
  return false;
}

}  // namespace

bool IsLonePawnStoppedByBlackKing(const TChessboard* position) {
  const Square pawn = FirstSquareWith(position, WHITE_PAWN);
  if (pawn == NO_SQUARE) return false;
  const int pf = FileOf(pawn), pr = RankOf(pawn);
  const int bf = position->m_cBlackKingFile, br = position->m_cBlackKingRank;
  const int wf = position->m_cWhiteKingFile, wr = position->m_cWhiteKingRank;
  if (pf == 0 || pf == 7) return std::abs(bf - pf) <= 1 && br > pr;
  if (pr <= 1) return false;
  if (bf == pf && (br == pr + 1 || br == pr + 2) && br != 7) return true;
  if (pr > 4) return false;
  if (Distance(bf, br, pf, pr + 1) > 1) return false;
  if (wr == pr + 2 && std::abs(wf - pf) <= 1) return false;
  const int side = bf == pf - 1 ? pf + 1 : pf - 1;
  if (std::abs(wf - side) > 1) return true;
  return LonePawnRuleT(wr, pr, br == pr ? pr : pr + 1);
}

bool IsRookPawnWithWrongBishopDrawn(const TChessboard* position) {
  const Square pawn = FirstSquareWith(position, WHITE_PAWN);
  const Square bishop = WhiteBishopSquare(position);
  if (pawn == NO_SQUARE || bishop == NO_SQUARE) return false;
  const int pf = FileOf(pawn), pr = RankOf(pawn);
  const int bf = position->m_cBlackKingFile, br = position->m_cBlackKingRank;
  if (pf != 0 && pf != 7) return false;
  if (std::abs(bf - pf) >= 2) return false;
  if (pr >= br) return false;
  if (SquareColour(bishop) == SquareColour(MakeSquare(pf, 7))) return false;
  if (Distance(bf, br, pf, 7) <= 1) return true;
  const int corner = pf == 0 ? 1 : 6;
  const int dB = Distance(bf, br, corner, 6);
  const int dW = Distance(position->m_cWhiteKingFile, position->m_cWhiteKingRank, corner, 6);
  return dW - 1 > dB;
}

bool AreWhitePawnsOutOfPlay(const TChessboard* position) {
  const int e = (position->m_shPliesLeft + 1) / 2;
  const int bf = position->m_cBlackKingFile, br = position->m_cBlackKingRank;
  for (int sq = 8; sq < 56; ++sq) {
    if (position->m_aBoard[sq] != WHITE_PAWN) continue;
    const int pf = FileOf(sq), r = RankOf(sq);
    if (r == 1 ? e > 4 : 7 - r <= e) return false;
    if (std::abs(bf - pf) > e + 1) continue;
    if (r < br) {
      int d = br - r - 1;
      if (r == 1 && d != 0) --d;
      if (d <= e) return false;
    } else if (position->m_shPliesLeft == 1 || r - br + 3 <= e) {
      return false;
    }
  }
  return true;
}

bool HasBlackPawnOnFile(const TChessboard* position, int8_t file) {
  if (position->m_nBlackPawns == 0 || file < 0 || file > 7) return false;
  for (int rank = 1; rank <= 6; ++rank)
    if (IsBlackPawn(position->m_aBoard[MakeSquare(file, rank)])) return true;
  return false;
}

bool CanBlackPawnPromoteUnstopped(TChessboard* position, Square pawnSquare) {
  const int qf = FileOf(pawnSquare), qr = RankOf(pawnSquare);
  const int wf = position->m_cWhiteKingFile, wr = position->m_cWhiteKingRank;
  if (Distance(wf, wr, qf, qr) <= 2 && wr < qr + 2) return false;
  if (position->WhitePieceCount() == 0) return true;
  Square taker;
  if (FindWhiteFigureCapturingOnSquare(position, qf, 0, &taker)) return false;
  if (FindWhiteFigureCapturingOnSquare(position, qf, qr, &taker)) return false;
  return true;
}

Square FindPromotingBlackPawn(TChessboard* position) {
  int pawnsLeft = position->m_nBlackPawns;
  for (int sq = 8; sq < 64 && pawnsLeft > 0; ++sq) {
    if (!IsBlackPawn(position->m_aBoard[sq])) continue;
    if (RankOf(sq) > 1) return NO_SQUARE;
    if (CanBlackPawnPromoteUnstopped(position, static_cast<Square>(sq))) return static_cast<Square>(sq);
    --pawnsLeft;
  }
  return NO_SQUARE;
}

FigureCode LiftLoneWhiteMinorPiece(TChessboard* position, Square* outSquare) {
  if (position->m_nWhiteKnights + position->m_nWhiteBishops != 1) return 0;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (code != WHITE_BISHOP && code != WHITE_KNIGHT) continue;
    if (WouldLiftUncoverCheck(position, FileOf(sq), RankOf(sq), code == WHITE_KNIGHT)) return 0;
    position->m_aBoard[sq] = 0;
    if (code == WHITE_BISHOP)
      --position->m_nWhiteBishops;
    else
      --position->m_nWhiteKnights;
    *outSquare = static_cast<Square>(sq);
    return code;
  }
  return 0;
}
