#include "engine/heuristics/heuristic_texts.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"

namespace {

const THeuristicParams kDefaultParams{};

const THeuristicParams& ParamsOf(const TChessboard* position) {
  const THeuristicParams* params = HeuristicParamsOf(position);
  return params != nullptr ? *params : kDefaultParams;
}

std::string SquareText(unsigned square) { return Square2String(square, nullptr); }

// Appends an item, with a comma before it unless the text is still empty.
void AppendItem(std::string& text, const std::string& item) {
  if (!text.empty()) text += ",";
  text += item;
}

// The items of the extended-edge heuristic (shared with the edge heuristic).
void AppendExtEdgeItems(std::string& text, const THeuristicParams& p, bool withCorner) {
  if (p.m_nRelaxOnCaptures != 0)
    AppendItem(text, "C" + std::to_string(p.m_nRelaxOnCaptures) + (p.m_bRelaxCapturesInclPawns ? "" : "f"));
  if (p.m_bRelaxOnAdvancedPawn) AppendItem(text, "A");
  if (p.m_nRelaxDeferCheckMoves != 0)
    AppendItem(text, "D" + std::to_string(p.m_nRelaxDeferCheckMoves) + ",M" + std::to_string(p.m_nRelaxDeferCheckMark));
  if (withCorner && p.m_bEdgeInclCorner) AppendItem(text, "incl.corner");
  if (p.m_bExtEdgeStrict) AppendItem(text, "strict");
}

std::string EdgeText(const THeuristicParams& p) {
  std::string text;
  if (p.m_bEdgeStrict) text = p.m_bEdgeAlmostStrict ? "ALMOST_STRICT" : "STRICT";
  if (p.m_bEdgeInclCorner) AppendItem(text, "incl.corner");
  const bool relaxes = p.m_bRelaxOnAdvancedPawn || p.m_nRelaxOnCaptures || p.m_nRelaxDeferCheckMoves;
  if (!relaxes || p.m_bRelaxExtEdgeOnly) return text;
  if (p.m_bEdgeStrict) text += ",";
  AppendExtEdgeItems(text, p, false);
  return text;
}

std::string OneColourText(const TChessboard* position) {
  switch (position->m_cLineState & LS_ONE_COLOUR_MASK) {
    case 1:
      return "WhiteSquaresOnly";
    case 2:
      return "BlackSquaresOnly";
    case 3:
      return "SeparatedBlackBishop";
    default:
      return "";
  }
}

// Entries shown: the count read as a signed byte, at most the list's 8.
int ShownDLFUEntries(const THeuristicParams& p) {
  const int count = static_cast<int8_t>(p.m_nDLFU);
  return count < 0 ? 0 : (count > 8 ? 8 : count);
}

std::string DLFUText(const THeuristicParams& p) {
  std::string text = p.m_bDLFUEff ? "EFF" : "";
  for (int i = 0; i < ShownDLFUEntries(p); ++i) {
    if (p.m_bDLFUEff || i > 0) text += ",";
    text += SquareText(p.m_sqDLFU[i]);
  }
  return text;
}

std::string ForcedMateText(const THeuristicParams& p) {
  static const char* const kStages[10] = {"", "", "CheckOnly", "#1", "#1+", "#2", "#2+", "#3", "#4", "#5"};
  std::string text = p.FFMStage < 10 ? kStages[p.FFMStage] : "";
  if (p.m_bFFMPreliminary) text += "-Preliminary";
  if (p.m_bFFMCustom) text += "-Custom";
  return text;
}

std::string KeyLineText(const TProblem* problem) {
  if (problem == nullptr || problem->m_nKeyLine < 0 || problem->m_nKeyLine > 7) return "";
  return std::string(1, static_cast<char>('A' + problem->m_nKeyLine));
}

std::string KeyDiagonalText(const TProblem* problem) {
  if (problem == nullptr) return "";
  const auto word = static_cast<uint16_t>(problem->m_shKeyDiagonal);
  return SquareText(word & 0xFF) + "-" + SquareText(word >> 8);
}

std::string DontLoseText(uint8_t mode) {
  if (mode == 0) return "";
  return mode == 1 ? "incl.pawns" : "incl.pawnsBeforePromo";
}

std::string CornerText(int8_t corner) {
  return corner > 0 ? std::to_string(corner) + "S" : std::to_string(-corner) + "M";
}

// The sea-snake route targets and route kind of the search state.
std::string SeaSnakeText(const TChessboard* position) {
  if (position->m_pSearchContext == nullptr) return "";
  const TSearchState::Plain& s = position->m_pSearchContext->m_State.p;
  std::string text = SquareText(s.m_SeaSnake.m_sqApproach) + "," + SquareText(s.m_SeaSnake.m_sqTurnBack);
  if (s.m_cKingRouteKind > 0) text += "," + std::to_string(s.m_cKingRouteKind);
  return text;
}

// The display names of the plain edge heuristic.
std::string RenamedItem(const std::string& item) {
  if (item == "SH_KEEPKINGONTHEEDGE(strict)" || item == "SH_KEEPKINGONTHEEDGE(STRICT)") return "SH_DONTLETKINGMOVE";
  if (item == "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT)") return "SH_DONTLETKINGMOVE(excptns)";
  return item;
}

void AppendListItem(std::string& text, const std::string& item) {
  if (!text.empty()) text += ", ";
  text += item;
}

}  // namespace

std::string Square2String(unsigned square, const char* fallback) {
  if (square < 64) return {static_cast<char>('A' + (square & 7)), static_cast<char>('1' + (square >> 3))};
  return fallback != nullptr ? fallback : "";
}

std::string GetHeuristicParamText(uint32_t bit, const TChessboard* position) {
  if (position == nullptr) return "";
  const THeuristicParams& p = ParamsOf(position);
  switch (bit) {
    case SH_KEEPKINGONTHEEDGE:
      return EdgeText(p);
    case SH_KEEPKINGWITHINEXTEDGE: {
      std::string text;
      AppendExtEdgeItems(text, p, true);
      return text;
    }
    case SH_ONECOLORPLAYPOSSIBLE:
      return OneColourText(position);
    case SH_DONTLEAVEMAINDIAGONAL:
      return p.m_sqMainDiagonal == 0xFF ? "" : SquareText(p.m_sqMainDiagonal);
    case SH_DONTLETFIGUREUNBLOCK:
      return DLFUText(p);
    case SH_FINDFORCEDMATE:
      return ForcedMateText(p);
    case SH_DONTLETPROMOTEDQUEENMOVE:
    case SH_DONTLETPROMOTEDFIGUREMOVE:
      return p.m_bPromotedMoveStrict ? "strict" : "";
    case SH_KEYLINE:
      return KeyLineText(position->m_pProblem);
    case SH_KEYDIAGONAL:
      return KeyDiagonalText(position->m_pProblem);
    case SH_DONTLOSEANYFIGURES:
      return DontLoseText(p.m_nDontLoseInclPawns);
    case SH_KEYSQUARE:
      return SquareText(p.m_sqKeySquare);
    case SH_ASSERTBLACKKINGSURROUNDED:
      return p.m_bAssertSurroundedStrict ? "strict" : "";
    case SH_KEYWHITEFIGURE:
      return SquareText(p.m_sqKeyWhiteFigure);
    case SH_KEEPKINGNEARCORNER:
      return CornerText(p.m_nCornerMax);
    case SH_SEASNAKE:
      return SeaSnakeText(position);
    default:
      return "";
  }
}

void SplitHeuristicBits(uint32_t word, std::set<uint32_t>& bits) {
  bits.clear();
  for (uint32_t rest = word; rest != 0; rest &= rest - 1) bits.insert(rest & (~rest + 1));
}

std::string GetHeuristicsText(const TChessboard* position) {
  if (position == nullptr) return "";
  std::set<uint32_t> bits;
  SplitHeuristicBits(position->Heur, bits);
  std::string text;
  for (uint32_t bit : bits) {
    std::string item = GetSpecialHeuristicName(bit);
    const std::string params = GetHeuristicParamText(bit, position);
    if (!params.empty()) item = RenamedItem(item + "(" + params + ")");
    AppendListItem(text, item);
  }
  const TProblem* problem = position->m_pProblem;
  const bool safeMode = problem != nullptr && problem->m_bSafeMode.load(std::memory_order_relaxed);
  if (position->m_cPass < 2 && !safeMode) AppendListItem(text, " QuickMode");
  if (ParamsOf(position).m_bCanApplyDLFUDynamically == 0) text += " (CannotApplyDLFUDynamically)";
  return text;
}
