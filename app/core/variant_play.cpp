#include "app/core/variant_play.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/core/command_ids.h"
#include "app/core/move_takeback.h"
#include "app/core/problem_helpers.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/board_moves.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "engine/position/notation_letters.h"
#include "engine/position/perft.h"
#include "engine/position/search_context.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"

namespace {

std::atomic<uint8_t> g_presentationState{kPresentationIdle};
std::atomic<bool> g_stopRequest{false};
std::atomic<int> g_runningPlays{0};
std::atomic<int> g_animatedFromSquare{-1};

std::vector<std::string> g_menuNames;  // entry k: the variant of item 1900 + k
std::vector<std::string> g_menuMoves;  // entry k: the branch move text, empty for a whole variant

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

std::string InformationCaption() { return Pick("Informacja", "Information", "Інформація"); }
std::string QuestionCaption() { return Pick("Pytanie", "Question", "Питання"); }
std::string ErrorCaption() { return Pick("Błąd", "Error", "Помилка"); }

bool AskYesNo(const std::string& text) {
  return AskUser(TPromptKind::Question, QuestionCaption(), text, TPromptAnswer::No) == TPromptAnswer::Yes;
}

void ShowInvalidMove(const TVariantMove& move) {
  ShowUserMessage(TPromptKind::Information, InformationCaption(), InvalidVariantMoveText(move.text));
}

// Counts one play of a variant while it lives.
class TPlayCount {
 public:
  TPlayCount() { ++g_runningPlays; }
  ~TPlayCount() { --g_runningPlays; }
  TPlayCount(const TPlayCount&) = delete;
  TPlayCount& operator=(const TPlayCount&) = delete;
};

// The start position's heuristic words are zero while it lives and restored
// afterwards.
class THeuristicWordsZeroed {
 public:
  explicit THeuristicWordsZeroed(TChessboard* start)
      : m_pStart(start), m_nHeur(start->Heur), m_nParams(start->HeurParams) {
    start->Heur = 0;
    start->HeurParams = 0;
  }
  ~THeuristicWordsZeroed() {
    m_pStart->Heur = m_nHeur;
    m_pStart->HeurParams = m_nParams;
  }
  THeuristicWordsZeroed(const THeuristicWordsZeroed&) = delete;
  THeuristicWordsZeroed& operator=(const THeuristicWordsZeroed&) = delete;

 private:
  TChessboard* m_pStart;
  uint32_t m_nHeur;
  uint32_t m_nParams;
};

uint32_t PackMove(const TChessMove& move) {
  return static_cast<uint32_t>(move.From) | (static_cast<uint32_t>(move.To) << 8) |
         (static_cast<uint32_t>(move.PromotionKind()) << 16);
}

// The position after the move in the next ply record of `position`, or null
// when it cannot be made there.
TChessboard* MakeVariantMove(TChessboard* position, const TChessMove& move) {
  if (position == nullptr || position->m_pSearchContext == nullptr || position->m_shPliesLeft == 0) return nullptr;
  if (!position->RecountFigures(false)) return nullptr;
  if (MakeMoveIfLegal(position, PackMove(move)) == 0) return nullptr;
  return NextPlyRecord(position);
}

// The piece kind a move text names: its leading capital (English or Polish
// letters), a pawn for a text beginning with a file letter, the king for
// castling; 0 when it names none.
FigureCode KindNamedByText(const std::string& text) {
  if (text.empty()) return 0;
  const char first = text[0];
  if (first == '0' || first == 'O') return KING;
  if (first >= 'a' && first <= 'h') return PAWN;
  if (first < 'A' || first > 'Z') return 0;
  try {
    return FigureLetterToPieceCode(first);
  } catch (const SolverError&) {
    return 0;
  }
}

// The moves played from the start position to `position`, first move first.
std::vector<const TChessboard*> PlayedLine(const TChessboard* position) {
  std::vector<const TChessboard*> line;
  for (const TChessboard* p = position; p != nullptr && p->m_pParent != nullptr; p = p->m_pParent) line.push_back(p);
  std::reverse(line.begin(), line.end());
  return line;
}

// The redo list's moves, the next one to redo last (as MatchLineWithVariant reads them).
std::vector<TChessMove> RedoMoves(int32_t problemId) {
  std::vector<TChessMove> moves;
  for (const TRedoEntry& entry : GetRedoList(problemId)) moves.push_back(entry.move);
  return moves;
}

// The name of the variant the played line (with the redo list) follows
// furthest; empty when the problem has no variant.
std::string FollowedVariantName(const TProblem& problem) {
  const TVariant* best = nullptr;
  const std::vector<TChessMove> redo = RedoMoves(problem.m_nId);
  problem.FindBestMatchingVariant(ViewState().shownBoard, &redo, &best);
  return best == nullptr ? std::string() : best->name;
}

// The field's text as the commit reads it: at most 512 characters (UTF-8
// sequences kept whole), without braces when asked, trimmed of blanks.
std::string FieldName(const std::string& text, bool removeBraces) {
  std::string name;
  size_t characters = 0;
  for (size_t i = 0; i < text.size() && characters < 512; ++characters) {
    size_t length = 1;
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    name.append(text, i, length);
    i += length;
  }
  if (removeBraces) name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '{' || c == '}'; }),
                               name.end());
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// The field closes: the window is redrawn and its menus refreshed.
bool CloseField(TVariantHost& host) {
  host.Redraw();
  RefreshView();
  return true;
}

// The short text of the variant's move at `ply` (replayed from the start
// position); the stored text when the replay fails; empty past its end.
std::string ShortMoveTextAt(const TProblem& problem, const TVariant& variant, int ply) {
  if (ply < 0 || static_cast<size_t>(ply) >= variant.moves.size()) return std::string();
  const TChessboard* start = problem.StartPosition();
  if (start == nullptr) return variant.moves[ply].text;
  try {
    const TContextBoard replay = NewReplayBoard(*start, static_cast<size_t>(ply) + 1);
    TChessboard* position = replay.get();
    for (int i = 0; i <= ply && position != nullptr; ++i) position = MakeVariantMove(position, variant.moves[i].move);
    if (position == nullptr) return variant.moves[ply].text;
    char buffer[kMoveTextSize] = {};
    LastMoveToAlgebraic(position, buffer);
    return buffer;
  } catch (...) {
    LogCaughtError("Variant menu move text");
    return variant.moves[ply].text;
  }
}

}  // namespace

// ---- shared state ----

std::atomic<uint8_t>& VariantPresentationState() { return g_presentationState; }
std::atomic<bool>& VariantStopRequest() { return g_stopRequest; }
std::atomic<int>& RunningVariantPlays() { return g_runningPlays; }
std::atomic<int>& AnimatedFromSquare() { return g_animatedFromSquare; }

bool PauseVariantPresentation() {
  if (g_presentationState.load() != kPresentationPlaying || IsCurrentProblemSolving()) return false;
  g_presentationState.store(kPresentationPaused);
  RefreshView();
  return true;
}

bool ResumeVariantPresentation() {
  if (g_presentationState.load() != kPresentationPaused || IsCurrentProblemSolving()) return false;
  g_presentationState.store(kPresentationPlaying);
  RefreshView();
  return true;
}

bool BeginVariantPresentation() {
  uint8_t idle = kPresentationIdle;
  if (!g_presentationState.compare_exchange_strong(idle, kPresentationPlaying)) return false;
  ++ViewState().variantPresentations;
  return true;
}

void EndVariantPresentation() {
  if (g_presentationState.exchange(kPresentationIdle) == kPresentationIdle) return;
  --ViewState().variantPresentations;
  g_animatedFromSquare.store(-1);
  RefreshView();
}

// ---- texts ----

std::string VariantTooLongText(size_t variantMoves) {
  const std::string n = std::to_string((variantMoves + 1) / 2);
  return Pick("Zapisany wariant jest za długi: ", "The stored variant is too long: ",
              "Збережений варіант задовгий: ") +
         n + Pick(" posunięć", " moves", " ходів");
}

std::string InvalidVariantMoveText(const std::string& moveText) {
  return Pick("Posunięcie ", "Move ", "Хід ") + moveText +
         Pick(" w zapisanym wariancie jest nieprawidłowe", " in the stored variant is invalid",
              " у збереженому варіанті недійсний");
}

std::string OverwriteVariantQuestion(const std::string& name) {
  return Pick("Wariant ", "Variant ", "Варіант ") + "\"" + name + "\"" +
         Pick(" już istnieje. Czy chcesz go nadpisać?\n", " already exists. Do you want to overwrite it?\n",
              " вже існує. Бажаєте його перезаписати?\n");
}

std::string DeleteVariantQuestion(const std::string& name) {
  return Pick("Czy na pewno chcesz usunąć wariant ", "Do you really want to delete variant ",
              "Ви дійсно бажаєте видалити варіант ") +
         "\"" + name + "\"?";
}

std::string RenameVariantRefusedText(const std::string& oldName, const std::string& newName) {
  return Pick("Nie można zmienić nazwy wariantu ", "Cannot rename variant ", "Неможливо перейменувати варіант ") +
         "\"" + oldName + "\"" + Pick(" na ", " to ", " на ") + "\"" + newName + "\"" +
         Pick(" (taki wariant już istnieje)", " (such variant already exists)", " (такий варіант вже існує)");
}

// ---- playing ----

bool CheckVariantMove(TChessboard* position, const TVariantMove& entry) {
  const TChessMove& move = entry.move;
  if (position == nullptr || move.From > 63 || move.To > 63 || move.From == move.To) return false;
  const FigureCode man = position->m_aBoard[move.From];
  const bool white = position->IsWhiteToMove();
  if (man == 0 || (white ? !IsWhite(man) : !IsBlack(man))) return false;
  const FigureCode target = position->m_aBoard[move.To];
  if (target != 0 && (white ? IsWhite(target) : IsBlack(target))) return false;
  if (!entry.text.empty() && KindNamedByText(entry.text) != (man & KIND_MASK)) return false;
  // Pins and checks: the move must be among the legal moves of the position.
  TMoveList legal;
  ListLegalMoves(position, &legal);
  for (const TChessMove& m : legal)
    if (m.From == move.From && m.To == move.To && m.PromotionKind() == move.PromotionKind()) return true;
  return false;
}

bool PlayVariant(const TVariant& variant, bool takeBackAfterwards, bool clearStatus) {
  TPlayCount count;
  try {
    const auto problem = CurrentProblem();
    if (problem == nullptr || problem->StartPosition() == nullptr) return false;
    TViewState& view = ViewState();
    if (clearStatus) view.statusText.clear();
    TakeBackAllMoves(true, true);
    TChessboard* start = problem->StartPosition();
    TChessboard* position = start;
    {
      THeuristicWordsZeroed zeroed(start);
      for (const TVariantMove& entry : variant.moves) {
        if (position->m_shPliesLeft == 0) {
          view.statusText = VariantTooLongText(variant.moves.size());
          break;
        }
        if (!CheckVariantMove(position, entry)) {
          ShowInvalidMove(entry);
          return false;
        }
        TChessboard* next = MakeVariantMove(position, entry.move);
        if (next == nullptr) {
          ShowInvalidMove(entry);
          return false;
        }
        position = next;
      }
    }
    if (CurrentProblem() == problem) SetAsCurrentPosition(position, false, false);
    if (takeBackAfterwards) TakeBackAllMoves(false, false);
    RefreshView();
    return true;
  } catch (...) {
    LogCaughtError("Playing a variant");
    return false;
  }
}

std::optional<bool> PlayMainVariant(bool guardOff, bool takeBackAfterwards, bool clearStatus) {
  const auto problem = CurrentProblem();
  if (problem == nullptr || problem->StartPosition() == nullptr) return std::nullopt;
  if (!guardOff) {
    const TChessboard* current =
        problem->m_pCurrentPosition != nullptr ? problem->m_pCurrentPosition : problem->StartPosition();
    if (current != problem->StartPosition() || !GetRedoList(problem->m_nId).empty()) return std::nullopt;
  }
  const TVariant* main = problem->GetMainVariant();
  if (main == nullptr) return std::nullopt;
  const TVariant copy = *main;  // the play may not keep a reference into the problem's map
  return PlayVariant(copy, takeBackAfterwards, clearStatus);
}

void ShowMainVariantIfEnabled() {
  if (ProblemSettings().ShowMainVariant.load()) PlayMainVariant(false, true, false);
}

int VariantAnimationDelayMs(bool regressionTestRunning) { return regressionTestRunning ? 100 : 800; }

TVariantAnimation::TVariantAnimation(int delayMs) : m_nDelayMs(delayMs) { ++g_runningPlays; }

TVariantAnimation::~TVariantAnimation() {
  g_animatedFromSquare.store(-1);
  --g_runningPlays;
}

bool TVariantAnimation::Start(const TVariant& variant, bool clearStatus) {
  if (m_bStarted) return false;
  m_bStarted = true;
  m_pProblem = CurrentProblem();
  if (m_pProblem == nullptr || m_pProblem->StartPosition() == nullptr || !PlayVariant(variant, true, clearStatus)) {
    Finish(false);
    return false;
  }
  m_Variant = variant;
  m_nProblemId = m_pProblem->m_nId;
  m_nIndex = 0;
  m_Phase = TPhase::Highlight;
  if (m_Variant.moves.empty()) Finish(true);
  return !m_bFinished;
}

bool TVariantAnimation::ShouldStop() const {
  if (g_stopRequest.load()) return true;
  const TViewState& view = ViewState();
  return view.currentId != m_nProblemId || view.shownBoard == nullptr || CurrentProblem() != m_pProblem;
}

int TVariantAnimation::Finish(bool success) {
  if (!m_bFinished) {
    m_bFinished = true;
    m_bSucceeded = success;
    g_animatedFromSquare.store(-1);
    if (m_pProblem != nullptr && CurrentProblem() == m_pProblem) RefreshView();
  }
  return -1;
}

int TVariantAnimation::Step() {
  if (m_bFinished || !m_bStarted) return -1;
  try {
    TViewState& view = ViewState();
    switch (m_Phase) {
      case TPhase::Highlight: {
        if (ShouldStop()) return Finish(true);
        TChessboard* shown = view.shownBoard;
        const TVariantMove& entry = m_Variant.moves[m_nIndex];
        if (shown->m_shPliesLeft == 0) {
          view.statusText = VariantTooLongText(m_Variant.moves.size());
          return Finish(true);
        }
        bool fits;
        {
          THeuristicWordsZeroed zeroed(m_pProblem->StartPosition());
          fits = CheckVariantMove(shown, entry);
        }
        if (!fits) {
          ShowInvalidMove(entry);
          return Finish(false);
        }
        g_animatedFromSquare.store(entry.move.From);
        RefreshView();
        m_Phase = TPhase::Move;
        return m_nDelayMs;
      }
      case TPhase::Move: {
        if (ShouldStop()) return Finish(true);
        const TVariantMove& entry = m_Variant.moves[m_nIndex];
        bool played;
        {
          THeuristicWordsZeroed zeroed(m_pProblem->StartPosition());
          played = PlayMoveOnShownBoard(entry.move);
        }
        if (!played) {
          ShowInvalidMove(entry);
          return Finish(false);
        }
        m_Phase = TPhase::After;
        return m_nDelayMs;
      }
      case TPhase::After: {
        if (g_animatedFromSquare.exchange(-1) != -1) RefreshView();
        if (ShouldStop()) return Finish(true);
        if (g_presentationState.load() == kPresentationPaused) return kPausePollMs;
        ++m_nIndex;
        if (m_nIndex >= m_Variant.moves.size()) {
          SetAsCurrentPosition(view.shownBoard, false, false);
          return Finish(true);
        }
        m_Phase = TPhase::Highlight;
        return 0;
      }
    }
  } catch (...) {
    LogCaughtError("Animating a variant");
  }
  return Finish(false);
}

// ---- the played line as a variant ----

void BuildVariantFromPlayedLine(TVariant& variant) {
  variant.moves.clear();
  const auto problem = CurrentProblem();
  if (problem == nullptr) return;
  const TChessboard* current =
      problem->m_pCurrentPosition != nullptr ? problem->m_pCurrentPosition : problem->StartPosition();
  const std::vector<const TChessboard*> line = PlayedLine(current);
  const TVariant* main = problem->GetMainVariant();
  const uint16_t mainShared = problem->MatchMainVariant(current, nullptr);
  const TVariant* best = nullptr;
  const uint16_t bestShared = problem->FindBestMatchingVariant(current, nullptr, &best);
  for (size_t i = 0; i < line.size(); ++i) {
    TVariantMove entry;
    const auto [move, text] = LastMoveToText(line[i]);
    entry.move = move;
    entry.move.Flag = 0;
    entry.text = text;
    if (main != nullptr && mainShared > i) entry.comment = main->moves[i].comment;
    if (entry.comment.empty() && best != nullptr && bestShared > i) entry.comment = best->moves[i].comment;
    variant.moves.push_back(std::move(entry));
  }
}

bool StoreVariantInProblem(const TVariant& variant) {
  const auto problem = CurrentProblem();
  if (problem == nullptr || problem->StartPosition() == nullptr) return false;
  const auto existing = problem->m_mapVariants.find(variant.name);
  if (existing != problem->m_mapVariants.end()) {
    if (VariantsEqual(existing->second, variant)) return false;
    if (!AskYesNo(OverwriteVariantQuestion(variant.name))) return false;
  }
  PushUndoState(problem->StartPosition(), true);
  problem->m_mapVariants[variant.name] = variant;
  return true;
}

void SaveMovesAsMainVariant() {
  TVariant variant;
  variant.name = CurrentMainVariantName();
  BuildVariantFromPlayedLine(variant);
  if (!variant.moves.empty() && StoreVariantInProblem(variant)) RefreshView();
}

// ---- the variant-name field ----

void TVariantHost::Redraw() { RefreshView(); }

std::string FollowedVariantName() {
  const auto problem = CurrentProblem();
  return problem == nullptr ? std::string() : FollowedVariantName(*problem);
}

bool CommitVariantNameField(TVariantFieldMode mode, const std::string& fieldText, const std::string& renamedName,
                            TVariantHost& host) {
  const auto problem = CurrentProblem();
  if (problem == nullptr) return CloseField(host);
  const std::string name = FieldName(fieldText, true);
  switch (mode) {
    case TVariantFieldMode::SaveAs: {
      TVariant variant;
      variant.name = name;
      BuildVariantFromPlayedLine(variant);
      if (!StoreVariantInProblem(variant)) return false;
      return CloseField(host);
    }
    case TVariantFieldMode::Show:
    case TVariantFieldMode::Animate: {
      const auto it = problem->m_mapVariants.find(name);
      if (it == problem->m_mapVariants.end()) return CloseField(host);
      const TVariant variant = it->second;
      CloseField(host);
      if (mode == TVariantFieldMode::Show) {
        PlayVariant(variant, true, true);
      } else {
        g_stopRequest.store(false);
        host.AnimateVariant(variant);
      }
      return true;
    }
    case TVariantFieldMode::Remove: {
      auto it = problem->m_mapVariants.find(name);
      if (it == problem->m_mapVariants.end()) it = problem->m_mapVariants.find(FieldName(fieldText, false));
      if (it == problem->m_mapVariants.end()) {
        ShowUserMessage(TPromptKind::Error, ErrorCaption(), "An error occurred");
      } else if (AskYesNo(DeleteVariantQuestion(it->first))) {
        PushUndoState(problem->StartPosition(), true);
        problem->m_mapVariants.erase(it);
      }
      return CloseField(host);
    }
    case TVariantFieldMode::Rename: {
      if (name != renamedName) {
        const auto old = problem->m_mapVariants.find(renamedName);
        if (problem->m_mapVariants.count(name) != 0) {
          ShowUserMessage(TPromptKind::Information, InformationCaption(), RenameVariantRefusedText(renamedName, name));
        } else if (old != problem->m_mapVariants.end()) {
          PushUndoState(problem->StartPosition(), true);
          TVariant renamed = std::move(old->second);
          problem->m_mapVariants.erase(old);
          renamed.name = name;
          problem->m_mapVariants[name] = std::move(renamed);
        }
      }
      return CloseField(host);
    }
  }
  return CloseField(host);
}

// ---- moves-list menu of variants and branches ----

std::vector<TVariantMenuItem> BuildVariantBranchMenu(const std::vector<std::string>& variantNames, int ply) {
  std::vector<TVariantMenuItem> items;
  g_menuNames.clear();
  g_menuMoves.clear();
  const auto problem = CurrentProblem();
  if (problem == nullptr || ply < 0) return items;
  const std::string number = std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? ". " : "...");
  // Groups by move text: their names and the names joined by ", ".
  std::map<std::string, std::pair<std::vector<std::string>, std::string>> groups;
  for (const std::string& name : variantNames) {
    if (kCmdVariantBranchFirst + static_cast<int>(g_menuNames.size()) > kCmdVariantBranchLast) break;
    const auto it = problem->m_mapVariants.find(name);
    if (it == problem->m_mapVariants.end()) continue;
    const std::string moveText = number + ShortMoveTextAt(*problem, it->second, ply);
    items.push_back({kCmdVariantBranchFirst + static_cast<int>(g_menuNames.size()),
                     "Variant " + name + " (" + moveText + " e.t.c." + ")", false});
    g_menuNames.push_back(name);
    g_menuMoves.emplace_back();
    auto& group = groups[moveText];
    group.first.push_back(name);
    group.second += (group.second.empty() ? "" : ", ") + name;
  }
  const int variantItems = static_cast<int>(items.size());
  if (groups.empty() || kCmdVariantBranchFirst + variantItems + static_cast<int>(groups.size()) >= 2000)
    return items;
  items.push_back({kCmdVariantBranchFirst + static_cast<int>(g_menuNames.size()), std::string(), true});
  g_menuNames.emplace_back();
  g_menuMoves.emplace_back();
  std::vector<std::pair<std::string, std::string>> order;  // (joined names, move text)
  for (const auto& [moveText, group] : groups) order.emplace_back(group.second, moveText);
  std::sort(order.begin(), order.end());
  for (const auto& [joined, moveText] : order) {
    for (const std::string& name : groups[moveText].first) {
      const int command = kCmdVariantBranchFirst + static_cast<int>(g_menuNames.size());
      if (command > kCmdVariantBranchLast) return items;
      items.push_back({command, moveText + " (" + name + ")", false});
      g_menuNames.push_back(name);
      g_menuMoves.push_back(moveText);
    }
  }
  return items;
}

std::string VariantMenuName(int k) {
  return k >= 0 && static_cast<size_t>(k) < g_menuNames.size() ? g_menuNames[k] : std::string();
}

std::string VariantMenuMove(int k) {
  return k >= 0 && static_cast<size_t>(k) < g_menuMoves.size() ? g_menuMoves[k] : std::string();
}

void RunVariantBranchCommand(int command) {
  const int k = command - kCmdVariantBranchFirst;
  const std::string name = VariantMenuName(k);
  if (name.empty()) return;
  const auto problem = CurrentProblem();
  if (problem == nullptr) return;
  const auto it = problem->m_mapVariants.find(name);
  if (it == problem->m_mapVariants.end()) return;
  const TVariant variant = it->second;
  const std::string branch = VariantMenuMove(k);
  TViewState& view = ViewState();
  if (branch.empty()) {
    PlayVariant(variant, false, true);
    view.statusText = name;
    RefreshView();
    return;
  }
  int n = 0;
  for (size_t i = 0; i < branch.size() && branch[i] >= '0' && branch[i] <= '9'; ++i) n = n * 10 + (branch[i] - '0');
  const int black = branch.find("...") != std::string::npos ? 1 : 0;
  const int s = view.shownBoard != nullptr ? view.shownBoard->m_shLinePlies : 0;
  PlayVariant(variant, false, true);
  const int16_t target = static_cast<int16_t>(-2 * n - black + 2 + s - 1);
  while (view.shownBoard != nullptr && static_cast<int16_t>(view.shownBoard->m_shPliesLeft) < target) {
    const TChessboard* before = view.shownBoard;
    TakeBackMove(false, false);
    if (view.shownBoard == before) break;
  }
  view.statusText = name;
  RefreshView();
}

// ---- commands ----

bool RunVariantCommand(int command, TVariantHost& host) {
  const bool branchItem = command >= kCmdVariantBranchFirst && command <= kCmdVariantBranchLast;
  if (!branchItem && (command < kCmdSaveMainVariant || command > kCmdRemoveVariant || command == 272 ||
                      command == 273))
    return false;
  try {
    if (branchItem) {
      RunVariantBranchCommand(command);
      return true;
    }
    switch (command) {
      case kCmdSaveMainVariant: SaveMovesAsMainVariant(); break;
      case kCmdSaveVariantAs: host.ShowVariantNameField(TVariantFieldMode::SaveAs); break;
      case kCmdShowMainVariant:
        PlayMainVariant(true, true, true);
        break;
      case kCmdAnimateMainVariant:
        g_stopRequest.store(false);
        host.AnimateMainVariant();
        break;
      case kCmdShowVariant: host.ShowVariantNameField(TVariantFieldMode::Show); break;
      case kCmdAnimateVariant: host.ShowVariantNameField(TVariantFieldMode::Animate); break;
      case kCmdStopVariantAnimation: g_stopRequest.store(true); break;
      case kCmdRenameVariant: host.ShowVariantNameField(TVariantFieldMode::Rename); break;
      case kCmdRemoveVariant: host.ShowVariantNameField(TVariantFieldMode::Remove); break;
      default: break;
    }
  } catch (...) {
    ShowUserMessage(TPromptKind::Error, Pick("Wystąpił błąd", "An error has occurred", "Сталася помилка"),
                    Pick("Operacja nie powiodła się:\n", "Operation failed:\n", "Операція не вдалася:\n") +
                        CaughtErrorText());
  }
  return true;
}
