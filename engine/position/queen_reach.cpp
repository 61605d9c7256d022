#include "engine/position/queen_reach.h"

#include <cstdlib>

#include "engine/position/attacks.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

bool AreAligned(int f1, int r1, int f2, int r2) {
  const int df = f2 - f1, dr = r2 - r1;
  return df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
}

// Every square strictly between two aligned squares is empty.
bool IsPathClear(const TChessboard* position, int f1, int r1, int f2, int r2) {
  const int sf = Sign(f2 - f1), sr = Sign(r2 - r1);
  for (int f = f1 + sf, r = r1 + sr; f != f2 || r != r2; f += sf, r += sr)
    if (position->m_aBoard[MakeSquare(f, r)] != 0) return false;
  return true;
}

// A queen on (qf, qr) standing on R would bear on N: R is N, or they share a line with nothing between.
bool BearsOn(const TChessboard* position, int rf, int rr, int nf, int nr) {
  if (rf == nf && rr == nr) return true;
  return AreAligned(rf, rr, nf, nr) && IsPathClear(position, rf, rr, nf, nr);
}

// The queen may not leave her line to the White king when she is pinned on it.
// A queen on an edge whose line to the king does not run along that edge has
// nothing beyond her, so she is never pinned.
bool IsQueenPinnedOnLine(const TChessboard* position, int qf, int qr, int lineFile, int lineRank) {
  const bool onEdgeFile = qf == 0 || qf == 7, onEdgeRank = qr == 0 || qr == 7;
  const bool alongEdgeFile = onEdgeFile && lineFile == 0, alongEdgeRank = onEdgeRank && lineRank == 0;
  if ((onEdgeFile || onEdgeRank) && !alongEdgeFile && !alongEdgeRank) return false;
  return IsWhiteFigurePinned(position, qf, qr);
}

struct TQueenLine {
  bool aligned = false;  // the queen shares a file, rank or diagonal with the White king
  bool pinned = false;
  int file = 0, rank = 0;  // unit step of that line
};

TQueenLine QueenLineToWhiteKing(const TChessboard* position, int qf, int qr) {
  TQueenLine line;
  if (!position->HasWhiteKing()) return line;
  const int kf = position->m_cWhiteKingFile, kr = position->m_cWhiteKingRank;
  if (!AreAligned(qf, qr, kf, kr)) return line;
  line.aligned = true;
  line.file = Sign(kf - qf);
  line.rank = Sign(kr - qr);
  line.pinned = IsQueenPinnedOnLine(position, qf, qr, line.file, line.rank);
  return line;
}

bool IsDirectionAllowed(const TQueenLine& line, int df, int dr) {
  if (!line.aligned || !line.pinned) return true;
  return (df == line.file && dr == line.rank) || (df == -line.file && dr == -line.rank);
}

// Walks one direction of the queen; true at the first square from which she would bear on N.
bool WalkReaches(const TChessboard* position, int qf, int qr, int df, int dr, int nf, int nr) {
  for (int f = qf + df, r = qr + dr; IsOnBoard(f, r); f += df, r += dr) {
    const FigureCode code = position->m_aBoard[MakeSquare(f, r)];
    if (IsWhite(code)) return false;
    if (BearsOn(position, f, r, nf, nr)) return true;
    if (IsBlack(code)) return false;
  }
  return false;
}

}  // namespace

bool CanQueenGuardSquareNextToBlackKing(TChessboard* position, Square queenSquare) {
  if (!position->HasBlackKing()) return false;
  const int qf = FileOf(queenSquare), qr = RankOf(queenSquare);
  const int bkf = position->m_cBlackKingFile, bkr = position->m_cBlackKingRank;
  const TQueenLine line = QueenLineToWhiteKing(position, qf, qr);
  for (int nfOff = -1; nfOff <= 1; ++nfOff) {
    for (int nrOff = -1; nrOff <= 1; ++nrOff) {
      const int nf = bkf + nfOff, nr = bkr + nrOff;
      if ((nfOff == 0 && nrOff == 0) || !IsOnBoard(nf, nr)) continue;
      for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
          if (df == 0 && dr == 0) continue;
          if (!IsDirectionAllowed(line, df, dr)) continue;
          if (WalkReaches(position, qf, qr, df, dr, nf, nr)) return true;
        }
    }
  }
  return false;
}
