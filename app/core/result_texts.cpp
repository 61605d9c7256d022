#include "app/core/result_texts.h"

#include <mutex>
#include <set>
#include <tuple>

#include "app/core/black_defence.h"
#include "app/core/text_conversions.h"
#include "app/core/ui_language.h"
#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "engine/position/perft.h"
#include "engine/position/search_context.h"
#include "platform/text.h"
#include "problems/problem.h"

namespace {

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

uint32_t PackMove(const TChessMove& move) {
  return static_cast<uint32_t>(move.From) | (static_cast<uint32_t>(move.To) << 8) |
         (static_cast<uint32_t>(move.PromotionKind()) << 16);
}

// The position after White's move on `board` (its next-ply record), or null
// when the move is not legal there.
TChessboard* PlayOnCopy(TChessboard* board, const TChessMove& move) {
  if (board == nullptr || board->m_pSearchContext == nullptr || board->m_shPliesLeft == 0) return nullptr;
  if (!board->IsWhiteToMove() || move.From > 63 || move.To > 63) return nullptr;
  if (!board->RecountFigures(false)) return nullptr;
  if (MakeMoveIfLegal(board, PackMove(move)) == 0) return nullptr;
  return NextPlyRecord(board);
}

// "x", "=", "++", "+" or nothing for the position after White's move.
std::string SignAfter(TChessboard* after) {
  if (!after->IsBlackInCheck()) {
    TMoveList replies;
    return ListLegalMoves(after, &replies) == 0 ? "=" : "";
  }
  if (HasBlackLegalMove(after) == 0) return "x";
  return after->m_cBlackKingChecker == 64 ? "++" : "+";
}

struct TFoundRecord {
  std::set<std::tuple<uint8_t, uint8_t, uint8_t>> moves;
  std::string text;
};
std::mutex g_foundLock;
std::map<int32_t, TFoundRecord> g_found;

}  // namespace

std::string FormatSolvingSeconds(uint64_t elapsedMs) {
  const uint64_t seconds = elapsedMs / 1000;
  const uint64_t ms = elapsedMs % 1000;
  const int digits = seconds == 0 ? 3 : seconds < 60 ? 2 : seconds < 600 ? 1 : 0;
  uint64_t divisor = 1;
  for (int i = digits; i < 3; ++i) divisor *= 10;
  const uint64_t fraction = ms / divisor;
  std::string text = std::to_string(seconds);
  if (fraction != 0) text += "." + IntToZeroPaddedString(static_cast<int32_t>(fraction), static_cast<int16_t>(digits));
  return text;
}

std::string SolvingTimeText(uint64_t elapsedMs) { return " (" + FormatSolvingSeconds(elapsedMs) + " sec.)"; }

uint8_t GetMateQualityOfMove(TChessboard* position, const TChessMove& move) {
  TChessboard* after = PlayOnCopy(position, move);
  if (after == nullptr) return 0;
  return IsCheckmated(after, true);
}

std::string FormatSolutionMoves(TChessboard* board, const std::vector<TChessMove>& moves,
                                const std::vector<uint8_t>* qualities) {
  std::string text;
  for (size_t i = 0; i < moves.size(); ++i) {
    if (i != 0) text += ", ";
    if (board == nullptr) continue;
    const TChessMove& move = moves[i];
    if (move.From > 63 || move.To > 63) continue;
    text += MoveToText(move, board->m_aBoard[move.From], board->m_aBoard[move.To] != 0);
    if (TChessboard* after = PlayOnCopy(board, move)) text += SignAfter(after);
    if (qualities != nullptr && i < qualities->size() && (*qualities)[i] != 0)
      text += platform::WideToUtf8(GetMateQualityText((*qualities)[i]));
  }
  return text;
}

void AppendThreatsText(std::string& text, const TThreatsMap& threats, bool semicolon) {
  for (const auto& [depth, list] : threats) {
    if (list.empty()) continue;
    for (size_t i = 0; i < list.size(); ++i) {
      if (text.empty()) {
        if (semicolon) text += "; ";
        text += Pick("grozi ", "threat: ", "загроза: ");
      }
      if (i != 0) text += ", ";
      text += list[i].second;
    }
    text += " (#" + std::to_string(depth / 2 + 1) + ")";
  }
}

bool FindThreatsAfterKeyMove(TChessboard* start, const TChessMove& key, TThreatsMap& threats) {
  if (start == nullptr || start->m_pSearchContext == nullptr || start->m_shPliesLeft <= 1) return false;
  if (key.From > 63 || key.To > 63 || !start->IsWhiteToMove()) return false;
  TChessboard* after = CopyToNextPly(start);
  TChessMove move = key;
  if (MakeWhiteMoveOnGuiBoard(after, move) == 0) return false;
  if (IsCheckmated(after, false) != 0) return false;
  return FindThreatsAfterBlackPass(after, 7, threats) != 0;
}

std::string ThreatsSuffix(const TThreatsMap& threats) {
  std::string text;
  AppendThreatsText(text, threats, true);
  return text;
}

std::string StoredSolutionText(const std::string& movesText, const TStoredResultInfo& info,
                               const std::string& threatText) {
  std::string text = movesText;
  if (info.m_nDate != 0) {
    const int32_t date = info.m_nDate;
    const int32_t time = info.m_nTime;
    text += " (" + std::to_string(date / 10000) + "-" + PadToTwoDigits(std::to_string(date / 100 % 100)) + "-" +
            PadToTwoDigits(std::to_string(date % 100)) + ", " + PadToTwoDigits(std::to_string(time / 10000)) + ":" +
            PadToTwoDigits(std::to_string(time / 100 % 100));
    if (info.m_nFormat != 983) text += Pick(", wersja: ", ", version: ", ", версія: ") + std::to_string(info.m_nFormat);
    text += ")" + threatText;
  }
  return text;
}

std::string MateSearchResultCaption() {
  return Pick("Wynik poszukiwania mata", "Mate search result", "Результат пошуку мат");
}

std::string NoSolutionText(int moves, bool relaxationOff, bool passWithoutHeuristicsSkipped) {
  std::string text =
      Pick("Nie znaleziono rozwiązań #", "Not found any solutions for #", "Не знайдено жодних рішень для #") +
      std::to_string(moves);
  const std::string header = Pick("\n\nUwaga:\n", "\n\nNote:\n", "\n\nПримітка:\n");
  if (relaxationOff) {
    text += header;
    text += Pick(
        "\t* wykonany został tylko jeden przebieg heurystyczny (rozluźnianie heurystyk zostało wyłączone na żądanie "
        "użytkownika)\n",
        "\t* there was only one pass with heuristcs (relaxation of heuristics was switched off by user's request)\n",
        "\t* був лише один прохід з евристичною діяльністю (розслаблення евристики було вимкнено за запитом "
        "користувача) \n");
  }
  if (passWithoutHeuristicsSkipped) {
    if (!relaxationOff) text += header;
    text += Pick("\t* pominięty został przebieg bez heurystyk (na żądanie użytkownika)\n",
                 "\t* pass without heuristics has been skipped (on user's request)\n",
                 "\t* перехід без евристики пропущено (за запитом користувача)\n");
  }
  return text;
}

std::string SeveralSolutionsText(uint32_t optionFlags, size_t count) {
  if ((optionFlags & OPT_STOPONDUAL) != 0)
    return Pick("Poszukiwanie rozwiązań przerwane po wykryciu dualu.",
                "Search for solutions has been stopped after detection of dual.",
                "Пошук рішень зупинено після виявлення подвійного/dual.");
  if ((optionFlags & OPT_STOPON3SOL) != 0)
    return Pick("Poszukiwanie rozwiązań przerwane po wykryciu 3 rozwiązań.",
                "Search for solutions has been stopped after finding 3 solutions",
                "Пошук рішень зупинено після того, як знайдено 3 рішення");
  if ((optionFlags & OPT_STOPON4SOL) != 0)
    return Pick("Poszukiwanie rozwiązań przerwane po wykryciu 4 rozwiązań.",
                "Search for solutions has been stopped after finding 4 solutions",
                "Пошук рішень зупинено після того, як знайдено 4 рішення");
  return Pick("Znaleziono więcej niż jedno rozwiązanie: ", "More than one solution found: ",
              "Знайдено більше одного рішення: ") +
         std::to_string(count);
}

std::string InitialCheckStatusText() {
  return Pick("Wstępna analiza pozycji...", "Initial position type check...", "Початковий аналіз позиції...");
}

std::string SolvePendingText() {
  return Pick("Poszukiwanie mata bieżącego problemu w toku.", "Search for solution of the current problem is pending",
              "Пошук вирішення поточної проблеми триває");
}

std::string SelfmateNotSolvedText() { return "Only mate problems (type=1) supported currently."; }

std::string SolveErrorCaption() { return "An error occurred"; }

std::string SolveStoppedText() {
  return Pick("Poszukiwanie przerwane.", "The search was stopped.", "Пошук зупинено.");
}

TReportBox SolveCompletionReport(int32_t problemId, const std::string& description,
                                 const std::vector<std::string>& moveTexts, bool stopped) {
  const std::string id = std::to_string(problemId);
  TReportBox box;
  box.caption = Pick("Wątek rozwiązujący problem ", "Thread solving problem ", "Потік, який вирішує проблему ") + id +
                Pick(" zakończył działanie sukcesem.", " has completed successfully.", " успішно завершено.");
  if (!moveTexts.empty()) {
    box.text = std::to_string(moveTexts.size()) + " solution(s) found of the problem " + id + ". " + description + ": ";
    for (size_t i = 0; i < moveTexts.size(); ++i) box.text += (i == 0 ? "" : ", ") + moveTexts[i];
  } else if (stopped) {
    box.text = Pick("Przerwano poszukiwanie rozwiązania problemu ", "The search was stopped for the problem ",
                    "Пошук рішення зупинено для проблеми ") +
               id + ". " + description;
  } else {
    box.text = Pick("Nie znaleziono rozwiązania problemu ", "No solution found of the problem ",
                    "Не знайдено рішення проблеми ") +
               id + ". " + description;
  }
  return box;
}

TReportBox SolveErrorReport(int32_t problemId, const std::string& description, const std::string& error) {
  const std::string id = std::to_string(problemId);
  return TReportBox{"Thread solving problem " + id + " completed with error.",
                    "Thread solving problem " + id + ". \"" + description + "\" completed with error:\n\n" + error};
}

void RecordFoundSolution(const TChessMove* move, const char* text, int32_t problemId, bool defence) {
  std::lock_guard<std::mutex> guard(g_foundLock);
  TFoundRecord& record = g_found[problemId];
  if (text == nullptr || move == nullptr) {
    record.moves.clear();
    record.text.clear();
    return;
  }
  if (!record.moves.insert({move->From, move->To, static_cast<uint8_t>(move->PromotionKind() & 0x1F)}).second) return;
  if (!record.text.empty()) {
    record.text += ", ";
  } else {
    record.text = defence ? Pick("Znalezione dotychczas obalenia: ", "Refutations found so far: ",
                                 "Наразі знайдено спростування: ")
                          : Pick("Znalezione dotychczas rozwiązania: ", "Solutions found so far: ",
                                 "Наразі знайдені рішення: ");
  }
  record.text += text;
}

std::string FoundSoFarText(int32_t problemId) {
  std::lock_guard<std::mutex> guard(g_foundLock);
  const auto it = g_found.find(problemId);
  return it == g_found.end() ? std::string() : it->second.text;
}
