// The window thread moves the map register to new roots (naming its files
// anew and loading them) while a solving thread inserts and saves results and
// asks about the root result. Meant for ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/solver_error.h"
#include "storage/registers/map_register.h"
#include "tests/storage/register_file_fixture.h"

namespace {

using register_files_test::LegalBoard;
using TClock = std::chrono::steady_clock;

class MapRegisterRaceTest : public register_files_test::TempFolderTest {};

TEST_F(MapRegisterRaceTest, RootChangesWhileASolvingThreadSaves) {
  TChessboardRegister<bool> reg;
  std::filesystem::create_directories("SolvedProblemsDB");
  const TClock::time_point end = TClock::now() + std::chrono::milliseconds(600);
  std::thread window([&] {
    for (uint32_t i = 0; TClock::now() < end; ++i) {
      TChessboard root = LegalBoard(9000 + (i & 1));
      reg.SetRootPosition(&root, nullptr);
    }
  });
  std::thread solver([&] {
    for (uint32_t i = 0; TClock::now() < end; ++i) {
      try {
        reg.Insert(static_cast<uint16_t>(5 + 2 * (i % 3)), LegalBoard(i % 50).m_aBoard, true, nullptr, true);
      } catch (const SolverError&) {
        // a result that contradicts one loaded meanwhile
      }
      IsRootResultKnownForMoves(&reg, 7);
      IsRootLineKnownForMoves(&reg, 7);
    }
  });
  window.join();
  solver.join();
  EXPECT_EQ(reg.m_Lock.m_nLocked.load(), 0);
  EXPECT_EQ(reg.m_Lock.m_nReaders.load(), 0);
}

}  // namespace
