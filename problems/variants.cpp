#include "problems/variants.h"

#include <algorithm>
#include <memory>

#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "engine/position/perft.h"
#include "engine/position/search_context.h"
#include "platform/text.h"
#include "problems/problem.h"

namespace {

const std::string kMainVariantNames[3] = {"Wariant g\u0142\u00f3wny", "Main variant",
                                          "\u041e\u0441\u043d\u043e\u0432\u043d\u0438\u0439 "
                                          "\u0432\u0430\u0440\u0456\u0430\u043d\u0442"};

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool EndsWord(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string WithoutTrailingMarks(std::string word) {
  while (!word.empty() && (word.back() == '+' || word.back() == 'x')) word.pop_back();
  return word;
}

// " model mate" / " ideal mate" in the interface language.
std::string MateQualityText(uint8_t value) {
  if (value == 2)
    return platform::WideToUtf8(SelectLanguageText(L" mat wzorowy", L" model mate",
                                                   L" \u0437\u0440\u0430\u0437\u043a\u043e\u0432\u0438\u0439 \u043c\u0430\u0442"));
  if (value == 3)
    return platform::WideToUtf8(SelectLanguageText(L" mat idealny", L" ideal mate",
                                                   L" \u0456\u0434\u0435\u0430\u043b\u044c\u043d\u0438\u0439 \u043c\u0430\u0442"));
  return std::string();
}

// The position after the move, or null when it is not legal there.
TChessboard* ReplayMove(TChessboard* position, const TChessMove& move) {
  if (position == nullptr || position->m_shPliesLeft == 0) return nullptr;
  const uint32_t packed = move.From | (move.To << 8) | (static_cast<uint32_t>(move.PromotionKind()) << 16);
  if (MakeMoveIfLegal(position, packed) == 0) return nullptr;
  return NextPlyRecord(position);
}

bool IsBlackStalemated(TChessboard* position) {
  if (position->IsWhiteToMove() || position->IsBlackInCheck()) return false;
  TMoveList moves;
  return ListLegalMoves(position, &moves) == 0;
}

// "x" + quality for a mate, "+" / "++" for a check, "=" for Black stalemated after White's move.
std::string MoveMarks(TChessboard* after, bool whiteMoved) {
  const uint8_t mate = IsCheckmated(after, true);
  if (mate != 0) return "x" + MateQualityText(mate);
  const uint8_t checker = after->IsWhiteToMove() ? after->m_cWhiteKingChecker : after->m_cBlackKingChecker;
  if (checker == MULTIPLE_CHECKERS) return "++";
  if (checker != NO_CHECKER) return "+";
  if (whiteMoved && IsBlackStalemated(after)) return "=";
  return std::string();
}

bool DiffersAt(const TVariant* other, size_t i, const TChessMove& move) {
  return i >= other->moves.size() || !IsSameVariantMove(other->moves[i].move, move);
}

std::string NameText(const std::string& name, int8_t nameMode) {
  if (nameMode < 0) return std::string();
  if (nameMode > 0 && IsMainVariantName(name)) return "{" + MainVariantName(1) + "}";
  return "{" + name + "}";
}

}  // namespace

const std::string& MainVariantName(int languageId) {
  return kMainVariantNames[languageId == 0 ? 0 : languageId == 2 ? 2 : 1];
}

const std::string& CurrentMainVariantName() { return MainVariantName(LanguageId.load()); }

bool IsMainVariantName(const std::string& name) {
  return std::find(std::begin(kMainVariantNames), std::end(kMainVariantNames), name) != std::end(kMainVariantNames);
}

void LocaliseMainVariantName(TVariantMap* variants, int languageId) {
  const std::string& wanted = MainVariantName(languageId);
  if (variants->count(wanted) != 0) return;
  for (const std::string& other : kMainVariantNames) {
    auto it = variants->find(other);
    if (it == variants->end()) continue;
    TVariant variant = std::move(it->second);
    variants->erase(it);
    variant.name = wanted;
    (*variants)[wanted] = std::move(variant);
    return;
  }
}

bool IsSameVariantMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && a.PromotionKind() == b.PromotionKind();
}

bool NextVariantMove(std::string_view text, size_t* cursor, std::string* word, std::string* comment) {
  size_t i = *cursor;
  while (i < text.size() && text[i] != '\n' && !IsAsciiAlnum(text[i])) ++i;
  *cursor = i;
  if (i >= text.size() || text[i] == '\n') return false;
  size_t end = i;
  while (end < text.size() && !EndsWord(text[end])) ++end;
  const size_t bracket = text.find('[', i);
  if (bracket != std::string_view::npos && bracket < end) {
    *word = std::string(text.substr(i, bracket - i));
    const size_t close = text.find(']', bracket + 1);
    const size_t stop = close == std::string_view::npos ? text.size() : close;
    *comment = std::string(text.substr(bracket + 1, stop - bracket - 1));
    *cursor = close == std::string_view::npos ? text.size() : close + 1;
  } else {
    *word = std::string(text.substr(i, end - i));
    comment->clear();
    *cursor = end;
  }
  return true;
}

void ParseVariant(TVariant* variant, std::string_view text, bool localise) {
  TVariant parsed;
  size_t cursor = 0;
  const size_t open = text.find('{');
  const size_t close = text.find('}');
  if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
    parsed.name = std::string(text.substr(open + 1, close - open - 1));
    if (localise && IsMainVariantName(parsed.name)) parsed.name = CurrentMainVariantName();
    cursor = close + 1;
  }
  bool white = true;
  std::string word, comment;
  while (NextVariantMove(text, &cursor, &word, &comment)) {
    TVariantMove entry;
    entry.text = WithoutTrailingMarks(word);
    ParseMoveText(&entry.move, entry.text, white ? 1 : 0);
    entry.move.Flag = 0;
    entry.comment = comment;
    parsed.moves.push_back(std::move(entry));
    white = !white;
  }
  *variant = std::move(parsed);
}

std::string TVariant::ToText(bool withComments, int8_t nameMode, bool numbered, const TVariant* compareA,
                             const TVariant* compareB, const TChessboard* startPosition, bool algebraic) const {
  std::string out = NameText(name, nameMode);
  const bool compare = compareA != nullptr || compareB != nullptr;
  bool skipping = compare;
  TContextBoard replay;
  if (startPosition != nullptr) replay = NewReplayBoard(*startPosition, moves.size());
  TChessboard* current = replay.get();
  bool previousWhiteCommented = false;
  for (size_t i = 0; i < moves.size(); ++i) {
    const TVariantMove& entry = moves[i];
    const bool whiteMove = i % 2 == 0;
    TChessboard* after = ReplayMove(current, entry.move);
    current = after;
    std::string text = entry.text;
    if (algebraic && after != nullptr) {
      char buffer[kMoveTextSize] = {};
      LastMoveToAlgebraic(after, buffer);
      text = buffer;
    }
    const std::string marks = after != nullptr ? MoveMarks(after, whiteMove) : std::string();
    bool firstWritten = false;
    if (skipping) {
      const bool write = compareA != nullptr && DiffersAt(compareA, i, entry.move) &&
                         (compareB == nullptr || DiffersAt(compareB, i, entry.move));
      if (!write) continue;
      skipping = false;
      firstWritten = true;
    }
    if (!out.empty()) out += " ";
    if (numbered) {
      const std::string number = std::to_string(i / 2 + 1);
      if (whiteMove)
        out += number + ".";
      else if (previousWhiteCommented || firstWritten)
        out += number + ". ...";
    }
    out += text + marks;
    const bool commented = withComments && !entry.comment.empty();
    if (commented) out += numbered ? "(" + entry.comment + ")" : "[" + entry.comment + "]";
    if (whiteMove) previousWhiteCommented = commented;
  }
  return out;
}

void TVariant::NumberWhiteMoves() {
  int n = 1;
  for (size_t i = 0; i < moves.size(); i += 2) {
    std::string& text = moves[i].text;
    if (!text.empty() && text[0] >= '1' && text[0] <= '9') continue;
    text = std::to_string(n) + ". " + text;
    ++n;
  }
}

std::string VariantsToText(const TVariantMap& variants, int8_t nameMode) {
  if (variants.empty()) return std::string();
  std::string out = "//!VARIANTS\n";
  for (const auto& [name, variant] : variants) out += "//!" + variant.ToText(true, nameMode, false) + "\n";
  return out + "//!ENDVARIANTS\n";
}

uint16_t MatchLineWithVariant(const TChessboard* position, const std::vector<TChessMove>* furtherMoves,
                              const TVariant& variant) {
  std::vector<TChessMove> line;
  for (const TChessboard* p = position; p != nullptr && p->m_pParent != nullptr; p = p->m_pParent)
    line.push_back(p->m_LastMove);
  std::reverse(line.begin(), line.end());
  size_t count = 0;
  for (const TChessMove& move : line) {
    if (count >= variant.moves.size() || !IsSameVariantMove(variant.moves[count].move, move))
      return static_cast<uint16_t>(count);
    ++count;
  }
  if (furtherMoves != nullptr) {
    for (auto it = furtherMoves->rbegin(); it != furtherMoves->rend(); ++it) {
      if (count >= variant.moves.size() || !IsSameVariantMove(variant.moves[count].move, *it)) break;
      ++count;
    }
  }
  return static_cast<uint16_t>(std::min<size_t>(count, UINT16_MAX));
}

const TVariant* TProblem::GetMainVariant() const {
  auto it = m_mapVariants.find(CurrentMainVariantName());
  return it == m_mapVariants.end() ? nullptr : &it->second;
}

uint16_t TProblem::MatchMainVariant(const TChessboard* position, const std::vector<TChessMove>* furtherMoves) const {
  const TVariant* main = GetMainVariant();
  return main == nullptr ? 0 : MatchLineWithVariant(position, furtherMoves, *main);
}
