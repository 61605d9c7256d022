#include "app/core/register_save.h"

#include <mutex>

#include "app/core/command_ids.h"
#include "app/core/options_validation.h"
#include "app/core/text_conversions.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/language.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "platform/sync.h"
#include "problems/collection.h"
#include "storage/registers/register_files.h"
#include "storage/registers/temporary_register.h"

namespace {

std::string Text(int languageId, const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(languageId, polish, english, ukrainian);
}

std::mutex g_requestLock;
TSaveRegisterRequest g_lastRequest;

int Language() { return LanguageId.load(); }

void Inform(const std::string& text) {
  ShowUserMessage(TPromptKind::Information, SaveRegisterInformationCaption(Language()), text);
}

// A solve of the problem is under way and not paused for every thread.
bool SolveRunsUnpaused(TProblem& problem) {
  if (!IsSolveRunning(problem.m_nId, false)) return false;
  return !(problem.m_nSolveState.load() == SOLVE_PAUSE && problem.m_nSolveStateThreadId.load() == kAllThreads);
}

bool SaveRegister(int commandId, TSaveRegisterHost& host) {
  const TProblemCollection::TProblemPtr problem = CurrentProblem();
  if (!problem || problem->StartPosition() == nullptr) return true;
  if (SolveRunsUnpaused(*problem)) {
    Inform("Analysis pending. Stop it or pause it before trying to save temporary data");
    return true;
  }
  const std::optional<TSaveRegisterRequest> request = host.AskSaveRegisterOptions();
  if (!request) return true;
  SetLastSaveRegisterRequest(*request);

  std::filesystem::path path = SavedTemporaryRegisterPath(problem->StartPosition());
  if (commandId == kCmdSaveTempRegisterAs) {
    const std::string chosen = host.ShowSaveFileDialog("tmpReg");
    if (chosen.empty()) return true;
    path = chosen;
  }
  std::error_code ec;
  if (std::filesystem::exists(path, ec) &&
      AskUser(TPromptKind::Question, Text(Language(), "Pytanie", "Question", "Питання"),
              "The file already exists. Do you want to overwrite it?", TPromptAnswer::Cancel) != TPromptAnswer::Ok)
    return true;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

  // A solve started meanwhile (the dialogs ran the event loop) refuses the save too.
  if (SolveRunsUnpaused(*problem)) {
    Inform("Analysis pending. Stop it or pause it before trying to save temporary data");
    return true;
  }
  TAggregatedTemporaryChessboardRegister* reg = problem->m_pRegister ? problem->m_pRegister : problem->m_tempRegister.get();
  if (reg == nullptr) return true;
  const int plies = problem->m_shPlies.load();
  const TRegisterSaveOutcome outcome =
      SaveTemporaryRegisterFile(reg, path, static_cast<uint64_t>(request->maxFileSizeMB), plies, request->compress);
  if (!outcome.written) {
    Inform(Text(Language(), "Błąd otwierania pliku ", "Error opening file ", "Помилка відкриття файлу ") + path.string() +
           (outcome.error.empty() ? std::string() : "\n" + outcome.error));
    return true;
  }
  Inform(RegisterSavedText(path.string(), outcome.everything, plies, outcome.failingDepth));
  return true;
}

}  // namespace

std::optional<int32_t> ParseSaveRegisterSize(const std::string& text) {
  const int32_t value = LeadingInteger(TrimSpaces(text));
  if (value <= 0) return std::nullopt;
  return value;
}

TSaveRegisterRequest LastSaveRegisterRequest() {
  std::lock_guard<std::mutex> guard(g_requestLock);
  return g_lastRequest;
}

void SetLastSaveRegisterRequest(const TSaveRegisterRequest& request) {
  std::lock_guard<std::mutex> guard(g_requestLock);
  g_lastRequest = request;
}

std::string SaveRegisterCaption(int languageId) {
  return Text(languageId, "Zapis rejestru tymczasowego do pliku", "Save temporary register data to disk",
              "Запис тимчасового реєстру у файл");
}

std::string SaveRegisterSizeLabel(int languageId) {
  return Text(languageId, "Maksymalny rozmiar pliku:", "Excpected max.file size:", "Макс.розмір файлу:");
}

std::string SaveRegisterCompressLabel(int languageId) {
  return Text(languageId, "Kompresja danych", "Compress data", "Стиснення даних");
}

std::string SaveRegisterCancelText(int languageId) { return Text(languageId, "&Anuluj", "&Cancel", "Скасувати"); }

std::string SaveRegisterInvalidValue(int languageId) {
  return Text(languageId, "Niepoprawna wartość", "Invalid value", "Недійсне значення");
}

std::string SaveRegisterInformationCaption(int languageId) {
  return Text(languageId, "Informacja", "Information", "Інформація");
}

std::string RegisterSavedText(const std::string& path, bool everything, int plies, int failingDepth) {
  std::string text = "File created: " + path;
  if (!everything)
    text += "\n\nPositions that fitted in the required size start from #" + std::to_string((plies + 1) / 2) + " to #" +
            std::to_string(failingDepth / 2 + 1) + ".";
  return text;
}

bool RunSaveRegisterCommand(int commandId, TSaveRegisterHost& host) {
  if (commandId != kCmdSaveTempRegister && commandId != kCmdSaveTempRegisterAs) return false;
  try {
    return SaveRegister(commandId, host);
  } catch (...) {
    ShowUserMessage(TPromptKind::Error, Text(Language(), "Wystąpił błąd", "An error has occurred", "Сталася помилка"),
                    Text(Language(), "Operacja nie powiodła się:\n", "Operation failed:\n", "Операція не вдалася:\n") +
                        CaughtErrorText());
  }
  return true;
}
