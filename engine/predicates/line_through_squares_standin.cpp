#include "engine/predicates/line_through_squares_standin.h"

#include <cstdlib>
#include <vector>

namespace {

bool ShareLine(int f1, int r1, int f2, int r2) {
  const int df = std::abs(f1 - f2), dr = std::abs(r1 - r2);
  return (df | dr) != 0 && (df == 0 || dr == 0 || df == dr);
}

int Sign(int v) { return (v > 0) - (v < 0); }

struct TLineThroughTable {
  std::vector<uint32_t> m_aOffset;  // 4,096 offsets into m_aBytes (count byte first)
  std::vector<uint8_t> m_aBytes;
  std::vector<uint8_t> m_aAligned;

  TLineThroughTable() : m_aOffset(64 * 64), m_aAligned(64 * 64) {
    for (int k = 0; k < 64; ++k)
      for (int q = 0; q < 64; ++q) Build(static_cast<Square>(k), static_cast<Square>(q));
  }

  void Build(Square k, Square q) {
    const int index = k * 64 + q;
    m_aOffset[index] = static_cast<uint32_t>(m_aBytes.size());
    m_aBytes.push_back(0);
    if (Chebyshev(k, q) <= 1) return;
    const int kf = FileOf(k), kr = RankOf(k), qf = FileOf(q), qr = RankOf(q);
    const bool aligned = ShareLine(kf, kr, qf, qr);
    m_aAligned[index] = aligned;
    const int towardF = Sign(kf - qf), towardR = Sign(kr - qr);
    uint8_t count = 0;
    for (int fs = -1; fs <= 1; ++fs)
      for (int rs = -1; rs <= 1; ++rs) {
        if (fs == 0 && rs == 0) continue;
        if (aligned && ((fs == towardF && rs == towardR) || (fs == -towardF && rs == -towardR))) continue;
        bool first = true;
        for (int f = qf + fs, r = qr + rs; IsOnBoard(f, r); f += fs, r += rs) {
          if (!ShareLine(kf, kr, f, r)) continue;
          m_aBytes.push_back(static_cast<uint8_t>(MakeSquare(f, r) + (first ? kLineThroughRayStart : 0)));
          first = false;
          ++count;
        }
      }
    m_aBytes[m_aOffset[index]] = count;
  }
};

const TLineThroughTable& Table() {
  static const TLineThroughTable table;
  return table;
}

// Built while the program starts, before any search thread runs.
[[maybe_unused]] const TLineThroughTable& g_builtAtStart = Table();

}  // namespace

TLineThroughRecord LineThroughSquares(Square king, Square queen) {
  const TLineThroughTable& table = Table();
  const int index = (king & 63) * 64 + (queen & 63);
  const uint8_t* record = table.m_aBytes.data() + table.m_aOffset[index];
  return TLineThroughRecord{table.m_aAligned[index] != 0, record[0], record + 1};
}
