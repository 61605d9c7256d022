// One program per user at a time: the first instance holds a lock file in the
// writable data folder for its whole life; a later instance finds it held,
// runs on as a second instance and is told so by the second-instance note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// The lock file's name in the data folder.
inline constexpr const char* kSingleInstanceLockName = "ProblemySzachoweByOrvidPelcarek.lock";

// platform::DataFolder() / kSingleInstanceLockName.
std::filesystem::path SingleInstanceLockPath();

// An exclusive advisory lock (flock) on a file, held from construction until
// destruction. The system drops the lock when its holder ends, however it
// ends, so a file left behind by a crashed holder is taken again.
class TSingleInstanceLock {
 public:
  enum class TState {
    Taken,        // this object holds the lock
    HeldByOther,  // another open of the file holds it (another instance)
    Unavailable,  // the file cannot be made or opened: nothing can be told
  };

  explicit TSingleInstanceLock(const std::filesystem::path& lockFile);
  ~TSingleInstanceLock();
  TSingleInstanceLock(const TSingleInstanceLock&) = delete;
  TSingleInstanceLock& operator=(const TSingleInstanceLock&) = delete;

  TState State() const { return m_state; }
  // True only when another instance holds the lock.
  bool IsSecondInstance() const { return m_state == TState::HeldByOther; }

 private:
  int m_fd = -1;
  TState m_state = TState::Unavailable;
};

// The process-wide second-instance flag, set once at start-up (the
// tablebase answer files are then only read, never written).
void SetSecondInstance(bool secondInstance);
bool IsSecondInstance();

// What a second instance shows at start-up, from the options file as it is
// on disk (read before the settings are loaded).
struct TSecondInstanceNotice {
  bool m_bShowNote = false;       // the note box before anything else
  bool m_bStatusWarning = false;  // the warning line at the head of the status text
  std::string m_sCaption;         // of the note box
  std::string m_sText;            // of the note box
};
// WarnAboutSecondInstanceOfProgram (default 2) as an unsigned byte: above 1
// the note box, in the language of LanguageId read with default 0 (so a file
// without the key gives the Polish note); 1 the status warning; 0 neither.
TSecondInstanceNotice SecondInstanceNotice(const std::string& optionsPath);

// The note box's text and caption in a language.
std::string SecondInstanceNoteText(int languageId);
std::string SecondInstanceNoteCaption(int languageId);
// "WARNING: This is not the first instance of the program running.\n" in a
// language: the head of the status text when the warning setting is 1.
std::string SecondInstanceStatusWarning(int languageId);

// The status text after the first collection is loaded: the warning line
// when statusWarning, "Number of chess problems in this file: " and the
// count, then with fewer than 10 problems the hint to the sample
// compositions, else the hint to the problem search; in a language.
std::string StartupStatusText(size_t problemCount, bool statusWarning, int languageId);

// Threads of one search level at start-up: the physical core count, but on
// machines with more than 7 physical cores, or more than 5 physical cores
// and more than 11 logical processors, the larger of 4 and the square root
// of the physical core count rounded down. The levels stay as the user set
// them (MultithreadingLevels of options.ini is never overridden).
uint32_t StartupThreadsPerLevel(uint32_t physicalCores, uint32_t logicalProcessors);
// The process-wide value the solving threads start from; set at start-up.
void SetThreadsPerLevel(uint32_t threads);
uint32_t ThreadsPerLevel();
