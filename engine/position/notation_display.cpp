// Short algebraic notation, the end-of-line status text and typed moves.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/position/language.h"
#include "engine/position/attacks.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/notation.h"
#include "engine/position/notation_letters.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "problems/fen.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

bool IsClearBetween(const TChessboard* p, Square a, Square b) {
  const int sf = Sign(FileOf(b) - FileOf(a)), sr = Sign(RankOf(b) - RankOf(a));
  int f = FileOf(a) + sf, r = RankOf(a) + sr;
  for (; MakeSquare(f, r) != b; f += sf, r += sr)
    if (p->m_aBoard[MakeSquare(f, r)] != 0) return false;
  return true;
}

bool SharesDiagonal(Square a, Square b) {
  return a != b && std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b));
}
bool SharesFileOrRank(Square a, Square b) { return a != b && (FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b)); }

// The man of `code` on `s` could also have gone to `to` (pins aside).
bool CouldReach(const TChessboard* p, FigureCode code, Square s, Square to, bool wasCapture) {
  switch (code & KIND_MASK) {
    case PAWN: {
      if (!wasCapture || std::abs(FileOf(s) - FileOf(to)) != 1) return false;
      return RankOf(s) == RankOf(to) + (IsWhite(code) ? -1 : 1);
    }
    case BISHOP: return SharesDiagonal(s, to) && IsClearBetween(p, s, to);
    case ROOK: return SharesFileOrRank(s, to) && IsClearBetween(p, s, to);
    case QUEEN: return (SharesDiagonal(s, to) || SharesFileOrRank(s, to)) && IsClearBetween(p, s, to);
    case KNIGHT: {
      const int df = std::abs(FileOf(s) - FileOf(to)), dr = std::abs(RankOf(s) - RankOf(to));
      return df * dr == 2;
    }
    default: return false;
  }
}

// A candidate pinned to its king may still go to `to` along the pin line.
bool IsHeldByPin(const TChessboard* p, FigureCode code, Square s, Square to) {
  const bool white = IsWhite(code);
  const int kf = white ? p->m_cWhiteKingFile : p->m_cBlackKingFile;
  const int kr = white ? p->m_cWhiteKingRank : p->m_cBlackKingRank;
  const int f = FileOf(s), r = RankOf(s), df = f - kf, dr = r - kr;
  if ((df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) || (df == 0 && dr == 0)) return false;
  const bool edgeFile = f == 0 || f == 7, edgeRank = r == 0 || r == 7;
  if ((edgeFile || edgeRank) && !((edgeFile && kf == f) || (edgeRank && kr == r))) return false;
  if ((FileOf(to) - f) * dr == (RankOf(to) - r) * df) return false;  // moves along the line
  return white ? IsWhiteFigurePinned(p, f, r) : IsBlackFigurePinned(p, f, r);
}

bool WasCapture(const TChessboard* position) {
  const TChessboard* parent = position->m_pParent;
  const TChessMove& m = position->m_LastMove;
  if (parent->m_aBoard[m.To] != 0) return true;
  const FigureCode moved = parent->m_aBoard[m.From];
  return (moved & KIND_MASK) == PAWN && FileOf(m.From) != FileOf(m.To);
}

bool IsLastMoveReadable(const TChessboard* position) {
  const TChessMove& m = position->m_LastMove;
  return position->m_pParent != nullptr && m.From < 64 && m.To < 64 && m.From != m.To;
}

std::string AlgebraicText(const TChessboard* position) {
  const TChessboard* parent = position->m_pParent;
  const TChessMove& m = position->m_LastMove;
  const FigureCode moved = parent->m_aBoard[m.From];
  const bool pawn = (moved & KIND_MASK) == PAWN;
  if ((moved & KIND_MASK) == KING && std::abs(FileOf(m.To) - FileOf(m.From)) == 2)
    return FileOf(m.To) > FileOf(m.From) ? "0-0" : "0-0-0";
  uint8_t others[24] = {};
  const int count = ListOtherMoversToSquare(position, others);
  std::string disambiguation;
  if (count == 1)
    disambiguation = FileOf(others[0]) == FileOf(m.From) ? std::string(1, static_cast<char>('1' + RankOf(m.From)))
                                                          : std::string(1, static_cast<char>('a' + FileOf(m.From)));
  else if (count >= 2)
    notation::AppendSquare(disambiguation, m.From);
  std::string text;
  if (!pawn && m.PromotionKind() == 0) text += notation::FigureLetter(position->m_aBoard[m.To]);
  const bool capture = WasCapture(position);
  if (capture && pawn && count == 0) {
    text += static_cast<char>('a' + FileOf(m.From));
  } else {
    text += disambiguation;
    if (capture)
      text += ':';
    else if (count >= 2)
      text += '-';
  }
  notation::AppendSquare(text, m.To);
  if (m.PromotionKind() != 0) text += notation::PromotionLetter(m.PromotionKind());
  return text;
}

}  // namespace

uint8_t ListOtherMoversToSquare(const TChessboard* position, uint8_t out[24]) {
  if (!IsLastMoveReadable(position)) return out[23];
  const TChessMove& m = position->m_LastMove;
  const FigureCode code = position->m_pParent->m_aBoard[m.From];
  if ((code & KIND_MASK) == KING || code == 0) return out[23];
  const bool wasCapture = position->m_pParent->m_aBoard[m.To] != 0;
  for (int s = 0; s < 64 && out[23] < 23; ++s) {
    const Square sq = static_cast<Square>(s);
    if (sq == m.To || position->m_aBoard[sq] != code) continue;
    if (!CouldReach(position, code, sq, m.To, wasCapture) || IsHeldByPin(position, code, sq, m.To)) continue;
    out[out[23]++] = sq;
  }
  return out[23];
}

void LastMoveToAlgebraic(const TChessboard* position, char out[kMoveTextSize]) {
  std::string text;
  if (IsLastMoveReadable(position)) text = AlgebraicText(position);
  const size_t n = text.size() < kMoveTextSize - 1 ? text.size() : kMoveTextSize - 1;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// ---- status text at the end of a line ----

namespace {

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring BlackRepliesText(TChessboard* position) {
  TMoveList replies;
  GenerateBlackKingMovesAndCheckEvasions(position, replies);
  FilterLegalBlackMoves(position, replies);
  std::wstring text =
      replies.Size() == 1 ? SelectLanguageText(L"Obrona: ", L"Defence: ", L"Оборони: ")
                          : SelectLanguageText(L"Obrony: ", L"Defences: ", L"Оборону: ");
  for (int i = 0; i < replies.Size(); ++i) {
    const TChessMove& m = replies[i];
    const FigureCode mover = position->m_aBoard[m.From];
    const bool capture = position->m_aBoard[m.To] != 0 || (IsBlackPawn(mover) && FileOf(m.From) != FileOf(m.To));
    if (i > 0) text += L", ";
    text += Widen(MoveToText(m, mover, capture));
  }
  return text;
}

}  // namespace

std::wstring LineEndNoMateText(const TChessboard* position) {
  if (position->m_shPliesLeft != 0) return std::wstring();
  std::wstring text = SelectLanguageText(L"Ostatni ruch, brak mata. ", L"Last move, no mate. ",
                                         L"Останній хід, без мату. ");
  if (position->IsBlackInCheck()) {
    // The reply generators take a writable record; work on a copy.
    TChessboard copy = *position;
    text += BlackRepliesText(&copy);
  }
  return text;
}

// ---- typed moves ----

namespace {

[[noreturn]] void Throw(const char* text) { throw SolverError(text); }

// White: the entries that attack directly and are not held by a pin.
bool WhiteReaches(TChessboard* p, Square from, Square to) {
  TReachList list;
  ListWhiteFiguresReachingSquare(p, static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to)), list);
  for (int i = 0; i < list.m_nCount; ++i)
    if (list[i] == from) return true;  // flagged entries are 64 and above
  return false;
}

// Black: the men attacking the square (the adjacent king included) that no pin holds.
bool BlackReaches(TChessboard* p, Square from, Square to) {
  if (from == p->BlackKingSquare()) return Chebyshev(from, to) == 1;
  TAttackerList list;
  ListBlackFiguresAttackingSquare(p, to, &list);
  for (int i = 0; i < list.Size(); ++i)
    if (list[i] == from) return !IsBlackMoveForbiddenByPin(p, from, to);
  return false;
}

bool IsPawnPush(const TChessboard* p, Square from, Square to, bool white) {
  if (FileOf(from) != FileOf(to) || p->m_aBoard[to] != 0) return false;
  const int step = white ? 1 : -1, homeRank = white ? 1 : 6;
  const int dr = RankOf(to) - RankOf(from);
  if (dr == step) return true;
  return dr == 2 * step && RankOf(from) == homeRank && p->m_aBoard[from + 8 * step] == 0;
}

bool IsEnPassantOpen(const TChessboard* p, Square to, bool white) {
  if (p->m_pParent == nullptr) return false;
  const TChessMove& last = p->m_LastMove;
  const Square passed = static_cast<Square>(white ? to - 8 : to + 8);
  if (last.To != passed || last.From > 63) return false;
  const FigureCode pawn = p->m_aBoard[passed];
  if (white ? !IsBlackPawn(pawn) : pawn != WHITE_PAWN) return false;
  return std::abs(RankOf(last.From) - RankOf(last.To)) == 2;
}

void CheckCastling(TChessboard* p, const TChessMove& move, bool white) {
  const Square king = move.From;
  const bool isShort = move.To > move.From;
  const Square rook = static_cast<Square>(isShort ? king + 3 : king - 4);
  const Square passed = static_cast<Square>(isShort ? king + 1 : king - 1);
  if (!HasCastlingRight(p, king, rook)) Throw("Illegal move");
  if (p->m_aBoard[rook] != (white ? WHITE_ROOK : BLACK_ROOK)) Throw("Illegal move");
  // The squares between king and rook must be empty, or the rook would land on a man.
  for (Square s = static_cast<Square>(std::min(king, rook) + 1); s < std::max(king, rook); ++s)
    if (p->m_aBoard[s] != 0) Throw("Illegal move");
  const bool attacked = white ? IsSquareAttackedByBlack(p, king) || IsSquareAttackedByBlack(p, passed)
                              : IsSquareAttackedByWhite(p, king) || IsSquareAttackedByWhite(p, passed);
  if (attacked) Throw("Illegal move");
}

FigureCode ExpectedMover(const std::string& text, bool castling, FigureCode colour) {
  if (castling) return static_cast<FigureCode>(colour | KING);
  const bool pieceLetter = text.size() > 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
                           std::isalpha(static_cast<unsigned char>(text[1]));
  if (pieceLetter) return static_cast<FigureCode>(colour | FigureLetterToPieceCode(text[0]));
  return static_cast<FigureCode>(colour | PAWN);
}

// The maker writes the move's Flag (1 for en passant) into the returned record.
void MakeOnNextPly(TChessboard* p, TChessMove& move, bool white) {
  if (p->m_shPliesLeft == 0 || p->m_pSearchContext == nullptr) return;
  TChessboard* next = CopyToNextPly(p);
  const uint8_t made = white ? MakeWhiteMove(next, move) : MakeBlackMove(next, move, 0);
  if (made == 0) Throw("Illegal move");
}

}  // namespace

TChessMove ParseTypedMove(TChessboard* position, TChessMove* out, const std::string& rawText, int) {
  if (rawText.empty()) Throw("Empty string");
  const std::string text = notation::TrimBlanks(rawText);
  size_t mark = text.find(':');
  if (mark == std::string::npos) mark = text.find('x');
  if (mark == 0) Throw("Improper move description");
  // Only the two castling texts name the king; any other text beginning with
  // "0" is read as a square pair and must name a pawn.
  const bool castling = text == "0-0" || text == "0-0-0";
  if (text.empty() || text[0] != '0') {
    const bool letterBeforeMark = mark != std::string::npos && std::isalpha(static_cast<unsigned char>(text[mark - 1]));
    if (letterBeforeMark || rawText.size() < 5) ThrowShortNotationNotSupported();
  }
  const bool white = position->IsWhiteToMove();
  TChessMove move{};
  ParseMoveText(&move, text, white ? 1 : 0);  // refuses squares outside a1..h8
  const FigureCode colour = white ? WHITE : BLACK;
  FigureCode onFrom = position->m_aBoard[move.From];
  if (onFrom == BLACK_PAWN_BLOCKED) onFrom = BLACK_PAWN;
  if (onFrom != ExpectedMover(text, castling, colour)) Throw("Improper move description");
  if ((position->m_aBoard[move.To] & colour) != 0) Throw("Improper move description");
  const bool pawn = (onFrom & KIND_MASK) == PAWN;
  if (castling) {
    CheckCastling(position, move, white);
  } else {
    const bool reaches = white ? WhiteReaches(position, move.From, move.To) : BlackReaches(position, move.From, move.To);
    if (!reaches && !(pawn && IsPawnPush(position, move.From, move.To, white))) Throw("Illegal move");
    if (pawn && FileOf(move.From) != FileOf(move.To) && position->m_aBoard[move.To] == 0 &&
        !IsEnPassantOpen(position, move.To, white))
      Throw("Illegal move");
  }
  const bool toLastRank = RankOf(move.To) == (white ? 7 : 0);
  if (move.PromotionKind() != 0) {
    const uint8_t kind = move.PromotionKind();
    // Only a queen, rook, bishop or knight may replace the pawn.
    if (!pawn || !toLastRank || kind == KING || kind == PAWN) Throw("Illegal move");
  } else if (pawn && toLastRank) {
    move.Promotion = QUEEN;  // a pawn never stays on the last rank
  }
  MakeOnNextPly(position, move, white);
  *out = move;
  return move;
}
