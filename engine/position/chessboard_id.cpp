#include "engine/position/chessboard_id.h"

#include <cstring>

#include "platform/solver_error.h"

namespace {

// Short codes 0..11 in the order K k P p Q q R r B b N n.
constexpr FigureCode kShortCodeToFigure[12] = {WHITE_KING,  BLACK_KING,  WHITE_PAWN,   BLACK_PAWN,
                                               WHITE_QUEEN, BLACK_QUEEN, WHITE_ROOK,   BLACK_ROOK,
                                               WHITE_BISHOP, BLACK_BISHOP, WHITE_KNIGHT, BLACK_KNIGHT};

int FigureToShortCode(FigureCode code) {
  if (code == BLACK_PAWN_BLOCKED) code = BLACK_PAWN;  // the block mark is search state, not a man
  for (int i = 0; i < 12; ++i)
    if (kShortCodeToFigure[i] == code) return i;
  return -1;
}

char Alphanum6Char(int value) {
  if (value < 10) return static_cast<char>('0' + value);
  if (value < 36) return static_cast<char>('a' + value - 10);
  if (value < 62) return static_cast<char>('A' + value - 36);
  if (value == 62) return '(';
  if (value == 63) return ')';
  throw SolverError("Error in ToAlphanum6");
}

int Alphanum6Value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 36;
  if (c == '(') return 62;
  if (c == ')') return 63;
  return -1;
}

int ReadBit(const TChessboardId& id, int n) { return (id.m_aBits[n / 8] >> (n % 8)) & 1; }

}  // namespace

void ClearChessboardId(TChessboardId* id) {
  id->m_shBitCount = 0;
  std::memset(id->m_aBits, 0, sizeof(id->m_aBits));
}

void AppendChessboardIdBit(TChessboardId* id, int bit) {
  const int n = id->m_shBitCount;
  if (n < 0 || n / 8 >= kChessboardIdBytes) throw SolverError("Exception in TChessboardId");
  const uint8_t mask = static_cast<uint8_t>(1u << (n % 8));
  if (bit)
    id->m_aBits[n / 8] |= mask;
  else
    id->m_aBits[n / 8] &= static_cast<uint8_t>(~mask);
  id->m_shBitCount = static_cast<int16_t>(n + 1);
}

void BuildChessboardId(TChessboardId* id, const FigureCode board[64]) {
  ClearChessboardId(id);
  for (int sq = 0; sq < 64; ++sq) {
    if (board[sq] == 0) {
      AppendChessboardIdBit(id, 0);
      continue;
    }
    const int shortCode = FigureToShortCode(board[sq]);
    if (shortCode < 0) throw SolverError("Unknown figure code");
    AppendChessboardIdBit(id, 1);
    for (int b = 0; b < 4; ++b) AppendChessboardIdBit(id, (shortCode >> b) & 1);
  }
}

void ChessboardIdToBoard(const TChessboardId& id, FigureCode board[64]) {
  const int count = id.m_shBitCount < kChessboardIdBits ? id.m_shBitCount : kChessboardIdBits;
  int n = 0;
  for (int sq = 0; sq < 64; ++sq) {
    if (n >= count) throw SolverError("Wrong chessboard id");
    if (ReadBit(id, n++) == 0) {
      board[sq] = 0;
      continue;
    }
    if (n + 4 > count) throw SolverError("Wrong chessboard id");
    int shortCode = 0;
    for (int b = 0; b < 4; ++b) shortCode |= ReadBit(id, n++) << b;
    if (shortCode >= 12) throw SolverError("Unknown figure short code");
    board[sq] = kShortCodeToFigure[shortCode];
  }
}

std::string ToAlphanum6(const TChessboardId& id) {
  const int count = id.m_shBitCount < kChessboardIdBits ? id.m_shBitCount : kChessboardIdBits;
  std::string text;
  for (int start = 0; start < count; start += 6) {
    int value = 0;
    for (int b = 0; b < 6 && start + b < count; ++b) value |= ReadBit(id, start + b) << b;
    text += Alphanum6Char(value);
  }
  return text;
}

bool ParseChessboardId(TChessboardId* id, const std::string& text) {
  ClearChessboardId(id);
  if (text.size() * 6 > static_cast<size_t>(kChessboardIdBits)) return false;
  for (char c : text) {
    const int value = Alphanum6Value(c);
    if (value < 0) return false;
    for (int b = 0; b < 6; ++b) AppendChessboardIdBit(id, (value >> b) & 1);
  }
  return true;
}
