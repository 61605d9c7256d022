#include "app/core/file_commands.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "app/core/clipboard_texts.h"
#include "app/core/command_ids.h"
#include "app/core/problem_helpers.h"
#include "app/core/start_folder.h"
#include "app/core/ui_language.h"
#include "app/core/undo_redo.h"
#include "app/core/view_state.h"
#include "engine/position/language.h"
#include "engine/search/solve_preparation.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "platform/text.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "problems/cp_writer.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "problems/used_tags.h"

namespace fs = std::filesystem;

// The find results of app/core/problem_search.h (its header also names an
// InformationCaption of its own).
void ResetFindResults();

namespace {

const char* Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

std::string QuestionCaption() { return Pick("Pytanie", "Question", "Питання"); }
std::string InformationCaption() { return Pick("Informacja", "Information", "Інформація"); }
std::string ErrorCaption() { return Pick("Błąd", "Error", "Помилка"); }
std::string ErrorOccurredCaption() { return Pick("Wystąpił błąd", "An error occurred", "Сталася помилка"); }

bool AskYes(const std::string& text) {
  return AskUser(TPromptKind::Question, QuestionCaption(), text, TPromptAnswer::No) == TPromptAnswer::Yes;
}

void ShowError(const std::string& caption, const std::string& text) {
  ShowUserMessage(TPromptKind::Warning, caption, text);
}

// The status line after a file was opened: the count and a hint.
std::string OpenedFileStatusText(size_t count) {
  std::string text = Pick("Otwarty plik zawiera ", "The opened file contains ", "Відкритий файл містить ") +
                     std::to_string(count) +
                     Pick(" zadań szachowych", " chess problem(s)", " шахових задач(і)");
  if (count < 10) {
    text += Pick("\nPrzykładowe kompozycje znajdziesz w pliku sample_problems.cp (Ctrl+O lub z menu: Plik->Otwórz plik...)",
                 "\nYou can find sample compositions in file sample_problems.cp (Ctrl+O or from menu: File->Open file...)",
                 "\nПриклади композицій є у файлі sample_problems.cp (Ctrl+O або з меню: Файл->Відкрити файл...)");
  } else {
    text += Pick("\nZawartość pliku możesz przeszukać przez Ctrl+F lub z menu: Zadanie -> Znajdź zadanie",
                 "\nYou can search the contents of the file using Ctrl+F or from menu: Problem -> Find problem",
                 "\nШукати у файлі можна через Ctrl+F або з меню: Задача -> Знайти задачу");
  }
  return text;
}

std::string OpeningFileText() { return Pick("Otwieranie pliku...", "Opening file...", "Відкриття файлу..."); }

std::string SaveChangesAfterReportText() {
  return Pick("\n\nCzy chcesz zapisać zmiany? (wybierz 'Nie', aby je odrzucić)",
              "\n\nDo you want to save changes? (select 'No' to reject them)",
              "\n\nБажаєте зберегти зміни? (виберіть 'Ні', щоб їх відхилити)");
}

int MovesOf(const TProblem& problem) { return (problem.m_shPlies.load() + 1) / 2; }

// The first problem of the collection, in id order, whose start position
// has the same 64 board bytes as `problem`'s.
TProblemCollection::TProblemPtr FindSamePosition(const TProblemCollection::TProblemMap& problems,
                                                 const TProblem& problem) {
  const TChessboard* board = problem.StartPosition();
  if (board == nullptr) return nullptr;
  for (const auto& [id, candidate] : problems) {
    const TChessboard* other = candidate ? candidate->StartPosition() : nullptr;
    if (other != nullptr && std::memcmp(other->m_aBoard, board->m_aBoard, sizeof(board->m_aBoard)) == 0) {
      return candidate;
    }
  }
  return nullptr;
}

// Asks before stopping the running work; false: the user said No.
bool StopRunningWork(TFileCommandHost& host, bool withRegressionTest) {
  const bool solving = IsAnySolveRunning();
  const bool regression = withRegressionTest && (host.IsRegressionTestRequested() || host.IsRegressionTestRunning());
  if (!solving && !regression) return true;
  if (!AskYes(StopThreadsQuestionText())) return false;
  if (withRegressionTest) host.ClearRegressionTestRequest();
  const bool stopping = host.StopAllSolving();
  if (withRegressionTest) {
    if (!stopping && IsAnySolveRunning()) return false;
    while (IsAnySolveRunning() || host.IsRegressionTestRunning()) {
      host.ProcessEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return true;
}

void ClearViewingHistory() {
  TViewState& view = ViewState();
  view.history.clear();
  view.historyIndex = -1;
}

// The current problem's position on the board, ready to be played or solved.
void ShowCurrentProblemPosition(TFileCommandHost& host) {
  const auto problem = CurrentProblem();
  if (problem == nullptr) return;
  try {
    TChessboard* start = problem->StartPosition();
    TChessboard* line = problem->m_pCurrentPosition;
    if (line != nullptr && line != start) {
      SetAsCurrentPosition(line, false, false);
    } else {
      SetAsCurrentPosition(start, false, false);
    }
    TChessboard* shown = ViewState().shownBoard;
    if (problem->m_nKind == PROBLEM_PLAYED_LINE) {
      if (shown != nullptr) shown->RecountFiguresAndValidate(false);
    } else if (shown == start) {
      PrepareStartPosition(start, problem->m_shPlies.load());
    }
    if (ProblemSettings().ShowMainVariant.load()) host.PlayMainVariant();
  } catch (...) {
    LogCaughtError("Showing the opened problem");
  }
}

// Makes the lowest id current with a fresh saved state.
void EnterFirstProblem(TFileCommandHost& host) {
  TViewState& view = ViewState();
  const auto problems = OpenCollection().Problems();
  view.positionSettingMode = false;
  if (problems.empty()) {
    view.currentId = -1;
    view.shownBoard = nullptr;
    return;
  }
  view.currentId = problems.begin()->first;
  AddToViewingHistory(view.currentId);
  SnapshotCurrentProblem(false);
  ShowCurrentProblemPosition(host);
}

// The problem an empty collection gets: id 1, kings on e1 and e8.
void InsertTwoKingProblem() {
  auto problem = std::make_unique<TProblem>();
  problem->m_nId = 1;
  TChessboard* start = problem->StartPosition();
  start->m_aBoard[MakeSquare(4, 0)] = WHITE_KING;
  start->m_aBoard[MakeSquare(4, 7)] = BLACK_KING;
  start->m_shPliesLeft = start->m_shLinePlies = problem->m_shPlies.load();
  start->RecountFigures(true);
  platform::CriticalSectionGuard guard(CollectionLock());
  OpenCollection().Insert(std::move(problem));
}

// Drops every problem of the open collection; the file's marks (a load that
// stopped part-way) stay, so the collection is never saved over that file.
void DropAllProblems() {
  TProblemCollection& collection = OpenCollection();
  std::vector<TProblemCollection::TProblemPtr> released;
  platform::CriticalSectionGuard guard(CollectionLock());
  for (const auto& [id, problem] : collection.Problems()) released.push_back(collection.Release(id));
}

// Loads a ".cp" file into a separate collection; false (the error shown)
// when the reader fails.
bool LoadSeparateCollection(const std::string& path, TProblemCollection& into) {
  try {
    LoadProblemFile(path, into, false);
    return true;
  } catch (...) {
    ShowError(ErrorOccurredCaption(), CaughtErrorText());
    return false;
  }
}

// The steps append and remove share: the chosen file, loaded apart.
bool PrepareMerge(TFileCommandHost& host, TProblemCollection& loaded) {
  if (!StopRunningWork(host, false)) return false;
  if (PromptSaveProblemChanges(host, false) != 0) return false;
  const std::string path = host.ShowOpenFileDialog("cp");
  if (path.empty()) return false;
  ClearAllRedoLists();
  ClearViewingHistory();
  return LoadSeparateCollection(path, loaded);
}

// The remembered problem is current again (none when it is gone).
void RestoreCurrent(int32_t id) {
  TViewState& view = ViewState();
  if (OpenCollection().Contains(id)) {
    view.currentId = id;
    AddToViewingHistory(id);
  } else {
    view.currentId = -1;
    view.shownBoard = nullptr;
  }
}

std::string OperationFailedText(const std::string& message) {
  return std::string(Pick("Operacja nie powiodła się:\n", "Operation failed:\n", "Операція не вдалася:\n")) + message;
}

// ---- the watch ----
bool g_watching = false;
std::string g_watchedFolder;
std::string g_watchedFileName;
bool g_inWatchPrompt = false;

}  // namespace

// ---- host defaults ----

std::string TFileCommandHost::ShowOpenFileDialog(const std::string&) { return {}; }
std::string TFileCommandHost::ShowSaveFileDialog(const std::string&) { return {}; }
void TFileCommandHost::SetStatusText(const std::string& text) { ViewState().statusText = text; }
void TFileCommandHost::Redraw() { RefreshView(); }

// ---- texts ----

std::string StopThreadsQuestionText() {
  return Pick("Wszystkie trwające wątki szukania mata zostaną zatrzymane.\nCzy chcesz kontynuować?",
              "All pending threads of mate search will be stopped.\nDo you want to continue?",
              "Усі активні потоки пошуку мату буде зупинено.\nБажаєте продовжити?");
}

std::string SaveChangesQuestionText() {
  return Pick("W bieżącym zadaniu są zmiany.\nCzy chcesz je zapisać?",
              "There are changes in the current problem.\nDo you want to save them?",
              "У поточній задачі є зміни.\nБажаєте їх зберегти?");
}

std::string OutsideChangeWarningText() {
  return Pick(
      "Otwarty plik został zmieniony przez inny program.\n\nZdecydowanie zalecane jest ponowne otwarcie go (zamknij i "
      "otwórz go ponownie)\n\nWszystkie niezapisane zmiany zostaną utracone.\nJeśli chcesz je zachować, zapisz je do "
      "innego pliku (Plik... Zapisz jako).",
      "The opened file has been changed by an external application.\n\nIt is strongly recommended to reopen it (close "
      "and open it again)\n\nAny unsaved changes will be lost.\nIf you want to save them, it is recommended to save to "
      "another file (File... Save As).",
      "Відкритий файл було змінено іншою програмою.\n\nНаполегливо рекомендується відкрити його знову (закрити й "
      "відкрити ще раз)\n\nУсі незбережені зміни буде втрачено.\nЯкщо хочете їх зберегти, збережіть до іншого файлу "
      "(Файл... Зберегти як).");
}

std::string OutsideChangeQuestionText() {
  return Pick(
      "Otwarty plik został zmieniony przez inny program.\n\nZdecydowanie zalecane jest ponowne otwarcie go (zamknij i "
      "otwórz go ponownie)\n\nCzy chcesz ponownie wczytać plik?",
      "The opened file has been changed by an external application.\n\nIt is strongly recommended to reopen it (close "
      "and open it again)\n\nDo you want to reload the file?",
      "Відкритий файл було змінено іншою програмою.\n\nНаполегливо рекомендується відкрити його знову (закрити й "
      "відкрити ще раз)\n\nБажаєте перезавантажити файл?");
}


// ---- the save prompt and the saves ----

int8_t PromptSaveProblemChanges(TFileCommandHost& host, bool searchGoesOn) {
  if (!IsCurrentProblemChanged()) return 0;
  bool save = false;
  if (host.IsProblemListOpen()) {
    save = true;
  } else if (!host.IsRegressionTestRequested()) {
    // With the search going on the change cannot be thrown away: the
    // question is Yes (save) or No (cancel).
    const TPromptAnswer answer = AskUser(TPromptKind::Question, QuestionCaption(), SaveChangesQuestionText(),
                                         searchGoesOn ? TPromptAnswer::No : TPromptAnswer::Cancel);
    if (answer == TPromptAnswer::Cancel || (searchGoesOn && answer == TPromptAnswer::No)) return 1;
    if (answer == TPromptAnswer::Yes || answer == TPromptAnswer::Ok) {
      save = true;
    } else if (answer != TPromptAnswer::No) {
      return 0;
    }
  }
  if (save) {
    if (SaveChanges(host)) return 0;
    ShowError(ErrorCaption(), Pick("Błąd zapisu do pliku", "Error saving to file", "Помилка збереження до файлу"));
    return 1;
  }
  const auto problem = CurrentProblem();
  if (problem != nullptr) ClearRedoList(problem->m_nId);
  const bool dropped = RevertProblemToSnapshot();
  host.Redraw();
  return dropped ? -1 : 0;
}

namespace {

// The duplicate question is asked once per save, also when the save goes
// through the save dialog first.
bool g_duplicateAsked = false;

}  // namespace

bool SaveChanges(TFileCommandHost& host) {
  TProblemCollection& collection = OpenCollection();
  const std::string path = collection.m_sFilePath;
  try {
    const auto problem = CurrentProblem();
    if (problem != nullptr && !g_duplicateAsked) {
      TProblemCollection::TProblemMap others = collection.Problems();
      others.erase(problem->m_nId);
      if (const auto same = FindSamePosition(others, *problem)) {
        const std::string line = std::to_string(same->m_nId) + ". #" + std::to_string(MovesOf(*same)) + " " +
                                 same->m_sDescription;
        const std::string text =
            Pick("Ta sama pozycja istnieje już w tym pliku jako zadanie:\n",
                 "The same position already exists in this file as the following problem:\n",
                 "Така сама позиція вже є у цьому файлі як задача:\n") +
            line + Pick("\n\nCzy mimo to chcesz zapisać zmiany?", "\n\nDo you want to save changes anyway?",
                        "\n\nВсе одно зберегти зміни?");
        if (!AskYes(text)) return true;
      }
    }
    if (path.empty()) {
      g_duplicateAsked = true;
      bool saved = false;
      try {
        saved = SaveProblemFileAs(host);
      } catch (...) {
        g_duplicateAsked = false;
        throw;
      }
      g_duplicateAsked = false;
      return saved;
    }
    try {
      SaveProblemFile(path, collection);
    } catch (...) {
      StartCollectionWatch();
      throw;
    }
    StartCollectionWatch();
    SnapshotCurrentProblem(false);
    host.CloseInPlaceEditors();
    host.Redraw();
    return true;
  } catch (...) {
    LogCaughtError("Saving the collection");
    ShowError(ErrorCaption(), Pick("Błąd zapisywania pliku", "Error writing to file", "Помилка запису до файлу"));
    return false;
  }
}

bool SaveProblemFileAs(TFileCommandHost& host) {
  const std::string path = host.ShowSaveFileDialog("cp");
  if (path.empty()) return false;
  SetOpenCollectionPath(path);
  if (!SaveChanges(host)) return false;
  host.SetCaptionPath(path);
  host.Redraw();
  return true;
}

// ---- open ----

void OpenProblemFile(TFileCommandHost& host, const std::optional<std::string>& givenPath, bool newFile) {
  if (!StopRunningWork(host, true)) return;
  if (PromptSaveProblemChanges(host, false) != 0) return;
  std::string path;
  if (givenPath) {
    path = *givenPath;
  } else if (newFile) {
    path = host.ShowSaveFileDialog("cp");
  } else {
    path = host.ShowOpenFileDialog("cp");
  }
  if (path.empty()) return;

  TViewState& view = ViewState();
  ClearAllRedoLists();
  ClearViewingHistory();
  ClearProblemEditStacks();
  if (newFile) {
    const TAskYesNo ask = [](const std::wstring& text, const std::wstring& caption) {
      return AskUser(TPromptKind::Question, platform::WideToUtf8(caption), platform::WideToUtf8(text),
                     TPromptAnswer::No) == TPromptAnswer::Yes;
    };
    try {
      CreateNewProblemFile(path, ask, 1);
    } catch (...) {
      LogCaughtError("Writing the new file");
    }
  }
  host.SetCaptionPath({});
  host.SetStatusText(OpeningFileText());
  host.Redraw();
  host.ProcessEvents();

  view.currentId = -1;
  view.shownBoard = nullptr;
  ResetFindResults();
  view.knownTags.clear();
  StopCollectionWatch();
  {
    platform::CriticalSectionGuard guard(CollectionLock());
    OpenCollection().Clear();
  }
  bool loaded = false;
  try {
    LoadProblemFile(path, OpenCollection(), false);
    SetOpenCollectionPath(path);
    loaded = true;
  } catch (...) {
    const std::string message = CaughtErrorText();
    DropAllProblems();
    ShowError(ErrorOccurredCaption(), message);
    host.SetStatusText(Pick("Błąd otwierania pliku", "Error opening file", "Помилка відкриття файлу"));
  }
  if (loaded) {
    RebuildKnownTags(OpenCollection(), view.knownTags);
    EnterFirstProblem(host);
    host.SetCaptionPath(path);
    host.SetStatusText(OpenedFileStatusText(OpenCollection().Size()));
  }
  if (OpenCollection().Empty()) {
    InsertTwoKingProblem();
    SetOpenCollectionPath({});
    view.currentId = 1;
    AddToViewingHistory(1);
    SetAsCurrentPosition(OpenCollection().Find(1)->StartPosition(), false, false);
    SnapshotCurrentProblem(false);
    view.positionSettingMode = true;
  }
  host.Redraw();
}

// ---- append and remove ----

void AppendProblemsFromFile(TFileCommandHost& host) {
  const int32_t remembered = ViewState().currentId;
  TProblemCollection loaded;
  if (!PrepareMerge(host, loaded)) return;
  TProblemCollection& open = OpenCollection();
  std::vector<int32_t> appended;
  std::map<int32_t, std::pair<int, int>> differences;  // found id -> (its moves, loaded moves)
  for (const auto& [loadedId, problem] : loaded.Problems()) {
    platform::CriticalSectionGuard guard(CollectionLock());
    const auto same = FindSamePosition(open.Problems(), *problem);
    if (same == nullptr) {
      const int32_t id = std::max<int32_t>(GetHighestProblemId() + 1, 1);
      auto moved = loaded.Release(loadedId);
      moved->m_nId = id;
      open.InsertShared(std::move(moved));
      appended.push_back(id);
    } else if (MovesOf(*same) != MovesOf(*problem)) {
      differences.emplace(same->m_nId, std::make_pair(MovesOf(*same), MovesOf(*problem)));
    }
  }
  std::string report = Pick("Dopisane zadania: ", "Appended problems: ", "Додані задачі: ") +
                       std::to_string(appended.size());
  if (!differences.empty()) {
    report += Pick("\nPonadto niektóre zadania różnią się tylko warunkiem (#n): \n",
                   "\nMoreover some problems differ only by stipulation (#n): \n",
                   "\nКрім того, деякі задачі відрізняються лише умовою (#n): \n");
    bool first = true;
    for (const auto& [id, moves] : differences) {
      if (!first) report += ", ";
      first = false;
      report += std::to_string(id) + " #" + std::to_string(moves.first) + " vs. #" + std::to_string(moves.second);
    }
  }
  if (appended.empty()) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(), report);
  } else {
    report += SaveChangesAfterReportText();
    if (AskYes(report)) {
      SaveChanges(host);
    } else {
      platform::CriticalSectionGuard guard(CollectionLock());
      for (int32_t id : appended) open.Remove(id);
    }
  }
  RestoreCurrent(remembered);
  host.Redraw();
}

void RemoveProblemsFoundInFile(TFileCommandHost& host) {
  const int32_t remembered = ViewState().currentId;
  TProblemCollection loaded;
  if (!PrepareMerge(host, loaded)) return;
  TProblemCollection& open = OpenCollection();
  std::vector<TProblemCollection::TProblemPtr> removed;
  bool currentKept = false;
  for (const auto& [loadedId, problem] : loaded.Problems()) {
    platform::CriticalSectionGuard guard(CollectionLock());
    const auto same = FindSamePosition(open.Problems(), *problem);
    if (same == nullptr) continue;
    if (same->m_nId == remembered) {
      currentKept = true;
    } else {
      removed.push_back(open.Release(same->m_nId));
    }
  }
  std::string report = Pick("Usunięte zadania: ", "Removed problems: ", "Видалені задачі: ") +
                       std::to_string(removed.size());
  if (currentKept) {
    report += Pick("\nUwaga: bieżącego zadania nie można usunąć.", "\nWarning: the current problem cannot be removed.",
                   "\nУвага: поточну задачу не можна видалити.");
  }
  if (removed.empty()) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(), report);
  } else {
    report += SaveChangesAfterReportText();
    if (AskYes(report)) {
      SaveChanges(host);
    } else {
      platform::CriticalSectionGuard guard(CollectionLock());
      for (auto& problem : removed) open.InsertShared(std::move(problem));
    }
  }
  RestoreCurrent(remembered);
  host.Redraw();
}

void AppendTagSetFromFile(TFileCommandHost& host) {
  const std::string path = host.ShowOpenFileDialog("cp");
  if (path.empty()) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(),
                    Pick("Błąd odczytu pliku.", "Error reading file.", "Помилка читання файлу."));
    return;
  }
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::vector<std::string> lines = platform::SplitLines(bytes);
  bool utf8 = false;
  if (!lines.empty()) {
    const size_t start = lines[0].find_first_not_of(" \t");
    utf8 = start != std::string::npos && lines[0].compare(start, 5, "UTF-8") == 0;
  }
  TViewState& view = ViewState();
  bool inBlock = false;
  for (const std::string& line : lines) {
    if (inBlock) {
      if (line.rfind("//#", 0) == 0) {
        const std::string tag = platform::DecodeTextFile(line.substr(3), utf8);
        view.knownTags.insert(tag);
        UsedTags().Add(tag);
        continue;
      }
      inBlock = false;
      continue;  // the line that ends a block is not examined further
    }
    if (line == "//#TAGS") inBlock = true;
  }
  host.Redraw();
}

// ---- dispatch ----

bool RunFileCommand(int commandId, TFileCommandHost& host) {
  const int action = CommandAction(commandId);
  switch (action) {
    case kCmdNewFile:
    case kCmdOpenDefaultFile:
    case kCmdOpenSampleFile:
    case kCmdOpenFile:
    case kCmdSaveChanges:
    case kCmdSaveAs:
    case kCmdAppendProblems:
    case kCmdRemoveProblemsInFile:
    case kCmdAppendTagsFromFile:
    case kCmdNoAction127:
      break;
    default:
      return false;
  }
  try {
    switch (action) {
      case kCmdNewFile: OpenProblemFile(host, std::nullopt, true); break;
      case kCmdOpenDefaultFile: OpenProblemFile(host, GetDefaultProblemFilePath(), false); break;
      case kCmdOpenSampleFile: OpenProblemFile(host, GetSampleProblemFilePath(), false); break;
      case kCmdOpenFile: OpenProblemFile(host, std::nullopt, false); break;
      case kCmdSaveChanges: SaveChanges(host); break;
      case kCmdSaveAs: SaveProblemFileAs(host); break;
      case kCmdAppendProblems: AppendProblemsFromFile(host); break;
      case kCmdRemoveProblemsInFile: RemoveProblemsFoundInFile(host); break;
      case kCmdAppendTagsFromFile: AppendTagSetFromFile(host); break;
      default: break;
    }
  } catch (...) {
    ShowError(Pick("Wystąpił błąd", "An error has occurred", "Сталася помилка"), OperationFailedText(CaughtErrorText()));
  }
  RefreshView();
  return true;
}

// ---- the watch ----

int64_t GetFileLastWriteTime(const std::string& path) {
  if (path.empty()) return 0;
  std::ifstream probe(path, std::ios::binary);
  if (!probe) return 0;
  std::error_code error;
  const auto time = fs::last_write_time(fs::path(path), error);
  return error ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
}

void SplitCollectionPath(const std::string& path, std::string& folder, std::string& fileName) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) {
    folder = ".";
    fileName = path;
  } else {
    folder = path.substr(0, slash);
    fileName = path.substr(slash + 1);
  }
}

void StartCollectionWatch() {
  TProblemCollection& collection = OpenCollection();
  collection.m_tLastWrite = GetFileLastWriteTime(collection.m_sFilePath);
  SplitCollectionPath(collection.m_sFilePath, g_watchedFolder, g_watchedFileName);
  collection.m_sFolder = g_watchedFolder;
  collection.m_hChangeNotification = 1;
  g_watching = true;
}

void StopCollectionWatch() {
  OpenCollection().m_hChangeNotification = -1;
  g_watching = false;
}

void SetOpenCollectionPath(const std::string& path) {
  StopCollectionWatch();
  OpenCollection().m_sFilePath = path;
  StartCollectionWatch();
}

bool IsCollectionWatched() { return g_watching && OpenCollection().m_hChangeNotification != -1; }
std::string WatchedFolder() { return IsCollectionWatched() ? g_watchedFolder : std::string(); }
std::string WatchedFileName() { return IsCollectionWatched() ? g_watchedFileName : std::string(); }

bool CheckCollectionFileChanged() {
  if (!IsCollectionWatched()) return false;
  TProblemCollection& collection = OpenCollection();
  if (collection.m_sFilePath.empty()) return false;
  const int64_t time = GetFileLastWriteTime(collection.m_sFilePath);
  if (time == collection.m_tLastWrite) return false;
  collection.m_tLastWrite = time;
  return true;
}

bool MayCheckCollection(TFileCommandHost& host) {
  return !IsAnySolveRunning() && !host.IsAnimatingMove() && ViewState().variantPresentations.load() == 0 &&
         !host.IsRegressionTestRequested() && !host.IsRegressionTestRunning();
}

bool OnCollectionFolderChanged(TFileCommandHost& host) {
  if (g_inWatchPrompt || !MayCheckCollection(host)) return false;
  if (!CheckCollectionFileChanged()) return false;
  g_inWatchPrompt = true;
  try {
    if (IsCurrentProblemChanged()) {
      ShowUserMessage(TPromptKind::Warning, InformationCaption(), OutsideChangeWarningText());
    } else if (AskYes(OutsideChangeQuestionText())) {
      ReloadProblemFile(host);
    }
  } catch (...) {
    ShowError(Pick("Wystąpił błąd", "An error has occurred", "Сталася помилка"), OperationFailedText(CaughtErrorText()));
  }
  g_inWatchPrompt = false;
  RefreshView();
  return true;
}

void ReloadProblemFile(TFileCommandHost& host) {
  TViewState& view = ViewState();
  host.SetStatusText(OpeningFileText());
  host.Redraw();
  const std::string path = OpenCollection().m_sFilePath;
  ClearViewingHistory();
  ClearAllRedoLists();
  ResetFindResults();
  StopCollectionWatch();
  TProblemCollection fresh;
  try {
    LoadProblemFile(path, fresh, false);
    if (fresh.Empty()) throw SolverError(Pick("Plik nie może być pusty.", "File cannot be empty.", "Файл не може бути порожнім."));
  } catch (...) {
    // The problems from before stay; the current one counts as changed.
    const std::string message = CaughtErrorText();
    StartCollectionWatch();
    view.saved.description += " ";
    if (view.currentId >= 0) AddToViewingHistory(view.currentId);
    ShowError(ErrorOccurredCaption(), message);
    host.SetStatusText({});
    host.Redraw();
    return;
  }
  {
    platform::CriticalSectionGuard guard(CollectionLock());
    fresh.m_sFilePath = path;
    std::swap(OpenCollection(), fresh);  // the old problems go with `fresh`
  }
  ClearProblemEditStacks();
  StartCollectionWatch();
  RebuildKnownTags(OpenCollection(), view.knownTags);
  view.currentId = -1;
  view.shownBoard = nullptr;
  EnterFirstProblem(host);
  host.SetStatusText(OpenedFileStatusText(OpenCollection().Size()));
  host.Redraw();
}
