#include "app/core/heuristics_validation.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

#include "app/core/problem_helpers.h"
#include "app/core/ui_language.h"
#include "engine/search/first_move_drivers.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/heuristic_texts.h"
#include "engine/heuristics/relaxation.h"
#include "engine/position/board_moves.h"
#include "engine/position/flights.h"
#include "engine/position/language.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/search/quicker_mate.h"
#include "engine/search/user_prompt.h"
#include "platform/clock.h"
#include "platform/solver_error.h"
#include "problems/options_file.h"
#include "problems/problem.h"

using namespace heurdlg;

namespace {

// ---- where the settings live ----

TSearchState::Plain* StateOf(const TChessboard* position) {
  return position->m_pSearchContext != nullptr ? &position->m_pSearchContext->m_State.p : nullptr;
}

// The dialog works on a root position with a search context.
TSearchState::Plain& RequireState(const TChessboard* position) {
  TSearchState::Plain* state = StateOf(position);
  if (state == nullptr) throw SolverError("The heuristics dialog needs a position with a search context");
  return *state;
}

uint32_t MoveKey(const TChessMove& move) {
  return move.From | (uint32_t(move.To) << 8) | (uint32_t(move.PromotionKind()) << 16);
}

TChessMove MoveOfKey(uint32_t key) {
  return TChessMove{static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>((key >> 8) & 0xFF),
                    static_cast<uint8_t>((key >> 16) & 0xFF), 0};
}

// The long-notation text of a White first move of the position.
std::string FirstMoveText(const TChessboard* position, const TChessMove& move) {
  if (move.From >= 64 || move.To >= 64) return MoveToText(move, 0, false);
  return MoveToText(move, position->m_aBoard[move.From], position->m_aBoard[move.To] != 0);
}

std::string JoinMoveTexts(const TChessboard* position, const std::vector<uint32_t>& keys) {
  std::string text;
  for (uint32_t key : keys) {
    if (!text.empty()) text += ' ';
    text += FirstMoveText(position, MoveOfKey(key));
  }
  return text;
}

std::vector<uint32_t> MovesMapKeys(const TProblem* problem) {
  std::vector<uint32_t> keys;
  if (problem != nullptr)
    for (const auto& entry : problem->m_mapSettingsMoves) keys.push_back(entry.first);
  return keys;
}

std::vector<uint32_t> ZugzwangKeys(const TProblem* problem) {
  std::vector<uint32_t> keys;
  for (const auto& entry : HeuristicsExtrasOf(problem).zugzwangMap) keys.push_back(entry.first);
  return keys;
}

// "a1".."h8"; empty for a value of 64 or more.
std::string LowerSquare(unsigned square) {
  if (square >= 64) return "";
  return {static_cast<char>('a' + (square & 7)), static_cast<char>('1' + (square >> 3))};
}

std::string UpperSquare(unsigned square) { return Square2String(square, nullptr); }

int Language() { return LanguageId.load(); }

void Say(const THeuristicsMessageSink& sink, const std::string& text) {
  if (sink) sink(text);
}

bool IsDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// At most `count` characters of a field, as the fixed-size reads of the
// dialog take them.
std::string FieldText(const THeuristicsForm& form, int control, size_t count) {
  std::string text = form.Text(control);
  if (text.size() > count) text.resize(count);
  return text;
}

}  // namespace

// ---- per-problem extras and services ----

namespace {
void RunContinuationAnalysis(TChessboard* position, uint8_t mode, void* moveList) {
  const THeuristicsServices& services = HeuristicsServices();
  if (services.findWhiteContinuation) services.findWhiteContinuation(position, mode, moveList);
}
}  // namespace

namespace {
std::mutex& ExtrasLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

// The record lives with the problem, so a problem freed and another made at
// its address never share one.
THeuristicsExtras& HeuristicsExtrasOf(const TProblem* problem) {
  static THeuristicsExtras none;  // the record of "no problem"
  if (problem == nullptr) return none;
  std::lock_guard<std::mutex> guard(ExtrasLock());
  if (!problem->m_pHeuristicsExtras) problem->m_pHeuristicsExtras = std::make_shared<THeuristicsExtras>();
  return *static_cast<THeuristicsExtras*>(problem->m_pHeuristicsExtras.get());
}

void ForgetHeuristicsExtras(const TProblem* problem) {
  if (problem == nullptr) return;
  std::lock_guard<std::mutex> guard(ExtrasLock());
  problem->m_pHeuristicsExtras.reset();
}

THeuristicsServices& HeuristicsServices() {
  static THeuristicsServices services;
  return services;
}

// ---- messages ----

std::string HeuristicsInformationCaption(int languageId) {
  return SelectLanguageText(languageId, "Informacja", "Information", "Інформація");
}

std::string HeuristicsDialogCaption(int languageId) {
  return SelectLanguageText(languageId, "Wybór heurystyk", "Selection of heuristics", "Вибір евристики ");
}

THeuristicsMessageSink PromptMessageSink() {
  return [](const std::string& text) {
    ShowUserMessage(TPromptKind::Information, HeuristicsInformationCaption(Language()), text);
  };
}

std::string HeuristicsMessage(int n, int languageId, long number) {
  const std::string k = std::to_string(number);
  auto pick = [languageId](const char* pl, const char* en, const char* uk) {
    return std::string(SelectLanguageText(languageId, pl, en, uk));
  };
  switch (n) {
    case 1:
      return pick(
          "Konflikt heurystyk: zaznacz tylko jedną z pozycji 'Don't let black king out of ext.edge' i '(Don't let "
          "black king) move unless back to the edge'",
          "Conflict of heuristics: select only one of 'Don't let black king out of ext.edge' and '(Don't let black "
          "king) move unless back to the edge'",
          "Kонфлікт евристик (Don't let black king out of ext.edge + (Don't let black king) move unless back to the "
          "edge)");
    case 2:
      return pick(
          "Konflikt heurystyk ('Don't let black king move' oraz 'Don't let black king out of the edge and/or "
          "ext.edge')",
          "Conflict of heuristics (\"Don't let black king move\" and \"Don't let black king out of the edge and/or "
          "ext.edge\") ",
          "Kонфлікт евристик (Don't let black king move + Don't let black king out of the edge and/or ext.edge)");
    case 3:
      return pick(
          "Heurystyka 'Don't let black king move' jest wyłączona, a jej wyjątki ('allow exc') są włączone.\nWymaga "
          "to korekty.",
          "Heuristics 'Don't let black king move' is off, while 'allow exc' is on.\nIt requires correction.",
          "Евристика 'Don't let black king move' вимкнена, тоді як 'allow exc' увімкнено.\nЦе потребує "
          "виправлення.");
    case 4:
      return pick(
          "Niepoprawna maksymalna odległość od narożnika szachownicy w parametrze heurystyki 'Keep king near corner'",
          "Invalid maximum distance from corner in the parameter of heuristics 'Keep king near corner'",
          "Недійсна максимальна відстань від кута в параметрі евристики 'Keep king near corner'");
    case 5:
      return pick("Niepoprawna ilość zdobytych figur do rozluźnienia heurystyk bandowych",
                  "Invalid number of figures to capture for relaxation of edge heuristics",
                  "Недійсна кількість фігур для захоплення для ослаблення евристики країв ");
    case 6:
      return pick("Niepoprawna ilość ruchów opóźnienia", "Invalid number of moves to defer",
                  "Неправильна кількість ходів затримки");
    case 7:
      return "Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected.";
    case 8:
      return "Only one of additional options of Don't lose any figures (incl. pawns + incl.promotable pawns) can be "
             "selected.";
    case 9:
      return pick("Nieprawidłowe położenie (Black figure not let leave main diagonal)",
                  "Improper field (Black figure not let leave main diagonal)",
                  "Недійсна позиція (Black figure not let leave main diagonal)");
    case 10:
      return pick("Nieprawidłowe położenie:", "Improper field:", "Недійсна позиція:") +
             std::string(" Figure not let unblock #") + k;
    case 11:
      return pick("Niepoprawna key white figure", "Invalid key white figure", "Неправильно 'key white figure'");
    case 12:
      return pick("Niepoprawna key white figure (nie można odnaleźć figury związanej)",
                  "Invalid key white figure (pinned piece not found)",
                  "Недійсна key white figure (зв'язану фігуру знайти не вдалося)");
    case 13:
      return pick("Niepoprawna Key line", "Invalid field Key line", "Недійсне поле 'Key line'");
    case 14:
      return pick("Niepoprawna Key diagonal", "Invalid field Key diagonal", "Недійсне поле 'Key diagonal'");
    case 15:
      return pick("FindForcedMate nie może być użyta razem z Sea Snake'iem.",
                  "FindForcedMate cannot be used together with SeaSnake.",
                  "FindForcedMate не можна використовувати разом із SeaSnake");
    case 16:
      return pick("Niepoprawny ruch dla SH_ZUGZWANG", "Invalid move for SH_ZUGZWANG", "Недійсний хід для SH_ZUGZWANG");
    case 17:
      return pick("Niepoprawna zawartość pola z ilością rozluźniania heurystyk FFM (FindForcedMate)",
                  "Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)",
                  "Неправильний вміст поля з кількістю послаблення евристики FFM (FindForcedMate)");
    case 18:
      return pick("Zbyt duża ilość rozluźnień heurystyk FFM (max = ",
                  "Number of heuristics relaxations for FFM is too large (max = ",
                  "Занадто багато послаблення евристики FFM (макс= ") +
             k + " => #5)";
    case 19:
      return pick("Uwaga: rozluźnianie heurystyk wyłączone, więc ustawienie dla FFM (",
                  "Note: relaxation of heuristics is off, so setting for FFM (",
                  "Примітка: послаблення евристики вимкнено, тому налаштування для FFM (") +
             k + pick(" raz(y)) nie będzie uwzględnione", " time(s)) will be ignored", " разів) не будуть включені");
    case 20:
      return "Value of depth for quicker mate is out of range.";
    case 21:
      return pick("Niepoprawny ruch: \"", "Invalid move: \n", "Недійсний хід: \n") +
             std::string("Sea snake: Only after") + "\"";
    default:
      return "";
  }
}

std::string InvalidPieceMessage(const std::string& name, int languageId) {
  return SelectLanguageText(languageId, "Niepoprawna figura (", "Invalid piece (", "Недійсна фігура (") + name + ")";
}

// ---- readers ----

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

long DecimalValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > LONG_MAX) value = LONG_MAX;
  }
  return static_cast<long>(negative ? -value : value);
}

uint8_t ReadSquareText(const std::string& fieldText, const std::string& name, bool emptyAllowed,
                       const THeuristicsMessageSink& sink) {
  std::string text = TrimBlanks(fieldText.size() > 7 ? fieldText.substr(0, 7) : fieldText);
  if (text.size() == 3) text.erase(0, 1);
  if (text.size() == 2) {
    const unsigned file = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(text[0]))) - 'A';
    const unsigned rank = static_cast<unsigned char>(text[1]) - '1';
    if (file < 8 && rank < 8) return static_cast<uint8_t>(file + 8 * rank);
  } else if (text.empty() && emptyAllowed) {
    return kSquareEmpty;
  }
  Say(sink, InvalidPieceMessage(name, Language()));
  return kSquareRefused;
}

std::string NextToken(const std::string& text, size_t* cursor) {
  size_t i = *cursor == kNoCursor ? 0 : *cursor;
  if (i > text.size()) i = text.size();
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t start = i;
  while (i < text.size() && text[i] != ' ') ++i;
  *cursor = i;
  return text.substr(start, i - start);
}

bool ReadUnsignedText(const std::string& fieldText, uint32_t* value) {
  const std::string text = TrimBlanks(fieldText.size() > 254 ? fieldText.substr(0, 254) : fieldText);
  if (!IsDigits(text)) return false;
  *value = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  return !text.empty();
}

uint16_t ReadSeaSnakeMoves(const std::string& fieldText, TChessboard* position, std::vector<TChessMove>* moves,
                           const THeuristicsMessageSink& sink) {
  moves->clear();
  const std::string text = TrimBlanks(fieldText.size() > 1023 ? fieldText.substr(0, 1023) : fieldText);
  if (text.empty()) return 0xFFFF;
  size_t cursor = kNoCursor;
  for (std::string token = NextToken(text, &cursor); !token.empty(); token = NextToken(text, &cursor)) {
    bool legal = false;
    TChessMove move{};
    try {
      ParseTypedMove(position, &move, token, 1);
      legal = MakeMoveIfLegal(position, MoveKey(move)) != 0;
    } catch (...) {
      legal = false;
    }
    if (!legal) {
      Say(sink, HeuristicsMessage(21, Language()));
      return 0xFFFE;
    }
    moves->push_back(move);
  }
  return static_cast<uint16_t>(moves->size());
}

void ListBlackPawnsWithSafeMove(TChessboard* position, TSquareList* pawns) {
  position->Heur = 0;
  uint8_t flights = 0;
  if (position->HasBlackKing()) {
    TFigureLift lift(position, position->BlackKingSquare());
    flights = CountBlackKingFlightSquares(position);
  }
  if (flights < 2 && position->WhitePieceCount() > 1) position->Heur = SH_ASSERTBLACKKINGSURROUNDED;
  RecomputeHeurParams(position);
  pawns->Clear();
  for (Square square = 0; square < 64; ++square) {
    if (!IsBlackPawn(position->m_aBoard[square])) continue;
    TMoveList replies;
    GenerateBlackFigureMoves(position, square, replies);
    for (TChessMove reply : replies) {
      TChessboard* next = CopyToNextPly(position);
      const uint8_t made = MakeBlackMove(next, reply, 0);
      if (made == 0) continue;
      if (made == MOVE_REFUTES_LINE || !LookForQuickerMateUpTo11Plies(next)) {
        pawns->Append(square);
        break;
      }
    }
  }
}

// ---- the dialog's model ----

std::string GetSafeModeCaption(const TChessboard* position) {
  const TProblem* problem = position != nullptr ? position->m_pProblem : nullptr;
  if (problem == nullptr || !problem->m_bSafeMode.load()) return "> Quick Mode implicit heuristics ON (see Options)";
  if (ProblemSettings().QuickMode.load()) return "> Safe Mode forced by engine";
  return "> Safe Mode (Quick Mode heuristics is OFF)";
}

namespace {

void FillSeaSnakeSquares(THeuristicsForm& form, const TSearchState::Plain& state) {
  form.SetText(kSeaSnakeApproach, LowerSquare(state.m_SeaSnake.m_sqApproach));
  form.SetText(kSeaSnakeTurnBack, LowerSquare(state.m_SeaSnake.m_sqTurnBack));
  form.SetText(kSeaSnakePendulum1, LowerSquare(state.m_SeaSnake.m_sqPendulum1));
  form.SetText(kSeaSnakePendulum2, LowerSquare(state.m_SeaSnake.m_sqPendulum2));
}

// The squares of the single-queen mate, one per byte, up to the first 255.
std::string SingleQueenSquares(const TSearchState::Plain& state) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const unsigned square = (state.m_uiSingleQueenTargets >> (8 * i)) & 0xFF;
    if (square == 0xFF) break;
    if (square >= 64) continue;
    if (!text.empty()) text += ", ";
    text += LowerSquare(square);
  }
  return text;
}

}  // namespace

THeuristicsForm FillHeuristicsForm(TChessboard* position, uint8_t mode, void* moveList) {
  TSearchState::Plain& state = RequireState(position);
  THeuristicParams& c = state.m_HeurParams;
  TProblem* problem = position->m_pProblem;
  const uint32_t h = position->Heur;
  THeuristicsForm form;
  form.SetText(kModeCaption, GetSafeModeCaption(position));

  const bool edge = (h & SH_KEEPKINGONTHEEDGE) != 0;
  form.Check(kDontLetKingMove, edge && c.m_bEdgeStrict);
  form.Check(kAllowExc, edge && c.m_bEdgeStrict && c.m_bEdgeAlmostStrict);
  form.Check(kKeepOnEdge, edge && !c.m_bEdgeStrict);
  form.Check(kEdgeInclCorners, c.m_bEdgeInclCorner != 0);
  const bool extEdge = (h & SH_KEEPKINGWITHINEXTEDGE) != 0;
  form.Check(kOutOfExtEdge, extEdge && !c.m_bExtEdgeStrict);
  form.Check(kMoveUnlessOnEdge, extEdge && c.m_bExtEdgeStrict);
  form.Check(kNearCorner, (h & SH_KEEPKINGNEARCORNER) != 0);
  form.SetText(kCornerDistance, std::to_string(c.m_nCornerMax < 0 ? -c.m_nCornerMax : c.m_nCornerMax));
  if (c.m_nCornerMax >= 0) form.Check(kCornerSquares);
  form.Check(kAssertSurrounded, (h & SH_ASSERTBLACKKINGSURROUNDED) != 0);
  form.Check(kAssertStrict, (h & SH_ASSERTBLACKKINGSURROUNDED) != 0 && c.m_bAssertSurroundedStrict);

  form.Check(kRelaxAdvancedPawn, c.m_bRelaxOnAdvancedPawn != 0);
  form.SetText(kRelaxCaptures, std::to_string(c.m_nRelaxOnCaptures));
  form.Check(kRelaxCountsPawns, c.m_bRelaxCapturesInclPawns != 0);
  form.SetText(kDeferMoves, std::to_string(c.m_nRelaxDeferCheckMoves));
  form.Check(kRelaxExtEdgeOnly, c.m_bRelaxExtEdgeOnly != 0);
  form.Check(kSkipDeferCheck, c.m_bSkipDeferCheckIfNoBalanceChange != 0);
  form.Check(kAutoDynRelax, c.m_bAutoRelaxEdge != 0);

  form.Check(kSweepingRook, (h & SH_SWEEPINGWHITEROOK) != 0);
  form.Check(kDontRecede, (h & SH_DONTRECEDEBLACKKING) != 0);
  form.Check(kKingsNear, (h & SH_AREKINGSNEAR) != 0);
  form.Check(kSaveQueenRook, (h & SH_SAVEQUEENROOK) != 0);
  const bool dontLose = (h & SH_DONTLOSEANYFIGURES) != 0;
  form.Check(kDontLoseFigures, dontLose);
  form.Check(kDontLoseInclPawns, dontLose && c.m_nDontLoseInclPawns == 1);
  form.Check(kDontLoseInclPromotable, dontLose && c.m_nDontLoseInclPawns > 1);
  form.Check(kMainDiagonal, (h & SH_DONTLEAVEMAINDIAGONAL) != 0);
  form.SetText(kMainDiagonalField, LowerSquare(c.m_sqMainDiagonal));
  form.Check(kDontLetPromoted, (h & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE)) != 0);
  form.Check(kPromotedQueen, (h & SH_DONTLETPROMOTEDQUEENMOVE) != 0);
  form.Check(kPromotedAny, (h & SH_DONTLETPROMOTEDFIGUREMOVE) != 0);
  form.Check(kPromotedStrict, c.m_bPromotedMoveStrict != 0);
  form.Check(kQueenCheckTwice, (h & SH_DONTLETBLACKQUEENCHECKTWICE) != 0);
  form.Check(kDontLetUnblock, (h & SH_DONTLETFIGUREUNBLOCK) != 0);
  if (h & SH_DONTLETFIGUREUNBLOCK)
    for (int i = 0; i < 8 && i < c.m_nDLFU; ++i) form.SetText(kDLFUFirstField + i, LowerSquare(c.m_sqDLFU[i]));
  form.Check(kDLFUApplyDynamically, c.m_bCanApplyDLFUDynamically != 0);
  form.Check(kReductionGlobReg, (h & SH_REDUCTIONTOGLOBREGPOS) != 0);
  form.Check(kThreeMovesToMate, (h & SH_3MOVESTOMATE) != 0);
  form.Check(kSingleQueenMate, (h & SH_SINGLEQUEENMATE) != 0);
  if (h & SH_SINGLEQUEENMATE) form.SetText(kSingleQueenSquares, SingleQueenSquares(state));
  form.Check(kSkipWorstMoves, (h & SH_SKIPWORSTWHITEMOVES) != 0);
  form.Check(kOneColour, (h & SH_ONECOLORPLAYPOSSIBLE) != 0);
  form.Check(kKeyWhiteFigure, (h & SH_KEYWHITEFIGURE) != 0);
  if (h & SH_KEYWHITEFIGURE) form.SetText(kKeyWhiteFigureField, UpperSquare(c.m_sqKeyWhiteFigure));
  form.Check(kKeyLine, (h & SH_KEYLINE) != 0);
  if ((h & SH_KEYLINE) && problem != nullptr) {
    const int file = problem->m_nKeyLine;
    form.SetText(kKeyLineField, file >= 0 && file < 8 ? std::string(1, static_cast<char>('A' + file)) : "");
  }
  form.Check(kKeyDiagonal, (h & SH_KEYDIAGONAL) != 0);
  if ((h & SH_KEYDIAGONAL) && problem != nullptr) {
    const auto word = static_cast<uint16_t>(problem->m_shKeyDiagonal.load());
    if (word != 0xFFFF) {
      form.SetText(kKeyDiagonalField1, LowerSquare(word & 0xFF));
      form.SetText(kKeyDiagonalField2, LowerSquare(word >> 8));
    }
  }
  form.Check(kZugzwang, (h & SH_ZUGZWANG) != 0);
  if ((h & SH_ZUGZWANG) && problem != nullptr)
    form.SetText(kZugzwangField, JoinMoveTexts(position, ZugzwangKeys(problem)));
  form.Check(kCaptureKnight, (h & SH_CAPTUREKNIGHT) != 0);

  if (h & SH_SEASNAKE) {
    form.Check(kSeaSnake);
    FillSeaSnakeSquares(form, state);
  } else {
    // The dialog offers the sea snake itself when the continuation analysis
    // names the first moves after which alone it applies.
    RunContinuationAnalysis(position, mode, moveList);
    const std::vector<uint32_t> keys = MovesMapKeys(problem);
    if (!keys.empty()) {
      form.SetText(kSeaSnakeOnlyAfter, JoinMoveTexts(position, keys));
      form.Check(kSeaSnake);
      FillSeaSnakeSquares(form, state);
      form.disabled.insert(kSeaSnakeApproach);
      form.disabled.insert(kSeaSnakeTurnBack);
      if (position->Heur & SH_FINDFORCEDMATE) {
        position->Heur &= ~SH_FINDFORCEDMATE;
        RecomputeHeurParams(position);
      }
    }
  }

  form.Check(kFindForcedMate, (position->Heur & SH_FINDFORCEDMATE) != 0);
  if (c.FFMStage >= 2 && c.FFMStage <= 9) form.Check(kFFMStageButtons[c.FFMStage - 2]);
  form.Check(kFFMKingZoneCaptures, problem != nullptr && HeuristicsExtrasOf(problem).kingZoneCaptures);
  // The verification group of the forced-mate search: 1 with the other
  // heuristics, 0 without, 255 partially.
  if (state.m_byVerifyHeuristics == 0) form.Check(kFFMNo);
  if (state.m_byVerifyHeuristics == 1) form.Check(kFFMYes);
  if (state.m_byVerifyHeuristics == 255) form.Check(c.m_bFFMPreliminary ? kFFMPartiallyInitial : kFFMPartially);
  form.SetText(kFFMRelaxations, std::to_string(c.m_nFFMStageLimit));
  form.Check(kFFMCycleTwice, c.m_bFFMCustom != 0);
  form.Check(kLetRelax, state.m_bLetRelaxHeuristics != 0);
  form.Check(kPassWithout, state.m_bFinalPass != 0);
  form.Check(kFallback, c.m_bHeurFallback != 0);
  const int16_t depth = problem != nullptr ? problem->m_shLFQMDepth.load() : -1;
  form.SetText(kDepthField, depth < 0 ? "" : std::to_string(depth / 2 + 1));
  return form;
}

namespace {

// One step of the checks: false refuses (the message has been sent).
struct TApply {
  TChessboard* P;
  TSearchState::Plain& s;
  THeuristicParams& c;
  TProblem* problem;
  const THeuristicsForm& form;
  const THeuristicsMessageSink& sink;

  bool On(int control) const { return form.Checked(control); }
  void Bit(uint32_t bit, bool on) const { P->Heur = on ? (P->Heur | bit) : (P->Heur & ~bit); }
  bool Refuse(int message, long number = 0) const {
    Say(sink, HeuristicsMessage(message, Language(), number));
    return false;
  }

  bool EdgeAndCorner() const {
    const bool move = On(kDontLetKingMove), exc = On(kAllowExc), strict = On(kAssertStrict), edge = On(kKeepOnEdge),
               ext = On(kOutOfExtEdge), extStrict = On(kMoveUnlessOnEdge), corners = On(kEdgeInclCorners),
               corner = On(kNearCorner);
    if (ext && extStrict) Say(sink, HeuristicsMessage(1, Language()));
    if (move && edge) return Refuse(2);
    if (!move && exc) return Refuse(3);
    c.m_bEdgeInclCorner = corners;
    Bit(SH_KEEPKINGNEARCORNER, corner);
    if (corner) {
      const bool squares = On(kCornerSquares);
      const long d = DecimalValue(TrimBlanks(FieldText(form, kCornerDistance, 7)));
      if (d == 0 || (squares && d > 5) || (!squares && d > 2)) return Refuse(4);
      c.m_nCornerMax = static_cast<int8_t>(squares ? d : -d);
    }
    Bit(SH_KEEPKINGONTHEEDGE, move || edge);
    c.m_bEdgeStrict = move;
    c.m_bEdgeAlmostStrict = move && exc;
    s.m_bDontLetKingMove = move;
    s.m_bStrictEdge = move;
    s.m_bAlmostStrictEdge = move && exc;
    Bit(SH_KEEPKINGWITHINEXTEDGE, ext || extStrict);
    c.m_bExtEdgeStrict = extStrict;
    Bit(SH_ASSERTBLACKKINGSURROUNDED, On(kAssertSurrounded) || strict);
    c.m_bAssertSurroundedStrict = strict;
    return true;
  }

  bool Relaxation() const {
    c.m_bRelaxExtEdgeOnly = On(kRelaxExtEdgeOnly);
    c.m_bSkipDeferCheckIfNoBalanceChange = On(kSkipDeferCheck);
    c.m_bAutoRelaxEdge = On(kAutoDynRelax);
    c.m_bRelaxOnAdvancedPawn = On(kRelaxAdvancedPawn);
    const std::string captures = TrimBlanks(FieldText(form, kRelaxCaptures, 7));
    c.m_nRelaxOnCaptures = static_cast<uint8_t>(DecimalValue(captures));
    if (c.m_nRelaxOnCaptures == 0 && captures != "0") return Refuse(5);
    if (c.m_nRelaxOnCaptures > 0) c.m_bRelaxCapturesInclPawns = On(kRelaxCountsPawns);
    const std::string defer = TrimBlanks(FieldText(form, kDeferMoves, 7));
    c.m_nRelaxDeferCheckMoves = static_cast<uint16_t>(DecimalValue(defer));
    if (c.m_nRelaxDeferCheckMoves == 0 && defer != "0") return Refuse(6);
    if (c.m_nRelaxDeferCheckMoves != 0 && c.m_nRelaxOnCaptures == 0 && c.m_bRelaxOnAdvancedPawn == 0)
      return Refuse(7);
    return true;
  }

  bool FiguresAndDiagonal() const {
    Bit(SH_AREKINGSNEAR, On(kKingsNear));
    Bit(SH_DONTRECEDEBLACKKING, On(kDontRecede));
    Bit(SH_SAVEQUEENROOK, On(kSaveQueenRook));
    const bool pawns = On(kDontLoseInclPawns), promotable = On(kDontLoseInclPromotable);
    if (pawns && promotable) return Refuse(8);
    Bit(SH_DONTLOSEANYFIGURES, On(kDontLoseFigures) || pawns || promotable);
    c.m_nDontLoseInclPawns = pawns ? 1 : promotable ? 2 : 0;
    Bit(SH_DONTLEAVEMAINDIAGONAL, On(kMainDiagonal));
    const uint8_t square =
        ReadSquareText(form.Text(kMainDiagonalField), "Black figure not let leave main diagonal", true, sink);
    if (square == kSquareRefused) return false;
    if (square != kSquareEmpty) {
      const int file = FileOf(square), rank = RankOf(square);
      if (!IsBlack(P->m_aBoard[square]) || (file != rank && file + rank != 7)) return Refuse(9);
    }
    c.m_sqMainDiagonal = square;
    c.m_bPromotedMoveStrict = On(kPromotedStrict);
    const bool promoted = On(kDontLetPromoted);
    Bit(SH_DONTLETPROMOTEDFIGUREMOVE, promoted && On(kPromotedAny));
    Bit(SH_DONTLETPROMOTEDQUEENMOVE, promoted && On(kPromotedQueen));
    Bit(SH_DONTLETBLACKQUEENCHECKTWICE, On(kQueenCheckTwice));
    c.m_bCanApplyDLFUDynamically = On(kDLFUApplyDynamically);
    return true;
  }

  bool Unblock() const {
    if (!On(kDontLetUnblock)) {
      Bit(SH_DONTLETFIGUREUNBLOCK, false);
      return true;
    }
    Bit(SH_DONTLETFIGUREUNBLOCK, true);
    c.m_nDLFU = 0;
    for (int i = 0; i < 8; ++i) c.m_sqDLFU[i] = c.m_sqDLFUOrigin[i] = P->m_aDLFUSquares[i] = NO_SQUARE;
    uint8_t count = 0;
    for (int k = 1; k <= 8; ++k) {
      const uint8_t square = ReadSquareText(form.Text(kDLFUFirstField + k - 1),
                                            "Figure not let unblock #" + std::to_string(k), k != 1, sink);
      if (square == kSquareRefused) return false;
      if (square == kSquareEmpty) continue;
      if (!IsBlack(P->m_aBoard[square])) return Refuse(10, k);
      c.m_sqDLFU[count] = c.m_sqDLFUOrigin[count] = P->m_aDLFUSquares[count] = square;
      c.m_nDLFU = ++count;
    }
    const TChessboard* root = P->IsLineRoot() || s.m_pLineStartPosition == nullptr ? P : s.m_pLineStartPosition;
    bool pawn = false;
    for (int i = 0; i < count; ++i) pawn = pawn || IsBlackPawn(root->m_aBoard[c.m_sqDLFU[i]]);
    c.m_bDLFUInclPawns = pawn;
    const THeuristicsServices& services = HeuristicsServices();
    const bool walk = (services.canWhiteKingWalkToBlackKing && services.canWhiteKingWalkToBlackKing(P, 1)) ||
                      (services.canWhiteForceKingWalk && services.canWhiteForceKingWalk(P, 4));
    if (walk) P->m_shHeurState |= HS_KEYSQUARE_MARK;
    c.m_bDLFUSetAtRoot = 1;
    return true;
  }

  bool KeyFigure() const {
    Bit(SH_SINGLEQUEENMATE, On(kSingleQueenMate));
    Bit(SH_REDUCTIONTOGLOBREGPOS, On(kReductionGlobReg));
    Bit(SH_3MOVESTOMATE, On(kThreeMovesToMate));
    if (!On(kKeyWhiteFigure)) {
      Bit(SH_KEYWHITEFIGURE, false);
      return true;
    }
    c.m_sqKeyWhiteFigure = NO_SQUARE;
    const uint8_t k = ReadSquareText(form.Text(kKeyWhiteFigureField), "Key white figure", false, sink);
    if (k == kSquareRefused) return false;
    const FigureCode man = P->m_aBoard[k];
    if (man != WHITE_BISHOP && man != WHITE_ROOK && man != WHITE_QUEEN) return Refuse(11);
    if (!P->HasBlackKing()) return Refuse(12);
    const int df = P->m_cBlackKingFile - FileOf(k), dr = P->m_cBlackKingRank - RankOf(k);
    const bool straight = df == 0 || dr == 0, diagonal = df == dr || df == -dr;
    if (!straight && !diagonal) return Refuse(12);
    const int stepFile = (df > 0) - (df < 0), stepRank = (dr > 0) - (dr < 0);
    const FigureCode lineMan = straight ? BLACK_BISHOP : BLACK_ROOK;
    Square pinned = NO_SQUARE;
    for (int f = FileOf(k) + stepFile, r = RankOf(k) + stepRank; IsOnBoard(f, r); f += stepFile, r += stepRank) {
      const FigureCode there = P->m_aBoard[MakeSquare(f, r)];
      if (there == BLACK_KNIGHT || there == lineMan) {
        pinned = MakeSquare(f, r);
        break;
      }
    }
    if (pinned == NO_SQUARE) return Refuse(12);
    Bit(SH_KEYWHITEFIGURE, true);
    c.m_sqKeyWhiteFigure = k;
    c.m_sqKeyWhiteFigureSecond = pinned;
    c.m_bKeyWhiteFigureIsRook = man == WHITE_ROOK;
    return true;
  }

  bool KeyLines() const {
    Bit(SH_ONECOLORPLAYPOSSIBLE, On(kOneColour));
    Bit(SH_SWEEPINGWHITEROOK, On(kSweepingRook));
    Bit(SH_SKIPWORSTWHITEMOVES, On(kSkipWorstMoves));
    if (On(kKeyLine)) {
      Bit(SH_KEYLINE, true);
      problem->m_nKeyLine = -1;
      const std::string text = TrimBlanks(FieldText(form, kKeyLineField, 7));
      const char letter = text.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))) : 0;
      if (letter < 'A' || letter > 'H') return Refuse(13);
      problem->m_nKeyLine = static_cast<int8_t>(letter - 'A');
    } else {
      Bit(SH_KEYLINE, false);
    }
    if (On(kKeyDiagonal)) {
      Bit(SH_KEYDIAGONAL, true);
      problem->m_shKeyDiagonal = -1;
      const uint8_t a = ReadSquareText(form.Text(kKeyDiagonalField1), "Key diagonal - field 1", false, sink);
      const uint8_t b = ReadSquareText(form.Text(kKeyDiagonalField2), "Key diagonal - field 2", false, sink);
      if (a == kSquareRefused || b == kSquareRefused) return false;
      const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
      if (df != dr && df != -dr) return Refuse(14);
      problem->m_shKeyDiagonal = static_cast<int16_t>(a + 256 * b);
    } else {
      Bit(SH_KEYDIAGONAL, false);
    }
    return true;
  }

  bool SeaSnake() const {
    THeuristicsExtras& extras = HeuristicsExtrasOf(problem);
    const bool snake = On(kSeaSnake);
    if (problem->m_mapSettingsMoves.empty()) Bit(SH_SEASNAKE, snake);
    extras.seaSnakeByUser = snake;
    if (!snake) return true;
    TSeaSnakeParams& params = s.m_SeaSnake;
    params.m_sqApproach = ReadSquareText(form.Text(kSeaSnakeApproach), "Sea snake - approach square", false, sink);
    params.m_sqTurnBack = ReadSquareText(form.Text(kSeaSnakeTurnBack), "Sea snake - turn back square", true, sink);
    params.m_sqPendulum1 =
        ReadSquareText(form.Text(kSeaSnakePendulum1), "Sea snake - pendulum square 1 (approachable)", false, sink);
    params.m_sqPendulum2 =
        ReadSquareText(form.Text(kSeaSnakePendulum2), "Sea snake - pendulum square 2", false, sink);
    std::vector<TChessMove> moves;
    const uint16_t read = ReadSeaSnakeMoves(form.Text(kSeaSnakeOnlyAfter), P, &moves, sink);
    const Square squares[4] = {params.m_sqApproach, params.m_sqTurnBack, params.m_sqPendulum1, params.m_sqPendulum2};
    for (Square square : squares)
      if (square == kSquareRefused) return false;
    if (read == 0xFFFE) return false;
    problem->m_mapSettingsMoves.clear();
    if (moves.empty()) {
      if (P->Heur & SH_SEASNAKE) extras.seaSnakeFromStart = true;
    } else {
      for (const TChessMove& move : moves) problem->m_mapSettingsMoves[MoveKey(move)] = 1;
    }
    if (On(kFindForcedMate)) return Refuse(15);
    return true;
  }

  bool Zugzwang() const {
    Bit(SH_CAPTUREKNIGHT, On(kCaptureKnight));
    TZugzwangMap& map = HeuristicsExtrasOf(problem).zugzwangMap;
    if (!On(kZugzwang)) {
      Bit(SH_ZUGZWANG, false);
      return true;
    }
    Bit(SH_ZUGZWANG, true);
    const std::string shown = JoinMoveTexts(P, ZugzwangKeys(problem));
    const std::string text = FieldText(form, kZugzwangField, 1023);
    if (!text.empty() && text == shown) return true;
    map.clear();
    try {
      size_t cursor = kNoCursor;
      for (std::string token = NextToken(text, &cursor); !token.empty(); token = NextToken(text, &cursor)) {
        TChessMove move{};
        ParseTypedMove(P, &move, token, 1);
        TChessboard* next = CopyToNextPly(P);
        TChessMove played = move;
        if (MakeWhiteMoveOnGuiBoard(next, played) == 0) throw SolverError("Illegal move");
        TZugzwangReturn entry;
        entry.position = *next;
        ListBlackPawnsWithSafeMove(next, &entry.pawns);
        map[MoveKey(move)] = entry;
      }
    } catch (...) {
      map.clear();
      return Refuse(16);
    }
    return true;
  }

  bool Passes() const {
    s.m_bLetRelaxHeuristics = On(kLetRelax);
    c.m_bHeurFallback = On(kFallback);
    s.m_bFinalPass = On(kPassWithout);
    c.m_bRunPassWithoutHeuristics = On(kPassWithout);
    if (!On(kFindForcedMate)) {
      Bit(SH_FINDFORCEDMATE, false);
      return true;
    }
    Bit(SH_FINDFORCEDMATE, true);
    uint8_t stage = 2;
    for (int i = 0; i < 8; ++i)
      if (On(kFFMStageButtons[i])) stage = static_cast<uint8_t>(i + 2);
    c.FFMStage = stage;
    const std::string text = FieldText(form, kFFMRelaxations, 7);
    if (text.empty() || !IsDigits(text)) return Refuse(17);
    const long v = DecimalValue(text);
    if (v + stage > 9) return Refuse(18, 9 - stage);
    c.m_nFFMStageBase = stage;
    c.m_nFFMStageLimit = static_cast<uint8_t>(v);
    c.m_nFFMCustomLimit = On(kFFMCycleTwice) ? static_cast<uint8_t>(v) : 0;
    if (v != 0 && s.m_bLetRelaxHeuristics == 0) Say(sink, HeuristicsMessage(19, Language(), v));
    return true;
  }

  bool ForcedMateModeAndDepth() const {
    HeuristicsExtrasOf(problem).kingZoneCaptures = On(kFFMKingZoneCaptures);
    c.m_bFFMPreliminary = 0;
    if (On(kFFMYes)) {
      s.m_byVerifyHeuristics = 1;
    } else if (On(kFFMNo)) {
      s.m_byVerifyHeuristics = 0;
    } else {
      s.m_byVerifyHeuristics = 255;
      if (On(kFFMPartiallyInitial)) c.m_bFFMPreliminary = 1;
    }
    s.m_bInitialEdgeHeuristicsPass = c.m_bFFMPreliminary;
    c.m_bFFMCustom = On(kFFMCycleTwice);
    s.m_bRunFFMCycleTwice = c.m_bFFMCustom;
    const std::string depth = TrimBlanks(FieldText(form, kDepthField, 14));
    if (depth.empty()) {
      problem->m_shLFQMDepth = -1;
    } else {
      const long n = DecimalValue(depth);
      if (n < 1 || n > 16) return Refuse(20);
      problem->m_shLFQMDepth = static_cast<int16_t>(2 * n - 1);
    }
    return true;
  }
};

// Everything the checks write, kept so that a refused value leaves all of
// it as it was.
class TSavedSettings {
 public:
  TSavedSettings(TChessboard* position, TSearchState::Plain& state, TProblem* problem)
      : m_pPosition(position),
        m_state(state),
        m_pProblem(problem),
        m_board(*position),
        m_params(state.m_HeurParams),
        m_seaSnake(state.m_SeaSnake),
        m_flags{state.m_bDontLetKingMove, state.m_bStrictEdge,        state.m_bAlmostStrictEdge,
                state.m_bLetRelaxHeuristics, state.m_bFinalPass,     state.m_bInitialEdgeHeuristicsPass,
                state.m_bRunFFMCycleTwice,   state.m_byVerifyHeuristics},
        m_keyLine(problem->m_nKeyLine.load()),
        m_keyDiagonal(problem->m_shKeyDiagonal.load()),
        m_depth(problem->m_shLFQMDepth.load()),
        m_movesMap(problem->m_mapSettingsMoves),
        m_extras(HeuristicsExtrasOf(problem)) {}

  void Restore() {
    *m_pPosition = m_board;
    m_state.m_HeurParams = m_params;
    m_state.m_SeaSnake = m_seaSnake;
    uint8_t* flags[] = {&m_state.m_bDontLetKingMove,    &m_state.m_bStrictEdge, &m_state.m_bAlmostStrictEdge,
                        &m_state.m_bLetRelaxHeuristics, &m_state.m_bFinalPass,  &m_state.m_bInitialEdgeHeuristicsPass,
                        &m_state.m_bRunFFMCycleTwice,   &m_state.m_byVerifyHeuristics};
    for (size_t i = 0; i < std::size(flags); ++i) *flags[i] = m_flags[i];
    m_pProblem->m_nKeyLine = m_keyLine;
    m_pProblem->m_shKeyDiagonal = m_keyDiagonal;
    m_pProblem->m_shLFQMDepth = m_depth;
    m_pProblem->m_mapSettingsMoves = m_movesMap;
    HeuristicsExtrasOf(m_pProblem) = m_extras;
  }

 private:
  TChessboard* m_pPosition;
  TSearchState::Plain& m_state;
  TProblem* m_pProblem;
  TChessboard m_board;
  THeuristicParams m_params;
  TSeaSnakeParams m_seaSnake;
  uint8_t m_flags[8];
  int8_t m_keyLine;
  int16_t m_keyDiagonal;
  int16_t m_depth;
  std::map<uint32_t, uint8_t> m_movesMap;
  THeuristicsExtras m_extras;
};

}  // namespace

bool ValidateAndApplyHeuristics(TChessboard* position, const THeuristicsForm& form,
                                const THeuristicsMessageSink& sink) {
  TSearchState::Plain& state = RequireState(position);
  if (position->m_pProblem == nullptr) throw SolverError("The heuristics dialog needs the position's problem");
  TSavedSettings saved(position, state, position->m_pProblem);
  const TApply apply{position, state, state.m_HeurParams, position->m_pProblem, form, sink};
  bool accepted = false;
  try {
    accepted = apply.EdgeAndCorner() && apply.Relaxation() && apply.FiguresAndDiagonal() && apply.Unblock() &&
               apply.KeyFigure() && apply.KeyLines() && apply.SeaSnake() && apply.Zugzwang() && apply.Passes() &&
               apply.ForcedMateModeAndDepth();
  } catch (...) {
    saved.Restore();
    throw;
  }
  if (!accepted) {
    saved.Restore();
    return false;
  }
  RecomputeHeurParams(position);
  if (position->Heur == 0) position->m_cPass = 2;
  return true;
}

bool BuildRelaxationPreview(TChessboard* position, const THeuristicsForm& form, uint8_t mode, void* moveList,
                            const THeuristicsMessageSink& sink, std::string* text) {
  if (!ValidateAndApplyHeuristics(position, form, sink)) return false;
  if (position->Heur == 0) {
    *text = "No heuristics selected.";
    return true;
  }
  TSearchState::Plain& state = RequireState(position);
  THeuristicParams& c = state.m_HeurParams;
  if (c.m_bFFMPreliminary && (position->Heur & SH_FINDFORCEDMATE)) {
    c.m_uSavedHeur = position->Heur;
    position->Heur = (position->Heur & ~(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) |
                     SH_KEEPKINGWITHINEXTEDGE;
    RecomputeHeurParams(position);
  }
  TProblem* problem = position->m_pProblem;
  std::string result;
  char letter = 'a';
  if (!(position->Heur & SH_SEASNAKE)) {
    RunContinuationAnalysis(position, mode, moveList);
  }
  const std::vector<uint32_t> keys = MovesMapKeys(problem);
  if (!(position->Heur & SH_SEASNAKE) && !keys.empty()) {
    std::string list;
    if (keys.size() >= 64) {
      list = "some moves";
    } else {
      for (size_t i = 0; i < keys.size(); ++i) {
        if (i != 0) list += ' ';
        list += std::to_string(i + 1) + ". " + FormatMoveLongNotation(MoveOfKey(keys[i]), position);
      }
    }
    result = "Pass 1: " + GetHeuristicsText(position) + ", SH_SEASNAKE(after " + list + " only)" +
             "\n\nPass 1b: " + GetHeuristicsText(position);
    letter = 'b';
  } else {
    result = "Pass 1: " + GetHeuristicsText(position);
  }
  const uint64_t now = RelaxationTicks();
  problem->m_tBatchStart = now;
  problem->m_tPositionSolveStart = now;
  const uint8_t savedCount = c.m_nRelaxCount;
  bool timed = false;
  for (int guard = 0; guard < 64; ++guard) {
    const uint8_t step = TryRelaxSpecialHeuristics(position);
    if (step == RELAX_DONE) break;
    ++letter;
    const bool timeStep = (step & 0x80) != 0;
    timed = timed || timeStep;
    result += std::string("\n\nPass 1") + letter + (timeStep ? "*" : "") + ": " + GetHeuristicsText(position);
  }
  c.m_nRelaxCount = savedCount;
  if (timed)
    result += "\n\n* time-dependent relaxation (non-deterministic) - possible, but actually occurs only if all "
              "previous passes are completed in a short time";
  *text = result;
  return true;
}

// ---- help texts ----

namespace {

struct TTip {
  int control;
  const char* text;
};

const std::vector<TTip>& Tips() {
  static const std::vector<TTip> tips = {
      {1010, "In a pass with this heuristics on checkmate is considered doubtful after any move by black king (when there is no immediate mate after such move)"},
      {1015, "When this option is on, black king is supposed to be forced to move back immediately after any its move (there is an exception for moves by ultimately blocked black pawns); otherwise checkmate is considered doubtful.\nExamples of such problems can be found in file sample_problems.cp, e.g. 9233, 2578, 10773"},
      {1020, "When this option is on, black king is supposed to stay on the edge line of the chessboard); otherwise checkmate is considered doubtful (unless immediate mate)"},
      {1030, "When this option is on, black king is supposed to stay on the edge line of the chessboard or its adjacent line); otherwise checkmate is considered doubtful (unless immediate mate)"},
      {1031, "When this option is on, black king is supposed to stay on the line adjacent to the chessboard edge line or move to the chessboard edge line only; otherwise checkmate is considered doubtful (unless immediate mate)"},
      {1041, "When this option is on, black king is supposed to stay near the corner of the chessboard; otherwise checkmate is considered doubtful (unless immediate mate).\n\nThis heuristics requires additionally:\n1) to enter the maximum allowed distance\n2) mark the radio button to specify, if distance is in squares (e.g. c2 is 3 is squares from the corner) or moves (c2 is 2 moves by King from the corner)"},
      {1040, "In a pass with this heuristics on checkmate is considered doubtful when there are more than three unattacked squares around black king (there is quite a large set of quite precisely tailored exceptions)"},
      {1211, "This heuristics is for zugzwang position type in which white rook operates (usually) on line 1 and it forces black pawns to advance and be captured (see e.g. problems 579 and 417 in file sample_problems.cp)"},
      {1050, "This heuristics assumes that white king has to be adjacent to black king in the final mating position. Thus, mate is considered doubtful as soon as this is impossible (white king is too far from black king to approach it on time). This heuristics is usually suitable for miniatures only, like positions 26, 28, 114 in file sample_problems.cp"},
      {1060, "This heuristics assumes that white king should not step back from black king. Otherwise mate is considered doubtful. This heuristics is usually suitable for miniatures only, like position 1700 in file sample_problems.cp"},
      {1070, "With this heuristics on checkmate is considered doubtful as soon as the last white major piece is captured. There is a set of exceptions, for example an incoming promotion like in position 454 in file sample_problems.cp"},
      {1080, "When this heuristics is on, checkmate is considered doubtful as soon as any of white figures is captured (there is a set of exceptions, like immediate mate etc.)\nOptionally, also capture of white pawns or white pawns that are near promotion triggers mate doubtful.\nThis heuristics makes a big difference for example when solving problem 208 from file sample_problems.cp"},
      {1090, "White bishop that occupies main diagonal cannot leave it - otherwise checkmate is considered doubtful. This heuristic is useful only in very specific positions like 28 and 4656 from file sample_problems.cp. Another use was for problem 133 - and this composition proved to be cooked"},
      {1100, "When this heuristics is on, checkmate is considered doubtful as soon as a black promoted figure/queen can move (without en prise, immediate mate etc.)"},
      {1110, "When this heuristics is on, checkmate is considered doubtful as soon as a black queen checks white king for the second time (without en prise, immediate mate etc.)"},
      {1120, "When this heuristics is on, black figure or a set of them is not supposed to move from its initial position more than 1 field (without en prise, immediate mate etc.)\n\nIt is worth to distinguish two logically different cases:\na) a figure that is really blocked and we don't want to let it go free, see e.g. position 138, 206, 207, 212, 294 in file sample_problems.cp\nb) a figure that is not blocked but it is not supposed to be let move, see e.g. position 296 from file sample_problems.cp\nSometimes there is a mix of such figures, like in case of positon 269"},
      {1139, "This option lets set SH_DONTLETFIGUREUNBLOCK dynamically, that is during analysis. Sometimes the initial position is not the most suitable for setting this heurisitics (or at least for some of the black pieces).\nThis is option is on by default. When this option is off, analysis is slightly simplified (but is not necesserily the most efficient one), so that the program stability may be increased.\n\nAn example of a composition that can be solved efficiently after this heuristics is applied dynamically is position 193 from file sample_problems.cp: after first 5 moves, when black king occupies b2, all the major black pieces can be considered blocked.\nAlso in case of problem 369, this heuristics is applied after first 3 moves: when black king occupies b7 and blocks its figures."},
      {1178, "This heuristics involves analysis of a simplified/reduced position - without some white pieces. Checkmate is assumed doubtful, if even without these pieces mate is impossible (using lookup to Nalimov endgame tablebases). This heuristics is useful only for miniatures without stalemate motive and only if endgame tablebases are available/downloaded (in a default installation package only 3-piece endgames are included: KkQ, KkR etc.)"},
      {1180, "This heuristics works only on all subpositions with final #3 and checks if checkmate #3 looks possible. This heuristics can be selective (enhance speed) only for specific type of positions but usually should make no harm, so it is set on by default for majority of problems."},
      {1170, "This heuristics is for a specific position type in which all pieces - except for white queen and black king - are engaged in defending roles and, thus, are immovable. Checkmate can be made at a specific field(s) that may be called cul-de-sacs in a virtual chessboard (carved by immovable pieces).\n\nExamples of such compositions can be found in file sample_problems.cp: position 378, 486, 491, 581, 294, 453, 1116, 1147, 1157 etc.\n\nIt is worth noting that this position type is suitable for custom precalculated endgame tablebases (some of them are included in the installation package). The process of generation of this data can be a little tricky in positions with movable black pawns (in such case data file with this pawn on the final/blocked position must be generated first)"},
      {1174, "This is an experimental heuristics (actually never set/detected automatically by the engine). Its purpose is to skip analysis of white moves that are considered the worst ones in order to speed up analysis."},
      {1210, "This is a 'legacy' heuristics dedicated to specific positions with opposite-colored bishops: it allows to simplify analysis by assuming that: 1) white pieces move only on the squares that are unreachable for black bishops 2) moves by black bishop are skipped (thus, black 'no move' is allowed).\n\nOne of the modes of this heuristics is still useful when solving p.656 from file sample_problems.cp"},
      {1190, "This heuristics is useful when there is a safely located white figure that pins an important black figure (and black king is immovable, so the position is stable as far as the pinning is concerned). The main advantage of this heuristics is that moves by the key white figure (and non-safe captures of the pinned figure in particular) are usually not considered/not analyzed when this heuristics is on.\n\nThere are quite many positions that qualify to this heuristics. You can find them in file sample_problems.cp: for example position 655, 1895, 2976, 3072, 3117 or 3414 (you can also use search by heuristics, although it is slightly time-consuming)"},
      {1300, "This is a 'legacy'/obsolete heuristics, not used currently. For example it helped to find out that in composition 133 from file sample_problems.cp #17 mate is refuted with 2...Rh5! "},
      {1320, nullptr},
      {1370, "This heuristics is for detection a specific type of zugwang positions. In particular it is very useful in case of a composion like problem 344 from file sample_problems.cp "},
      {1350, "This heuristics should be set in positions when the prerequisite for checkmate is capturing a black knight.\nCurrently it can be considered a legacy/obsolete heuristics.\nOriginally it was designed to let improve solving for example the following compositions from sample_problems.cp: 590, 1894"},
      {1360, "This heuristics is for a specific dual zugzwang position type (both white and black are in zugzwang) in which black have a \"pendulum\" piece (a piece that has only two available squares). Usually white king has to walk in order to perform a tempo-loss manoeuvre on a triangle consisting of three adjacent available squares.\n\nThis is a relatively complex heuristics; for example white king's turn-back squares may dynamically change dependent on position of black pawns.\nAs a result of this complexity, this heuristics will probably not work as expected, if set manually (only if detected by the engine, all the internal structures are sure to be filled properly to make it work)\n\nExamples of such positions can be found in file sample_problems.cp: positions 371, 1737, 1995, 1996/9, 2524, 2563, 2564, 2565, 2728, 2783, 2893, 2894, 2895, 2905, 2933, 2941, 2943, 3066, 3117, 3735, 3749, 3750, 3752, 4175, 4895, 4896 etc. Search by tag 'wąż morski' (Polish for 'sea snake') may be used (or even search by heuristics, although the latter is more time-consuming)."},
      {1600, "This heuristics lets considerably speed up analysis by reducing number of moves by white: only moves that check and/or cause a mate threat are considered. There is a set of predefined/built-in exceptions. It proves very useful for a very broad range of moremover problems."},
      {1622, "This is a 'pragmatic' approach that proved to be useful (default setting in case of majority of compositions that qualify to FindForcedMate heuristics). 'Partially with other heuristics' means that these additional heuristics will be considered only near the end of the analysis (when making first moves of the analysis, only FindForcedMate heuristics will be applied)"},
      {1623, "This options lets use a pragmatic mixture of FindForcedMate passes: first FFM run with a selected set of heuristics is performed, then it is relaxed into a standard run 'partially with other heuristics' (see tooltip for this option for details)"},
      {1631, "Use this field to instruct the engine how many FindForcedMate runs are needed. For example if #1 is selected and this field specifies to perform 2 relaxations, also passes FFM#1+ and FFM#2 will be run. After last FFM run, this heuristics will be taken off."},
      {1608, "Heuristics dialog window displays set of heuristics used in Pass 1. However these set of heuristics may prove to be too restrictive/selective and some solution(s) may be missed in this run. This is why, when this option is on (recommended), program tries to relax set of heuristics as soon as this pass is complete. Subsequent passes with heuristics are called 1, 1b, 1c, 1d etc. There is a small button 'Show' just on the right of this check box: you can use it in order to display the whole path of heuristics relaxation. Heuristics relaxation is currently a fully automated process and there is no possibility to change its order."},
      {1610, "While passes with heuristics are numbered 1, 1b, 1c and so on, pass 2 is a pass without heuristics (so it is expected to run very slow, but it will find all the solutions that might be missed in runs with heuristics)\n\nNote that there is an important exception: there is also an implicit heuristics called 'Quick mode' (set in Options dialog) and if quick mode is on, this implicit heuristics is used also in Pass 2.\nThus, in order to perform a run that is really without any heuristics, Safe mode should be used (Quick mode should be off)."},
      {1609, "This option enables dynamic heuristics fallback. Heuristics fallback is an operation opposite to heuristics relaxation: after a few/several moves the position type may change so significantly that it may be reasonable to use stricter heuristics in the remaining variant in order to obtain solution in an efficient way (fast).\n\nAn example is position 4472 from file sample_problems.cp: after first five moves position type changes: white king occupies a good position blocking black pawn near promotion, while black king is forced to edge of the chessboard. Now more strict heuristics not to let black king move can be applied (any move by black king without immediate mate will now mean 'mate doubtful')"},
      {1255, "Sort indications sometimes help to speed up solving. They let improve sorting moves by white only. For example in regression tests the following problems use sort indications (see file sample_problems.cp):\n1920: 1.Kd4-e5; 2.Nf6-g8; 3.Ng8-h6; 4.Nh6-f5; 5.Nf5-e3; 6.Ne3:f1\n3402: 5.Bc5-b4\n7374: 1.Bh4-f2\n\nNote that there is a simpler alternative to use the option 'Use main variant as sort indications' that may be particularly powerful with 'Also other variants'. If this option on, all variants saved by user are treated as sort indications."},
      {1407, "Dynamic heuristics relaxation is a relaxation during the analysis (removal or using a less strict one) after some event in the position occurs.\n\nIn this case the dynamic heuristics relaxation (removal of having to keep the black king near the border of the chessboard) can take place as soon as white have an advanced pawn near promotion.\n\nThere is also another option to dynamically relax heuristics as soon as some black figures are captured (a number of black figures has to be specified).\n\nThere is also a possibility to defer check - which means that when the heuristics is violated (e.g. black king is able to leave the border of the chessboard), it is not immediately triggered (checkmate isn't immediately considered doubtful) but the evaluation is postponed in order to make sure if white are able to meet the target (have promotable black pawn or capture black figure(s)) that would let dynamically relax heuristics (let avoid considering checkmate doubtful). Example of such composition is problem 475 from file sample_problems.cp. In this position white queen sometimes lets black king move to c2 (while black rook on c1), but in such case there is Qe2+ and black king has to return or black rook is lost (because after Kc3 there is Qb2+)"},
      {1452, "Dynamic heuristics relaxation is a relaxation during the analysis (removal or using a less strict one) after some event in the position occurs.\n\nThe engine should also by able to perform such dynamic relaxation automatically in specific positions it finds suitable, so this option should be on. It can be off only if, for some reason, in need to increase stability."},
      {1445, "If this checkbox is selected, then the dynamic relaxation will apply only to 'Don't black king out of ext.edge' (and will NOT apply to 'Don't let king out of the edge' version of heuristics)"},
      {1626, "In every position that engine analyzes, first it runs search for a short mate. Leave this field blank for default depth (usually #7, rarely engine selects #6 or #8), which is recommended. Occasionally (in very specific positions) it may turn out that another value of this parameter speeds up solving."},
  };
  return tips;
}

}  // namespace

const std::vector<int>& HeuristicsTooltipControls() {
  static const std::vector<int> controls = [] {
    std::vector<int> list;
    for (const TTip& tip : Tips())
      if (tip.control != kDepthField) list.push_back(tip.control);
    list.push_back(kDepthField);
    return list;
  }();
  return controls;
}

std::string HeuristicsTooltipText(int control) {
  if (control == kKeyDiagonal) control = kKeyLine;  // the two share one text
  for (const TTip& tip : Tips())
    if (tip.control == control && tip.text != nullptr) return tip.text;
  return "";
}

// ---- the prompt ----

THeuristicsPromptState& HeuristicsPromptState() {
  static THeuristicsPromptState state;
  return state;
}

namespace {
std::mutex& RememberedLock() {
  static std::mutex lock;
  return lock;
}
THeuristicsSnapshot& Remembered() {
  static THeuristicsSnapshot snapshot;
  return snapshot;
}
std::atomic<uint64_t>& DialogOpenedAt() {
  static std::atomic<uint64_t> tick{0};
  return tick;
}

// Releases the prompt flag on every way out.
class TPromptFlag {
 public:
  explicit TPromptFlag(const std::function<void()>& waitStep) {
    while (HeuristicsPromptState().open.exchange(true)) {
      if (waitStep) waitStep();
      else platform::SleepMs(100);
    }
  }
  ~TPromptFlag() { HeuristicsPromptState().open.store(false); }
  TPromptFlag(const TPromptFlag&) = delete;
  TPromptFlag& operator=(const TPromptFlag&) = delete;
};
}  // namespace

void ForgetRememberedHeuristicsChoice() {
  std::lock_guard<std::mutex> guard(RememberedLock());
  Remembered() = THeuristicsSnapshot{};
}

bool HasRememberedHeuristicsChoice() {
  std::lock_guard<std::mutex> guard(RememberedLock());
  return Remembered().m_cPriority != 0;
}

THeuristicsPromptHooks& HeuristicsPromptHooks() {
  static THeuristicsPromptHooks hooks;
  return hooks;
}

int RunHeuristicsPrompt(TChessboard* position, const std::function<int()>& showDialog,
                        const std::function<void()>& waitStep) {
  TPromptFlag flag(waitStep);
  {
    std::lock_guard<std::mutex> guard(RememberedLock());
    if (Remembered().m_cPriority != 0) {
      RestoreHeuristicsSnapshot(Remembered(), position);
      return kPromptAccepted;
    }
  }
  TProblem* problem = position->m_pProblem;
  const THeuristicsPromptHooks& hooks = HeuristicsPromptHooks();
  if (hooks.beforeDialog) hooks.beforeDialog(problem);
  const uint64_t start = platform::TickCountMs();
  int result = kPromptCancelled;
  try {
    result = showDialog();
  } catch (...) {
    LogCaughtError("Heuristics dialog");
    result = kPromptCancelled;
  }
  const uint64_t elapsed = platform::TickCountMs() - start;
  if (problem != nullptr) {
    if (uint64_t* wait = problem->m_pWaitTime.load()) *wait += elapsed;
  }
  if (result == kPromptAccepted) {
    std::lock_guard<std::mutex> guard(RememberedLock());
    SaveHeuristicsSnapshot(&Remembered(), position, problem != nullptr && problem->m_bSolvingFromCurrentPosition != 0);
  }
  if (hooks.afterDialog) hooks.afterDialog(problem);
  return result;
}

void NoteHeuristicsDialogOpened(TProblem* problem) {
  DialogOpenedAt().store(platform::TickCountMs());
  if (problem != nullptr) problem->m_bHeuristicsPromptOpen = 1;
}

void NoteHeuristicsDialogAnswered(TProblem* problem) {
  const uint64_t ms = platform::TickCountMs() - DialogOpenedAt().load();
  HeuristicsPromptState().dialogMs.exchange(ms);
  SolvingThreadSettings().HeuristicsPromptTime.exchange(static_cast<uint32_t>(ms));
  if (problem != nullptr) problem->m_bHeuristicsPromptOpen = 0;
}
