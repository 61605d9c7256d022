#include "engine/heuristics/predefined_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/heuristics/dlfu_list.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/chessboard.h"
#include "engine/position/language.h"
#include "engine/position/search_context.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "platform/solver_error.h"
#include "problems/problem.h"

namespace {

constexpr uint32_t kEdgeBits = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE;
constexpr uint32_t kSurroundAndEdge = SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGONTHEEDGE;
constexpr uint32_t kSurroundAndExtEdge = SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  const std::string other(b);
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The text between `prefix` and the first ")" of the token; false without ")".
bool BracketBody(const std::string& token, size_t prefixLength, std::string* body) {
  const size_t close = token.find(')', prefixLength);
  if (close == std::string::npos) return false;
  *body = token.substr(prefixLength, close - prefixLength);
  return true;
}

// Leading decimal integer of a text (sign allowed), clamped to the int16 range.
int64_t LeadingInteger(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min<int64_t>(value * 10 + (text[i] - '0'), 100000);
  return negative ? -value : value;
}

THeuristicParams& ParamsOf(TChessboard* position) { return position->m_pSearchContext->m_State.p.m_HeurParams; }

void ApplyDLFUToken(TChessboard* position, const std::string& token) {
  std::string body;
  if (!BracketBody(token, 5, &body)) return;
  const std::vector<Square> squares = ParsePredefinedDLFUSquares(body);
  for (const bool pawnPass : {true, false})
    for (const Square square : squares)
      if (IsBlackPawn(position->m_aBoard[square]) == pawnPass) AddToDLFUList(position, square);
}

void ApplyLFQMDepthToken(TChessboard* position, const std::string& token) {
  std::string body;
  if (!BracketBody(token, 10, &body)) return;
  int64_t plies = !body.empty() && body[0] == '#' ? 2 * LeadingInteger(body.substr(1)) - 1 : LeadingInteger(body);
  plies = std::min<int64_t>(plies, INT16_MAX);
  if (position->m_pProblem) position->m_pProblem->m_shLFQMDepth = static_cast<int16_t>(plies <= 0 ? -1 : plies);
}

void ApplyToken(TChessboard* position, const std::string& token) {
  THeuristicParams& params = ParamsOf(position);
  if (StartsWith(token, "DLFU(")) {
    ApplyDLFUToken(position, token);
  } else if (EqualsIgnoringCase(token, "SafeMode")) {
    if (position->m_pProblem) position->m_pProblem->m_bSafeMode = true;
  } else if (StartsWith(token, "AssertBKS")) {
    position->Heur = (position->Heur | SH_ASSERTBLACKKINGSURROUNDED) & ~kEdgeBits;
    params.m_bAssertSurroundedStrict = EqualsIgnoringCase(token, "AssertBKS(strict)") ? 1 : 0;
  } else if (token == "ExtEdge") {
    position->Heur = (position->Heur & ~kSurroundAndEdge) | SH_KEEPKINGWITHINEXTEDGE;
  } else if (StartsWith(token, "DontLetKingMove")) {
    position->Heur = (position->Heur & ~kSurroundAndExtEdge) | SH_KEEPKINGONTHEEDGE;
    params.m_bEdgeStrict = 1;
  } else if (StartsWith(token, "DontLetPromotedQueenMove")) {
    if (token.find(" NO") != std::string::npos)
      position->Heur &= ~SH_DONTLETPROMOTEDQUEENMOVE;
    else
      position->Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
  } else if (StartsWith(token, "LFQMDepth(")) {
    ApplyLFQMDepthToken(position, token);
  }
}

void ShowPredefinedError(const std::string* thrownText) {
  const int language = LanguageId.load(std::memory_order_relaxed);
  const char* title = language == 0 ? "Informacja" : language == 2 ? "Інформація" : "Information";
  ShowUserMessage(TPromptKind::Information, title, PredefinedHeuristicsErrorText(thrownText));
}

TPredefinedHeuristicsMap BuildPredefinedHeuristics() {
  return {
      {"8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/7n", {"DLFU(h1,d5,e7)"}},
      {"8/p2p1p1p/p7/8/p3R3/5p2/1n5p/b4K1k", {"LFQMDepth(#4)"}},
      {"8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn", {"SafeMode"}},
      {"1R1nN3/K1pP1nr1/B1k2Np1/3b4/P4P2/ppPpp1P1/2R5/6r1", {"AssertBKS(strict)"}},
      {"6Q1/8/8/5r2/2p5/4K3/7p/7k", {"ExtEdge"}},
      {"2b2b2/2B2p1r/1n1r3p/8/1P1P1P2/2n1P1k1/1N3N2/4K2Q", {"AssertBKS(strict)"}},
      {"3n4/K1B2P1q/2p1N1pp/6p1/1p1p2B1/1p1rkP2/R1PbN1R1/3r4", {"DontLetKingMove"}},
      {"n7/3p1p1b/3R1p1r/BN2P3/p5Bq/3pN3/2p1P2n/K1k5", {"AssertBKS(strict)"}},
      {"1K1R4/Bp1Np2B/4p3/2pkN2p/1q1p4/1r1p3n/2P2Pn1/b2R4", {"AssertBKS(strict)"}},
      {"6n1/p2r2P1/3N3p/1P1KR2n/3p1k1N/3r2pP/1p2p3/1R1Bb3", {"LFQMDepth(#4)"}},
      {"8/8/8/8/6R1/2B2p1K/5b2/7k", {"LFQMDepth(#4)"}},
      {"7k/4KR2/5Pq1/8/3B4/5B2/8/8", {"AssertBKS"}},
      {"n7/brp1K3/2R3p1/4Q2P/pkPpN2P/pp3p2/qr6/3b4", {"LFQMDepth(#4)"}},
      {"4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1", {"AssertBKS(strict)", "LFQMDepth(#3)"}},
      {"r5k1/1p1p2p1/N7/1p4N1/1p4p1/8/7Q/bK4n1", {"LFQMDepth(#5)"}},
      {"8/p5p1/4K2p/2p2Pb1/P1NkN1p1/1P1B4/p1P3P1/8", {"DontLetPromotedQueenMove NO"}},
      {"8/3p4/1KBpk3/3p4/P4P2/5P2/1NPPNP2/8", {"LFQMDepth(#4)"}},
  };
}

}  // namespace

const TPredefinedHeuristicsMap& PredefinedAdditionalHeuristics() {
  static const TPredefinedHeuristicsMap table = BuildPredefinedHeuristics();
  return table;
}

std::vector<Square> ParsePredefinedDLFUSquares(const std::string& text) {
  std::vector<Square> squares;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == ',') continue;
    const size_t rankIndex = i + 1;
    const char rank = rankIndex < text.size() ? text[rankIndex] : '\0';
    if (rank < '1' || rank > '8')
      throw SolverError("Invalid square description at index " + std::to_string(rankIndex) + ": " + text);
    const char file = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (file < 'a' || file > 'h') throw SolverError("Invalid square");
    const Square square = MakeSquare(file - 'a', rank - '1');
    if (std::find(squares.begin(), squares.end(), square) == squares.end()) squares.push_back(square);
    i = rankIndex;
  }
  return squares;
}

std::string PredefinedHeuristicsErrorText(const std::string* thrownText) {
  const std::string prefix = "Error occurred in ApplyPredefinedAdditionalHeuristics()";
  return thrownText ? prefix + " : " + *thrownText : prefix;
}

void ApplyPredefinedHeuristicTokens(TChessboard* position, const std::set<std::string>& tokens) {
  if (!position || !position->m_pSearchContext) return;
  try {
    for (const std::string& token : tokens) ApplyToken(position, token);
  } catch (const SolverError& error) {
    ShowPredefinedError(&error.Message());
  } catch (...) {
    ShowPredefinedError(nullptr);
  }
}

void ApplyPredefinedAdditionalHeuristics(TChessboard* position) {
  if (!position) return;
  const TPredefinedHeuristicsMap& table = PredefinedAdditionalHeuristics();
  const auto entry = table.find(GetFENString(position, true));
  if (entry != table.end()) ApplyPredefinedHeuristicTokens(position, entry->second);
}
