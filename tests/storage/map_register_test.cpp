#include "storage/registers/map_register.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/position/chessboard.h"
#include "engine/position/language.h"
#include "platform/solver_error.h"
#include "storage/registers/shell_services.h"
#include "tests/storage/register_file_fixture.h"

namespace {

namespace fs = std::filesystem;
using register_files_test::LegalBoard;
using register_files_test::ReadAll;
using register_files_test::WriteAll;
using register_files_test::TempFolderTest;

class MapRegisterTest : public TempFolderTest {
 protected:
  // A map register bound to a root, its files in the test folder.
  void Bind(TChessboardRegister<bool>& reg, uint32_t rootId = 0) {
    TChessboard root = LegalBoard(100000 + rootId);
    reg.SetRootPosition(&root, nullptr);
    fs::create_directories("SolvedProblemsDB");
  }
  fs::path EntriesFile(const TChessboardRegister<bool>& reg) { return fs::path(Local(reg.m_strEntriesPath)); }
  fs::path RootFile(const TChessboardRegister<bool>& reg) { return fs::path(Local(reg.m_strRootResultPath)); }
  static std::string Local(std::string name) {
    if (!name.empty() && name[0] == '/') return name;  // in the start folder (here: the test folder)
    for (char& c : name)
      if (c == '\\') c = '/';
    return name.substr(2);  // ".\" = the test folder
  }
};

TEST_F(MapRegisterTest, RedundantResultsAreErased) {
  TChessboardRegister<bool> reg;
  TChessboard b = LegalBoard(1);
  reg.Insert(7, b.m_aBoard, true, nullptr, false);
  reg.Insert(5, b.m_aBoard, true, nullptr, false);  // a shorter mate replaces the longer one
  EXPECT_EQ(reg.m_mapEntries.count(7), 0u);
  EXPECT_EQ(reg.m_nItems.load(), 1u);

  TChessboard c = LegalBoard(2);
  reg.Insert(3, c.m_aBoard, false, nullptr, false);
  reg.Insert(5, c.m_aBoard, false, nullptr, false);  // no mate in 5 covers no mate in 3
  EXPECT_EQ(FindResultInChessboardRegister(&reg, 3, c.m_aBoard), 0);
  EXPECT_EQ(reg.m_mapEntries.count(3), 0u);
  EXPECT_EQ(reg.m_nItems.load(), 2u);

  // Defences mirror it on the even depths, without counting.
  TChessMove defence{12, 20, 0, 0};
  reg.InsertDefence(4, c.m_aBoard, true, &defence, false);
  reg.InsertDefence(6, c.m_aBoard, true, &defence, false);
  EXPECT_EQ(reg.m_mapEntries.count(4), 0u);
  TChessMove out{};
  EXPECT_EQ(FindMateInChessboardRegister(&reg, 2, c.m_aBoard, &out), 1);
  EXPECT_EQ(out.From, 12);
  EXPECT_EQ(out.To, 20);
  EXPECT_EQ(FindMateInChessboardRegister(&reg, 8, c.m_aBoard, &out), MAP_REGISTER_UNKNOWN);
  EXPECT_EQ(reg.m_nItems.load(), 2u);
}

TEST_F(MapRegisterTest, AnswersByDepth) {
  TChessboardRegister<bool> reg;
  TChessboard mate = LegalBoard(3), noMate = LegalBoard(4);
  reg.Insert(5, mate.m_aBoard, true, nullptr, false);
  reg.Insert(5, noMate.m_aBoard, false, nullptr, false);
  EXPECT_EQ(FindResultInChessboardRegister(&reg, 9, mate.m_aBoard), 1);
  EXPECT_EQ(FindResultInChessboardRegister(&reg, 3, mate.m_aBoard), MAP_REGISTER_UNKNOWN);
  EXPECT_EQ(FindResultInChessboardRegister(&reg, 9, noMate.m_aBoard), MAP_REGISTER_UNKNOWN);
  EXPECT_EQ(FindResultInChessboardRegister(&reg, 3, noMate.m_aBoard), 0);
}

TEST_F(MapRegisterTest, ContradictionsThrowTheIncoherenceText) {
  TChessboardRegister<bool> reg;
  TChessboard b = LegalBoard(5);
  reg.Insert(5, b.m_aBoard, true, nullptr, false);
  try {
    reg.Insert(7, b.m_aBoard, false, nullptr, false);
    FAIL();
  } catch (const SolverError& error) {
    EXPECT_EQ(error.Message(), "Incoherent information in TChessboardRegister::Insert()");
  }
  reg.InsertDefence(4, b.m_aBoard, false, nullptr, false);  // mated within 4 plies
  LanguageId = 0;
  try {
    reg.InsertDefence(6, b.m_aBoard, true, nullptr, false);  // holds for 6
    FAIL();
  } catch (const SolverError& error) {
    EXPECT_EQ(error.Message(), "Sprzeczna informacja w TChessboardRegister::InsertDefence()");
  }
  LanguageId = 1;
}

TEST_F(MapRegisterTest, RootResultQuestions) {
  TChessboardRegister<bool> reg;
  TRootResult* r = GetRootResult(&reg);
  r->m_shDepth = 9;
  r->m_bFirstMoveValid = 1;
  r->m_bHasFirstMove = 0;
  EXPECT_TRUE(IsRootResultKnownForMoves(&reg, 7));
  EXPECT_TRUE(IsRootResultKnownForMoves(&reg, 9));
  EXPECT_FALSE(IsRootResultKnownForMoves(&reg, 11));
  r->m_bHasFirstMove = 1;
  EXPECT_FALSE(IsRootResultKnownForMoves(&reg, 7));
  EXPECT_TRUE(IsRootResultKnownForMoves(&reg, 11));
  EXPECT_EQ(IsRootResultKnownForMoves(&reg, -1), 1);
  EXPECT_EQ(IsRootLineKnownForMoves(&reg, -1), 0);
  r->m_bLineValid = 1;
  EXPECT_TRUE(IsRootLineKnownForMoves(&reg, 9));
  EXPECT_FALSE(IsRootLineKnownForMoves(&reg, 7));
}

TEST_F(MapRegisterTest, EntriesSurviveARestart) {
  TChessMove first{12, 28, 0, 0};
  {
    TChessboardRegister<bool> reg;
    Bind(reg);
    EXPECT_NE(reg.m_strEntriesPath.find("/SolvedProblemsDB/"), std::string::npos);
    reg.Insert(5, LegalBoard(10).m_aBoard, true, &first, true);
    reg.Insert(3, LegalBoard(11).m_aBoard, false, nullptr, true);
    reg.InsertDefence(4, LegalBoard(12).m_aBoard, true, &first, true);
    EXPECT_EQ(fs::file_size(EntriesFile(reg)), 3u * 76u);
    fs::path backup = EntriesFile(reg);
    backup += ".BAK";
    EXPECT_TRUE(fs::exists(backup));  // the save before the last one
  }
  TChessboardRegister<bool> again;
  Bind(again);
  EXPECT_EQ(FindResultInChessboardRegister(&again, 5, LegalBoard(10).m_aBoard), 1);
  EXPECT_EQ(FindResultInChessboardRegister(&again, 3, LegalBoard(11).m_aBoard), 0);
  TChessMove out{};
  EXPECT_EQ(FindMateInChessboardRegister(&again, 4, LegalBoard(12).m_aBoard, &out), 1);
  EXPECT_EQ(out.To, 28);
  EXPECT_EQ(again.m_nItems.load(), 2u);
  EXPECT_EQ(again.m_bRemoveRedundant, 1);

  // Binding the same root again reads nothing: the file may even be gone.
  fs::remove(EntriesFile(again));
  TChessboard root = LegalBoard(100000);
  again.SetRootPosition(&root, nullptr);
  EXPECT_EQ(FindResultInChessboardRegister(&again, 5, LegalBoard(10).m_aBoard), 1);
}

TEST_F(MapRegisterTest, SavingKeepsAtMostTheRecordCap) {
  TChessboardRegister<bool> reg;
  Bind(reg, 1);
  for (uint32_t i = 0; i < 14000; ++i) reg.Insert(5, LegalBoard(i).m_aBoard, true, nullptr, false);
  EXPECT_FALSE(reg.SaveEntries());
  EXPECT_EQ(fs::file_size(EntriesFile(reg)), 13797u * 76u);
}

TEST_F(MapRegisterTest, RootResultRoundTrip) {
  TChessboardRegister<bool> reg;
  Bind(reg, 2);
  TRootResult* r = GetRootResult(&reg);
  r->m_shDepth = 7;
  r->m_bFirstMoveValid = 1;
  r->m_bHasFirstMove = 1;
  r->m_aFirstMove[0] = 12;
  r->m_aFirstMove[1] = 28;
  r->m_bLineValid = 1;
  reg.m_vRootLine = {{12, 28, 0, 0}, {52, 36, 0, 0}, {6, 21, 0, 0}};
  ASSERT_TRUE(reg.SaveRootResult());
  EXPECT_EQ(fs::file_size(RootFile(reg)), 48u + 3u * 4u);

  TChessboardRegister<bool> again;
  Bind(again, 2);
  EXPECT_EQ(again.m_RootResult.m_shDepth, 7);
  EXPECT_EQ(again.m_RootResult.m_nLineMoves, 3);
  ASSERT_EQ(again.m_vRootLine.size(), 3u);
  EXPECT_EQ(again.m_vRootLine[1].From, 52);
  EXPECT_TRUE(IsRootLineKnownForMoves(&again, 7));
}

TEST_F(MapRegisterTest, DamagedFilesLoadWhatIsSound) {
  TChessboardRegister<bool> reg;
  Bind(reg, 3);
  reg.Insert(5, LegalBoard(20).m_aBoard, true, nullptr, false);
  reg.Insert(7, LegalBoard(21).m_aBoard, true, nullptr, false);
  ASSERT_TRUE(reg.SaveEntries());
  fs::path entries = EntriesFile(reg);
  std::string good = ReadAll(entries);

  struct Case {
    const char* what;
    std::string bytes;
    size_t itemsKept;
  };
  std::string badResult = good;
  badResult[72] = 7;
  std::string badMove = good;
  badMove[68] = char(200);
  std::string zeroDepth = good;
  zeroDepth[64] = zeroDepth[65] = 0;
  std::string contradiction = good + good.substr(0, 76);
  contradiction[76 * 2 + 64] = 9;   // the first board again: no mate within 9 ...
  contradiction[76 * 2 + 72] = 0;   // ... against its mate in 5
  const Case cases[] = {
      {"cut record", good.substr(0, 76 + 70), 1},
      {"cut board", good.substr(0, 76 + 30), 1},
      {"result byte", badResult, 1},
      {"move off the board", badMove, 1},
      {"depth 0", zeroDepth, 1},
      {"contradiction", contradiction, 2},
  };
  for (const Case& c : cases) {
    WriteAll(entries, c.bytes);
    TChessboardRegister<bool> loaded;
    loaded.m_bTemporary = 0;
    loaded.m_strEntriesPath = reg.m_strEntriesPath;
    EXPECT_FALSE(loaded.LoadEntries()) << c.what;
    EXPECT_EQ(loaded.m_nItems.load(), c.itemsKept) << c.what;
    EXPECT_EQ(loaded.m_bRemoveRedundant, 1) << c.what;
  }
}

TEST_F(MapRegisterTest, DamagedRootResultsNeverSizeTheLineByTheirCount) {
  TChessboardRegister<bool> reg;
  Bind(reg, 4);
  TRootResult head;
  head.m_shDepth = 9;
  head.m_bLineValid = 1;
  head.m_nLineMoves = 1000000000;
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  bytes += std::string("\x0c\x1c\x00\x00\x34\x24\x00\x00", 8);
  WriteAll(RootFile(reg), bytes);
  EXPECT_FALSE(reg.LoadRootResult());
  EXPECT_TRUE(reg.m_vRootLine.empty());
  EXPECT_EQ(reg.m_RootResult.m_bLineValid, 0);

  head.m_nLineMoves = -5;
  WriteAll(RootFile(reg), std::string(reinterpret_cast<const char*>(&head), sizeof head));
  EXPECT_TRUE(reg.LoadRootResult());
  EXPECT_TRUE(reg.m_vRootLine.empty());

  WriteAll(RootFile(reg), bytes.substr(0, 47));
  EXPECT_FALSE(reg.LoadRootResult());
}

TEST_F(MapRegisterTest, FailedWritesAreReported) {
  TChessboardRegister<bool> reg;
  Bind(reg, 5);
  fs::remove_all("SolvedProblemsDB");
  WriteAll("SolvedProblemsDB", "a file where the folder should be");
  reg.Insert(5, LegalBoard(30).m_aBoard, true, nullptr, false);
  EXPECT_FALSE(reg.SaveEntries());
  EXPECT_FALSE(reg.SaveRootResult());
  fs::remove("SolvedProblemsDB");
}

TEST_F(MapRegisterTest, TemporaryRegistersNeverTouchFiles) {
  TChessboardRegister<bool> reg;
  reg.m_bTemporary = 1;
  Bind(reg, 6);
  reg.Insert(5, LegalBoard(40).m_aBoard, true, nullptr, true);
  EXPECT_FALSE(reg.SaveEntries());
  EXPECT_FALSE(reg.LoadEntries());
  EXPECT_FALSE(reg.LoadRootResult());
  EXPECT_TRUE(fs::is_empty("SolvedProblemsDB"));
}

TEST_F(MapRegisterTest, PrintsTheLineInLongNotation) {
  TChessboard start = LegalBoard(0);
  std::memset(start.m_aBoard, 0, 64);
  start.m_aBoard[4] = 0x41;   // Ke1
  start.m_aBoard[7] = 0x48;   // Rh1
  start.m_aBoard[60] = 0x81;  // ke8
  start.m_aBoard[52] = 0x82;  // pe7
  std::vector<TChessMove> line = {{4, 6, 0, 0}, {52, 44, 0, 0}, {5, 61, 0, 0}};
  std::string text;
  PrintMoveLine(line, &text, false, start.m_aBoard);
  EXPECT_EQ(text, "1. 0-0 2. e7-e6 3. Rf1-f8");
  PrintMoveLine(line, &text, true, start.m_aBoard);
  EXPECT_EQ(text, "\n1. 0-0\n2. e7-e6\n3. Rf1-f8\n");
}

}  // namespace
