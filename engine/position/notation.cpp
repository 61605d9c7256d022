#include "engine/position/notation.h"
#include "engine/position/notation_letters.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "problems/fen.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBoardFileLetter(char c) { return (c >= 'a' && c <= 'h') || (c >= 'A' && c <= 'H'); }
bool IsBoardRankDigit(char c) { return c >= '1' && c <= '8'; }

int FileOfLetter(char c) { return std::toupper(static_cast<unsigned char>(c)) - 'A'; }

// FigureLetterToPieceCode refuses a letter by throwing.
bool NamesPiece(char letter) {
  try {
    FigureLetterToPieceCode(letter);
    return true;
  } catch (const SolverError&) {
    return false;
  }
}

// A trailing letter is the promotion kind. Only in a five-character text that
// letter may be a misplaced square letter ("e2-4e"): there a letter that names
// no piece is left for the square-pair check.
bool EndsWithPromotionLetter(const std::string& text) {
  if (text.empty() || !IsAsciiLetter(text.back())) return false;
  return text.size() != 5 || NamesPiece(text.back());
}

void CopyToBuffer(const std::string& text, char out[kMoveTextSize]) {
  const size_t n = text.size() < kMoveTextSize - 1 ? text.size() : kMoveTextSize - 1;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

Square String2Square(const std::string& text) {
  if (text.size() < 2 || !IsBoardFileLetter(text[0]) || !IsBoardRankDigit(text[1]))
    throw SolverError("Error in String2Square() " + text);
  return MakeSquare(FileOfLetter(text[0]), text[1] - '1');
}

std::string MoveToText(const TChessMove& move, FigureCode mover, bool capture) {
  if (move.From == move.To) return "-";
  if (move.From > 63 || move.To > 63) return std::string();
  const uint8_t promotion = move.PromotionKind();
  const int kind = mover & KIND_MASK;
  if (kind == KING && std::abs(FileOf(move.From) - FileOf(move.To)) > 1)
    return FileOf(move.To) == 6 ? "0-0" : "0-0-0";
  std::string text;
  if (promotion == 0 && kind != PAWN) text += notation::FigureLetter(mover);
  notation::AppendSquare(text, move.From);
  text += capture ? ':' : '-';
  notation::AppendSquare(text, move.To);
  if (promotion != 0) text += notation::PromotionLetter(promotion);
  return text;
}

void MoveToText(const TChessMove& move, char out[kMoveTextSize], FigureCode mover, bool capture) {
  CopyToBuffer(MoveToText(move, mover, capture), out);
}

namespace {

// The moving man and the capture flag of the position's last move.
void DescribeLastMove(const TChessboard* position, FigureCode* mover, bool* capture) {
  const TChessMove& move = position->m_LastMove;
  *capture = false;
  *mover = 0;
  if (move.From > 63 || move.To > 63) return;
  const TChessboard* parent = position->m_pParent;
  if (parent == nullptr) {
    *mover = position->m_aBoard[move.To];
    return;
  }
  *mover = parent->m_aBoard[move.From];
  if (move.From == move.To) return;
  const FigureCode arrived = position->m_aBoard[move.To];
  const bool enPassant = (arrived & KIND_MASK) == PAWN && FileOf(move.From) != FileOf(move.To) &&
                         parent->m_aBoard[move.To] == 0;
  *capture = parent->m_aBoard[move.To] != 0 || enPassant;
}

}  // namespace

std::pair<TChessMove, std::string> LastMoveToText(const TChessboard* position) {
  FigureCode mover;
  bool capture;
  DescribeLastMove(position, &mover, &capture);
  return {position->m_LastMove, MoveToText(position->m_LastMove, mover, capture)};
}

void LastMoveToBuffer(const TChessboard* position, char out[kMoveTextSize]) {
  CopyToBuffer(LastMoveToText(position).second, out);
}

void ParseMoveText(TChessMove* move, const std::string& rawText, int bWhite) {
  if (rawText.empty()) throw SolverError("Empty string");
  std::string text = notation::TrimBlanks(rawText);
  move->Flag = 0;
  const uint8_t homeRank = bWhite ? 0 : 7;
  if (text == "0-0" || text == "0-0-0") {
    move->From = MakeSquare(4, homeRank);
    move->To = MakeSquare(text.size() == 3 ? 6 : 2, homeRank);
    move->Promotion = 0;
    return;
  }
  move->Promotion = 0;
  if (EndsWithPromotionLetter(text)) {
    move->Promotion = FigureLetterToPieceCode(text.back());
    text.pop_back();
  }
  if (text.size() == 6)
    text.erase(0, 1);
  else if (text.size() != 5)
    throw SolverError("Improper string length");
  // Squares outside a1..h8 come from files and the keyboard: refuse them here.
  if (!IsBoardFileLetter(text[0]) || !IsBoardRankDigit(text[1]) || !IsBoardFileLetter(text[3]) ||
      !IsBoardRankDigit(text[4]))
    throw SolverError("Improper full description of move");
  move->From = MakeSquare(FileOfLetter(text[0]), text[1] - '1');
  move->To = MakeSquare(FileOfLetter(text[3]), text[4] - '1');
}

bool IsSameMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && a.PromotionKind() == b.PromotionKind();
}

uint8_t CountLetters(const std::string& text) {
  int count = 0;
  for (char c : text)
    if (IsAsciiLetter(c)) ++count;
  return static_cast<uint8_t>(count > 255 ? 255 : count);
}

[[noreturn]] void ThrowShortNotationNotSupported() { throw SolverError("Short notation not supported."); }
