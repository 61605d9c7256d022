#include "app/core/single_instance.h"

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/core/ui_language.h"
#include "platform/paths.h"
#include "problems/options_file.h"

namespace {

std::atomic<bool> g_secondInstance{false};
std::atomic<uint32_t> g_threadsPerLevel{1};

// The holder's process id, for whoever looks at the file; the lock itself
// is what counts.
void WriteHolderId(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0) return;
  const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
  (void)written;
}

}  // namespace

std::filesystem::path SingleInstanceLockPath() { return platform::DataFolder() / kSingleInstanceLockName; }

TSingleInstanceLock::TSingleInstanceLock(const std::filesystem::path& lockFile) {
  m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (m_fd < 0) return;
  int result;
  do {
    result = ::flock(m_fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    m_state = TState::Taken;
    WriteHolderId(m_fd);
    return;
  }
  m_state = errno == EWOULDBLOCK ? TState::HeldByOther : TState::Unavailable;
  ::close(m_fd);
  m_fd = -1;
}

TSingleInstanceLock::~TSingleInstanceLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing the last descriptor drops the lock; the file stays
}

void SetSecondInstance(bool secondInstance) { g_secondInstance.store(secondInstance); }
bool IsSecondInstance() { return g_secondInstance.load(); }

TSecondInstanceNotice SecondInstanceNotice(const std::string& optionsPath) {
  TSecondInstanceNotice notice;
  const TProfileFile file = TProfileFile::Read(optionsPath);
  const uint8_t warn =
      static_cast<uint8_t>(ProfileInteger(file.Get(kOptionsSection, "WarnAboutSecondInstanceOfProgram"), 2));
  if (warn > 1) {
    const int languageId = static_cast<int32_t>(ProfileInteger(file.Get(kOptionsSection, "LanguageId"), 0));
    notice.m_bShowNote = true;
    notice.m_sCaption = SecondInstanceNoteCaption(languageId);
    notice.m_sText = SecondInstanceNoteText(languageId);
  } else if (warn == 1) {
    notice.m_bStatusWarning = true;
  }
  return notice;
}

std::string SecondInstanceNoteText(int languageId) {
  return SelectLanguageText(
      languageId,
      "Uwaga:\nProgram zostanie otwarty w trybie tylko do odczytu dla plików .lichess.\n\n"
      "Należy też zachować szczególną ostrożność "
      "przy zapisywaniu plików z problemami (.cp) - chociaż instancje programu ostrzegają "
      "i proponują synchronizację/ponowne wczytanie",
      "Note:\nProgram will be opened in read-only mode for .lichess files.\n\n"
      "Also particular care should be taken while saving problem files (.cp) - although program instances "
      "warn and suggest sychronization/reload",
      "Примітка:\n"
      "Програма буде "
      "відкрита в режимі "
      "лише для читання "
      "для файлів .lichess.\n\n"
      "Також слід бути "
      "особливо обережним "
      "під час збереження "
      "файлів задач (.cp) - "
      "хоча екземпляри "
      "програми попереджають "
      "і пропонують "
      "синхронізацію/"
      "перезавантаження");
}

std::string SecondInstanceNoteCaption(int languageId) {
  return SelectLanguageText(languageId, "Informacja", "Information",
                            "Інформація");
}

std::string SecondInstanceStatusWarning(int languageId) {
  return SelectLanguageText(
      languageId, "OSTRZEŻENIE: To nie jest pierwsza uruchomiona instancja programu.\n",
      "WARNING: This is not the first instance of the program running.\n",
      "ПОПЕРЕДЖЕННЯ: "
      "це не перший "
      "запущений екземпляр "
      "програми.\n");
}

std::string StartupStatusText(size_t problemCount, bool statusWarning, int languageId) {
  std::string text = statusWarning ? SecondInstanceStatusWarning(languageId) : std::string();
  text += SelectLanguageText(languageId, "Liczba problemów szachowych w tym pliku: ",
                             "Number of chess problems in this file: ",
                             "Кількість "
                             "шахових задач "
                             "у цьому файлі: ");
  text += std::to_string(problemCount);
  if (problemCount < 10) {
    text += SelectLanguageText(
        languageId,
        "\nPrzykładowe kompozycje znajdziesz w pliku sample_problems.cp (Ctrl+O lub z menu: "
        "Plik->Otwórz plik...)",
        "\nYou can find sample compositions in file sample_problems.cp (Ctrl+O or from menu: File->Open file...)",
        "\nПриклади композицій "
        "є у файлі sample_problems.cp (Ctrl+O "
        "або з меню: "
        "Файл->Відкрити "
        "файл...)");
  } else {
    text += SelectLanguageText(
        languageId,
        "\nMożna przeszukiwać zawartość pliku za pomocą Ctrl+F lub z menu: "
        "Problem -> Znajdź problem",
        "\nYou can search the contents of the file using Ctrl+F or from menu: Problem -> Find problem",
        "\nВи можете шукати "
        "вміст файлу за "
        "допомогою Ctrl+F або "
        "з меню: Задача -> "
        "Знайти задачу");
  }
  return text;
}

uint32_t StartupThreadsPerLevel(uint32_t physicalCores, uint32_t logicalProcessors) {
  if (physicalCores > 7 || (physicalCores > 5 && logicalProcessors > 11)) {
    uint32_t root = static_cast<uint32_t>(std::sqrt(static_cast<double>(physicalCores)));
    while ((root + 1) * (root + 1) <= physicalCores) ++root;  // floor, whatever the rounding of sqrt
    while (root * root > physicalCores) --root;
    return std::max<uint32_t>(4, root);
  }
  return std::max<uint32_t>(1, physicalCores);
}

void SetThreadsPerLevel(uint32_t threads) { g_threadsPerLevel.store(std::max<uint32_t>(1, threads)); }
uint32_t ThreadsPerLevel() { return g_threadsPerLevel.load(); }
