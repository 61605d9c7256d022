// Faults found in review of the registers and their files: a message raised
// under the register lock, a root change that failed half way, and two
// writers of one file sharing their unfinished copy.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "storage/registers/map_register.h"
#include "storage/registers/safe_file.h"
#include "tests/storage/register_file_fixture.h"

namespace {

namespace fs = std::filesystem;
using register_files_test::LegalBoard;
using register_files_test::ReadAll;
using register_files_test::TempFolderTest;

// Records whether the register's lock was held when a message was shown.
class TLockWatchingPrompt : public IUserPrompt {
 public:
  explicit TLockWatchingPrompt(const CReadWriteSpinLock& lock) : m_Lock(lock) {}
  TPromptAnswer Ask(TPromptKind, const std::string&, const std::string&, TPromptAnswer answer) override {
    ++m_nMessages;
    if (m_Lock.m_nLocked.load() != 0 || m_Lock.m_nReaders.load() != 0) ++m_nUnderLock;
    return answer;
  }
  void RequestRepaint() override {}

  const CReadWriteSpinLock& m_Lock;
  int m_nMessages = 0;
  int m_nUnderLock = 0;
};

class RegisterReviewTest : public TempFolderTest {};

// The message waits for the window thread, which takes the lock to paint the
// board: shown under the lock, it would never be answered.
TEST_F(RegisterReviewTest, SaveFailureIsShownAfterTheLockIsReleased) {
  TChessboardRegister<bool> reg;
  TChessboard root = LegalBoard(4242);
  reg.SetRootPosition(&root, nullptr);
  fs::create_directories("SolvedProblemsDB");
  TLockWatchingPrompt prompt(reg.m_Lock);
  SetUserPrompt(&prompt);
  reg.Insert(5, LegalBoard(1).m_aBoard, true, nullptr, true);  // a save that works
  fs::remove_all("SolvedProblemsDB");
  register_files_test::WriteAll("SolvedProblemsDB", "a file where the folder should be");
  reg.Insert(7, LegalBoard(2).m_aBoard, true, nullptr, true);
  SetUserPrompt(nullptr);
  EXPECT_EQ(prompt.m_nMessages, 1);
  EXPECT_EQ(prompt.m_nUnderLock, 0);
  EXPECT_EQ(reg.m_Lock.m_nLocked.load(), 0);
}

// A board the identifier cannot name leaves the register bound to its old root.
TEST_F(RegisterReviewTest, RootChangeThatFailsKeepsTheOldRoot) {
  TChessboardRegister<bool> reg;
  reg.m_bTemporary = 1;
  TChessboard root = LegalBoard(7);
  reg.SetRootPosition(&root, nullptr);
  reg.Insert(5, LegalBoard(8).m_aBoard, true, nullptr, false);
  TChessboard odd = LegalBoard(9);
  odd.m_aBoard[20] = 0x7F;  // no man this system knows
  EXPECT_THROW(reg.SetRootPosition(&odd, nullptr), SolverError);
  EXPECT_EQ(std::memcmp(reg.m_RootBoard, root.m_aBoard, 64), 0);
  EXPECT_EQ(reg.GetItemCount(), 1u);
  // Asked again, the board is refused again rather than taken as already bound.
  EXPECT_THROW(reg.SetRootPosition(&odd, nullptr), SolverError);
}

// Two problems with one start position save the same file: each writer keeps
// its own unfinished copy, so the file ends whole.
TEST_F(RegisterReviewTest, WritersOfOneFileDoNotShareTheirUnfinishedCopy) {
  const fs::path target = "shared.cspdb";
  const std::string longer(48, 'A'), shorter(16, 'B');
  TSafeFileWriter first(target);
  TSafeFileWriter second(target);
  ASSERT_TRUE(first.IsOpen() && second.IsOpen());
  EXPECT_TRUE(first.Write(longer.data(), longer.size()));
  EXPECT_TRUE(second.Write(shorter.data(), shorter.size()));
  EXPECT_TRUE(first.Commit(false));
  EXPECT_TRUE(second.Commit(false));
  EXPECT_EQ(ReadAll(target), shorter);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 1u);  // no unfinished copy is left behind
}

}  // namespace
