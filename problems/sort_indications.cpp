#include "problems/sort_indications.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "platform/solver_error.h"
#include "platform/text.h"
#include "problems/fen.h"
#include "problems/problem.h"

namespace {

constexpr uint8_t kOffBoard = 64;  // a malformed square: matches no move, written as nothing

const char* kTooLong = "Move description too long (note that moves should be separated with a comma or semicolon)";

std::string InvalidDescription() {
  return platform::WideToUtf8(
      SelectLanguageText(L"Niepoprawny opis SortIndication", L"Invalid description of SortIndication",
                         L"Invalid description of SortIndication"));
}

[[noreturn]] void ThrowInvalid(const std::string& item) { throw SolverError(InvalidDescription() + ": " + item); }

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string TrimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Pieces between separators; a separator at the very end adds no empty piece.
std::vector<std::string> SplitString(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < text.size()) {
    const size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return pieces;
}

// File letter (either case) and rank digit; kOffBoard for anything else.
uint8_t SquareOf(char file, char rank) {
  const int f = std::tolower(static_cast<unsigned char>(file)) - 'a';
  const int r = rank - '1';
  return f >= 0 && f < 8 && r >= 0 && r < 8 ? MakeSquare(f, r) : kOffBoard;
}

// Leading decimal digits after an optional sign; 0 when there are none.
int16_t ParseMoveNumber(const std::string& text, const std::string& item) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::numeric_limits<int16_t>::max()) ThrowInvalid(item);
  }
  return static_cast<int16_t>(negative ? -value : value);
}

void ParseCastling(SortIndication* out, const std::string& rest, const std::string& item) {
  if (rest == "0-0-0")
    out->to = 2;
  else if (rest == "0-0")
    out->to = 6;
  else
    ThrowInvalid(item);
  out->from = 4;
  out->kind = SI_QUIET;
}

char FigureLetter(uint8_t kind, char pawnLetter) {
  switch (kind) {
    case KING: return 'K';
    case PAWN: return pawnLetter;
    case BISHOP: return 'B';
    case ROOK: return 'R';
    case QUEEN: return 'Q';
    case KNIGHT: return 'N';
    default: return 'E';
  }
}

void AppendSquare(std::string* out, uint8_t square) {
  if (square >= 64) return;
  *out += static_cast<char>('a' + FileOf(square));
  *out += static_cast<char>('1' + RankOf(square));
}

uint8_t MirrorFile(uint8_t square) { return square < 64 ? static_cast<uint8_t>(square ^ 7) : square; }

}  // namespace

void ParseSortIndication(SortIndication* indication, const std::string& item) {
  if (item.empty()) throw SolverError(InvalidDescription());
  SortIndication out;
  std::string text = TrimSpaces(item);
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "++") == 0) {
    out.checks = 2;
    text.resize(text.size() - 2);
  } else if (!text.empty() && text.back() == '+') {
    out.checks = 1;
    text.pop_back();
  }
  if (!text.empty() && text[0] == '~') {
    out.approximate = true;
    text.erase(0, 1);
  }
  const size_t dot = text.find('.');
  if (dot != std::string::npos) {
    out.number = ParseMoveNumber(text.substr(0, dot), item);
    text.erase(0, dot + 1);
  }
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  if (!text.empty() && IsLetter(text[0]) && !(text.size() > 1 && IsDigit(text[1]))) {
    out.figure = static_cast<uint8_t>(FigureLetterToPieceCode(text[0]) | WHITE);
    text.erase(0, 1);
  }
  if (!text.empty() && text[0] == '0') {
    ParseCastling(&out, text, item);
    *indication = out;
    return;
  }
  if (text.size() >= 2 && IsLetter(text[0]) && text.find_first_of(":>-", 1) != std::string::npos) {
    out.from = SquareOf(text[0], text[1]);
    text.erase(0, 2);
  }
  if (!text.empty() && (text[0] == ':' || text[0] == '>')) {
    out.kind = text[0] == ':' ? SI_CAPTURE : SI_QUIET;
    text.erase(0, 1);
  } else {
    out.kind = SI_EITHER;
    if (!text.empty() && text[0] == '-') text.erase(0, 1);
  }
  if (text.size() < 2 || !IsLetter(text[0])) ThrowInvalid(item);
  out.to = SquareOf(text[0], text[1]);
  size_t next = 2;
  if (text.size() > next && IsLetter(text[next])) out.promotion = FigureLetterToPieceCode(text[next++]);
  if (text.size() > next) throw SolverError(kTooLong);
  *indication = out;
}

void ParseSortIndications(TSortIndications* set, const std::string& text) {
  const TSortIndications saved = *set;
  set->patterns.clear();
  const std::string trimmed = TrimSpaces(text);
  if (trimmed.empty()) return;
  const char separator = trimmed.find(',') != std::string::npos ? ',' : ';';
  try {
    for (const std::string& piece : SplitString(trimmed, separator)) {
      SortIndication indication;
      ParseSortIndication(&indication, TrimSpaces(piece));
      indication.variant = nullptr;
      indication.chained = true;
      indication.pattern.clear();
      set->Add(indication);
    }
  } catch (...) {
    *set = saved;
    throw;
  }
}

TSortIndications::TSortIndications(const TSortIndications& other)
    : patterns(other.patterns),
      variants(other.variants),
      hasUnnumbered(other.hasUnnumbered),
      maxPatternLetters(other.maxPatternLetters) {
  // Patterns made from a variant point into the copy's own variants.
  for (auto& [number, list] : patterns) {
    for (SortIndication& indication : list) {
      if (indication.variant == nullptr) continue;
      for (const auto& [name, moves] : other.variants) {
        if (&moves == indication.variant) {
          indication.variant = &variants.at(name);
          break;
        }
      }
    }
  }
}

TSortIndications& TSortIndications::operator=(const TSortIndications& other) {
  if (this != &other) {
    TSortIndications copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void TSortIndications::Add(const SortIndication& indication) {
  if (indication.number == 0) hasUnnumbered = true;
  if (!indication.pattern.empty()) maxPatternLetters = std::max(maxPatternLetters, CountLetters(indication.pattern));
  patterns[indication.number].push_back(indication);
}

void TSortIndications::AddVariant(const TVariant& variant) {
  std::vector<TVariantMove>& stored = variants[variant.name];
  stored = variant.moves;
  TVariant numbered = variant;
  numbered.NumberWhiteMoves();
  const size_t whiteMoves = (numbered.moves.size() + 1) / 2;
  for (size_t k = whiteMoves; k-- > 0;) {
    SortIndication indication;
    ParseSortIndication(&indication, numbered.moves[2 * k].text);
    indication.variant = &stored;
    indication.chained = false;
    Add(indication);
  }
}

void TSortIndications::MirrorFiles() {
  for (auto& [number, list] : patterns) {
    for (SortIndication& indication : list) {
      indication.from = MirrorFile(indication.from);
      indication.to = MirrorFile(indication.to);
    }
  }
  for (auto& [name, moves] : variants) {
    for (TVariantMove& entry : moves) {
      entry.move.From = MirrorFile(entry.move.From);
      entry.move.To = MirrorFile(entry.move.To);
    }
  }
}

size_t TSortIndications::Count() const {
  size_t count = 0;
  for (const auto& [number, list] : patterns) count += list.size();
  return count;
}

std::string SortIndicationToText(const SortIndication& indication) {
  std::string out;
  if (indication.approximate) out += "~";
  if (indication.number != 0) out += std::to_string(indication.number) + ".";
  if (indication.figure != 0) out += FigureLetter(indication.figure & KIND_MASK, 'p');
  const bool fromWritten = indication.from != SI_ANY_SQUARE && indication.from < 64;
  if (indication.from != SI_ANY_SQUARE) AppendSquare(&out, indication.from);
  if (indication.kind == SI_CAPTURE)
    out += ":";
  else if (indication.kind == SI_QUIET)
    out += ">";
  else if (fromWritten)
    out += "-";
  AppendSquare(&out, indication.to);
  if (indication.promotion != 0) out += FigureLetter(indication.promotion & KIND_MASK, ' ');
  if (indication.checks == 1) out += "+";
  if (indication.checks >= 2) out += "++";
  return out;
}

std::string SortIndicationsToText(const TSortIndications& set) {
  std::string out;
  for (const auto& [number, list] : set.patterns) {
    for (const SortIndication& indication : list) {
      if (!out.empty()) out += "; ";
      out += SortIndicationToText(indication);
    }
  }
  return out;
}

std::string TProblem::CheckExpectedSortWhiteMoves() {
  for (size_t i = 0; i < m_vExpectedSortWhiteMoves.Size(); ++i) {
    TChessMove& move = m_vExpectedSortWhiteMoves[i];
    if (move.From < 64 && move.To < 64) continue;
    if (move.From >= 64) move.From = static_cast<uint8_t>(move.From - 64);
    if (move.To >= 64) move.To = static_cast<uint8_t>(move.To - 64);
    return "ExpectedSortWhiteMoves failed: move " + std::to_string(i + 1);
  }
  return std::string();
}
