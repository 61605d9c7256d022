#include "storage/registers/register_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/solver_error.h"
#include "storage/compression/lz4.h"
#include "storage/registers/temporary_register.h"
#include "tests/storage/register_file_fixture.h"

namespace {

namespace fs = std::filesystem;
using register_files_test::LegalBoard;
using register_files_test::ReadAll;
using register_files_test::TempFolderTest;
using register_files_test::WriteAll;

constexpr uint32_t kHeur = 0x1234, kHeurParams = 0x80000007;

TChessboardRegisterItem ItemOf(uint32_t id) {
  TChessboard b = LegalBoard(id);
  return TChessboardRegisterItem::FromBoard(b.m_aBoard);
}

struct TExpected {
  uint32_t board;
  uint16_t mate, noMate;
  bool sub;
};

// A register with main-store and sub-register entries of several depths.
void Fill(TAggregatedTemporaryChessboardRegister& reg, std::vector<TExpected>& expected, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    TChessboard b = LegalBoard(i);
    uint16_t mate = uint16_t(i % 3 == 0 ? 0 : 3 + 2 * (i % 5));
    uint16_t noMate = uint16_t(i % 4 == 0 ? 0 : (mate ? mate - 2 : 1 + 2 * (i % 6)));
    if (mate == 0 && noMate == 0) noMate = 5;
    if (mate) reg.InsertLoaded(mate, TChessboardRegisterItem::FromPosition(&b), true);
    if (noMate) reg.InsertLoaded(noMate, TChessboardRegisterItem::FromPosition(&b), false);
    expected.push_back({i, mate, noMate, false});
  }
  for (uint32_t i = 0; i < count / 4; ++i) {
    TChessboard b = LegalBoard(50000 + i);
    uint16_t noMate = uint16_t(5 + 2 * (i % 3));
    InsertIntoSubRegister(&reg, noMate, &b, kHeur, kHeurParams);
    expected.push_back({50000 + i, 0, noMate, true});
  }
}

void ExpectHolds(TAggregatedTemporaryChessboardRegister& reg, const std::vector<TExpected>& expected) {
  for (const TExpected& e : expected) {
    TChessboard b = LegalBoard(e.board);
    TChessboardRegisterEntry entry{};
    TTemporaryChessboardRegisterBase* store = &reg;
    if (e.sub) {
      ASSERT_EQ(reg.m_mapSubRegisters.count(HeuristicSetKey(kHeur, kHeurParams)), 1u);
      store = reg.m_mapSubRegisters[HeuristicSetKey(kHeur, kHeurParams)].get();
    }
    ASSERT_TRUE(store->FindEntryCopy(&b, &entry)) << e.board;
    EXPECT_EQ(entry.MovesMate, e.mate) << e.board;
    EXPECT_EQ(entry.MovesNoMate, e.noMate) << e.board;
  }
}

std::string SaveToString(TAggregatedTemporaryChessboardRegister& reg, uint64_t limit, int D, bool* all,
                         int* failing) {
  std::FILE* f = std::tmpfile();
  uint64_t written = 0;
  *all = SaveTemporaryRegister(&reg, f, limit, written, D, failing);
  long size = std::ftell(f);
  std::string bytes(size_t(size), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  EXPECT_EQ(written, bytes.size());
  return bytes;
}

// Loads `bytes` as a file; the thrown text, or "" with `result` set.
std::string LoadBytes(TAggregatedTemporaryChessboardRegister& reg, const std::string& bytes, bool* result,
                      bool log = false, int64_t lengthDelta = 0) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  std::string error;
  try {
    uint64_t length = uint64_t(int64_t(bytes.size()) + lengthDelta);
    *result = log ? LoadTemporaryRegister(&reg, f, BucketCountForDepth(9), length)
                  : LoadTemporaryRegisterQuiet(&reg, f, BucketCountForDepth(9), length);
  } catch (const SolverError& e) {
    error = e.Message();
  }
  std::fclose(f);
  return error;
}

std::string Separator(int64_t key) {
  std::string s(12, '\xFF');
  for (int i = 0; i < 8; ++i) s[4 + i] = char(uint64_t(key) >> (8 * i));
  return s;
}

std::string Record(uint16_t mate, uint16_t noMate, const TChessboard& b) {
  std::string s(68, '\0');
  s[0] = char(mate), s[1] = char(mate >> 8), s[2] = char(noMate), s[3] = char(noMate >> 8);
  std::memcpy(s.data() + 4, b.m_aBoard, 64);
  return s;
}

class RegisterFilesTest : public TempFolderTest {};

TEST_F(RegisterFilesTest, EmptyRegisterGivesOneSeparatorPerPass) {
  TAggregatedTemporaryChessboardRegister reg;
  bool all = false;
  int failing = 0;
  std::string bytes = SaveToString(reg, 1 << 20, FirstSavePass(6), &all, &failing);
  EXPECT_TRUE(all);
  EXPECT_EQ(bytes, Separator(0) + Separator(0) + Separator(0));
}

TEST_F(RegisterFilesTest, PassesWriteDeepestResultsFirst) {
  TAggregatedTemporaryChessboardRegister reg;
  reg.InsertLoaded(3, ItemOf(1), true);
  reg.InsertLoaded(7, ItemOf(2), false);
  reg.InsertLoaded(5, ItemOf(2), true);  // repaired to 5 / 3
  reg.InsertLoaded(4, ItemOf(3), false);  // even: never saved
  bool all = false;
  int failing = 0;
  std::string bytes = SaveToString(reg, 1 << 20, 7, &all, &failing);
  TChessboardRegisterEntry e2{};
  ASSERT_TRUE(reg.FindEntryCopy(ItemOf(2), GetPositionHash(ItemOf(2)), &e2));
  std::string expected = Separator(0);  // pass 7
  expected += Separator(0);             // pass 5
  expected += Record(e2.MovesMate, e2.MovesNoMate, LegalBoard(2));
  expected += Separator(0) + Record(3, 0, LegalBoard(1));  // pass 3
  expected += Separator(0);                                 // pass 1
  EXPECT_EQ(bytes, expected);
}

TEST_F(RegisterFilesTest, LimitStopsAfterTheRecordThatComesWithinReach) {
  TAggregatedTemporaryChessboardRegister reg;
  for (uint32_t i = 0; i < 5; ++i) reg.InsertLoaded(5, ItemOf(i), true);
  bool all = true;
  int failing = 0;
  std::string bytes = SaveToString(reg, 200, 5, &all, &failing);
  EXPECT_FALSE(all);
  EXPECT_EQ(failing, 5);
  EXPECT_EQ(bytes.size(), 148u);
  // Limits below one record never underflow.
  bytes = SaveToString(reg, 10, 5, &all, &failing);
  EXPECT_FALSE(all);
  EXPECT_EQ(bytes.size(), 12u + 68u);
}

TEST_F(RegisterFilesTest, BufferSaveNeverWritesPastTheBuffer) {
  TAggregatedTemporaryChessboardRegister reg;
  std::vector<TExpected> expected;
  Fill(reg, expected, 40);
  for (uint64_t limit = 0; limit < 700; limit += 7) {
    std::vector<uint8_t> buffer(limit + 64, 0xAB);
    uint64_t written = 0;
    int failing = 0;
    SaveTemporaryRegisterToBuffer(&reg, buffer.data(), limit, written, 9, &failing);
    EXPECT_LE(written, limit);
    for (size_t i = limit; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB) << limit;
  }
}

TEST_F(RegisterFilesTest, PlainAndCompressedFilesRoundTrip) {
  TAggregatedTemporaryChessboardRegister reg;
  std::vector<TExpected> expected;
  Fill(reg, expected, 3000);
  for (bool compress : {false, true}) {
    fs::path path = m_Folder / (compress ? "packed.tmpReg" : "plain.tmpReg");
    TRegisterSaveOutcome saved = SaveTemporaryRegisterFile(&reg, path, 100, 13, compress);
    ASSERT_TRUE(saved.written) << saved.error;
    EXPECT_TRUE(saved.everything);
    std::string bytes = ReadAll(path);
    if (compress) {
      EXPECT_TRUE(IsLZ4Magic(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      EXPECT_LT(bytes.size(), saved.bytes);
    } else {
      EXPECT_EQ(bytes.size(), saved.bytes);
    }
    TAggregatedTemporaryChessboardRegister loaded;
    EXPECT_TRUE(LoadTemporaryRegisterFile(&loaded, path, 13, false));
    ExpectHolds(loaded, expected);
    EXPECT_EQ(loaded.GetItemCount(), reg.GetItemCount());
    // Loading the same file again changes nothing.
    EXPECT_TRUE(LoadTemporaryRegisterFile(&loaded, path, 13, false));
    EXPECT_EQ(loaded.GetItemCount(), reg.GetItemCount());
  }
}

TEST_F(RegisterFilesTest, LoadWritesItsLogAndTheDecodedCopy) {
  TAggregatedTemporaryChessboardRegister reg;
  std::vector<TExpected> expected;
  Fill(reg, expected, 8);
  fs::path path = m_Folder / "logged.tmpReg";
  ASSERT_TRUE(SaveTemporaryRegisterFile(&reg, path, 1, 9, true).written);
  TAggregatedTemporaryChessboardRegister loaded;
  EXPECT_TRUE(LoadTemporaryRegisterFile(&loaded, path, 9, true));
  EXPECT_TRUE(fs::exists("UncompressedTmpRegLoadData.tmpReg"));
  std::string log = ReadAll("TmpRegLoad.log");
  EXPECT_NE(log.find("0,5," + std::to_string(int32_t(kHeur)) + "," + std::to_string(int32_t(kHeurParams)) + ","),
            std::string::npos);
  EXPECT_NE(log.find(",7k/8/8/8/8/8/8/K7\n"), std::string::npos);  // board 0: kings only
}

TEST_F(RegisterFilesTest, OddUnitsAndInvalidPositions) {
  TChessboard b = LegalBoard(7);
  std::string withLeadingZeros = std::string(68, '\0') + Record(5, 3, b);
  TAggregatedTemporaryChessboardRegister reg;
  bool result = false;
  EXPECT_EQ(LoadBytes(reg, withLeadingZeros, &result), "");
  EXPECT_TRUE(result);
  EXPECT_EQ(reg.GetItemCount(), 1u);

  TAggregatedTemporaryChessboardRegister none;
  EXPECT_EQ(LoadBytes(none, Record(0, 0, LegalBoard(8)), &result), "");
  EXPECT_EQ(none.GetItemCount(), 0u);

  TChessboard unknown = LegalBoard(9);
  unknown.m_aBoard[20] = 0x85;  // a black man of no known kind
  TAggregatedTemporaryChessboardRegister invalid;
  EXPECT_EQ(LoadBytes(invalid, Record(5, 0, unknown) + Record(3, 0, LegalBoard(10)), &result), "");
  EXPECT_FALSE(result);
  EXPECT_EQ(invalid.GetItemCount(), 2u);  // the load goes on

  // A separator cut short ends the load; so does a record cut short.
  TAggregatedTemporaryChessboardRegister cut;
  std::string bytes = Record(5, 0, b) + Separator(HeuristicSetKey(1, 2)) + Record(0, 7, LegalBoard(11));
  EXPECT_EQ(LoadBytes(cut, bytes.substr(0, bytes.size() - 5), &result), "");
  EXPECT_TRUE(result);
  EXPECT_EQ(cut.GetItemCount(), 1u);
  EXPECT_EQ(LoadBytes(cut, bytes, &result), "");
  EXPECT_EQ(cut.GetDoubtfulItemCount(), 1u);
}

TEST_F(RegisterFilesTest, NewHeuristicStatesStopAtTheMemoryLimit) {
  // Each sub-register has its own bucket array (16,384 words here): a file
  // naming ever new keys may not make more of them than the memory allows.
  std::string bytes;
  for (uint32_t key = 1; key <= 5; ++key) bytes += Separator(key) + Record(0, 5, LegalBoard(key));
  TAggregatedTemporaryChessboardRegister reg;
  reg.m_qwUsableMemory = 2 * 16384 * sizeof(TRegisterBucket);
  bool result = true;
  EXPECT_EQ(LoadBytes(reg, bytes, &result), "");
  EXPECT_FALSE(result);
  EXPECT_EQ(reg.SubRegisterCount(), 2u);
}

TEST_F(RegisterFilesTest, DamagedFilesGiveTheirTexts) {
  TAggregatedTemporaryChessboardRegister source;
  std::vector<TExpected> expected;
  Fill(source, expected, 50);
  fs::path path = m_Folder / "source.tmpReg";
  ASSERT_TRUE(SaveTemporaryRegisterFile(&source, path, 10, 9, true).written);
  std::string packed = ReadAll(path);

  struct Case {
    const char* what;
    std::string bytes;
    int64_t lengthDelta;
    const char* text;
  };
  std::string corrupt = packed;
  corrupt[corrupt.size() / 2] ^= 0x5A;
  corrupt[corrupt.size() / 2 + 1] ^= 0xA5;
  const Case cases[] = {
      {"three bytes", "LZ4", 0, "Error - data file is empty."},
      {"empty", "", 0, "Error - data file is empty."},
      {"cut unit", packed.substr(0, packed.size() - 9), 0, "An error occurred during LZ4 decompression."},
      {"bad magic in the block", "LZ4 " + std::string(40, '\x07'), 0, "An error occurred during LZ4 decompression."},
      {"raw length beyond what the block can hold",
       std::string("LZ4 \xFF\xFF\xFF\xFF\x18\0\0\0\0\0\0\0", 16) + std::string("\x40" "abcd\x04\0\0", 8), 0,
       "An error occurred during LZ4 decompression."},
      {"length beyond the file", packed, 1000, "Error reading file"},
      {"length below the magic", packed, -int64_t(packed.size()) + 2, "Error reading file"},
  };
  for (const Case& c : cases) {
    TAggregatedTemporaryChessboardRegister reg;
    bool result = false;
    EXPECT_EQ(LoadBytes(reg, c.bytes, &result, false, c.lengthDelta), c.text) << c.what;
  }
  // Mutations inside the block are caught by the decoder or load as records.
  TAggregatedTemporaryChessboardRegister reg;
  bool result = false;
  std::string text = LoadBytes(reg, corrupt, &result);
  EXPECT_TRUE(text.empty() || text == "An error occurred during LZ4 decompression.") << text;
}

TEST_F(RegisterFilesTest, FailedWritesAreReported) {
  TAggregatedTemporaryChessboardRegister reg;
  std::vector<TExpected> expected;
  Fill(reg, expected, 10);
  fs::path inFile = m_Folder / "plainfile" / "x.tmpReg";
  WriteAll("plainfile", "a file where a folder should be");
  TRegisterSaveOutcome outcome = SaveTemporaryRegisterFile(&reg, inFile, 10, 9, false);
  EXPECT_FALSE(outcome.written);
  EXPECT_FALSE(outcome.error.empty());
  if (fs::exists("/dev/full")) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    uint64_t written = 0;
    int failing = 0;
    try {
      SaveTemporaryRegister(&reg, full, 1 << 20, written, 9, &failing);
      ADD_FAILURE() << "no error";
    } catch (const SolverError& error) {
      EXPECT_EQ(error.Message(), "Cannot write in TAggregatedTemporaryChessboardRegister::SaveExact");
    }
    std::fclose(full);
  }
}

TEST_F(RegisterFilesTest, SavedFileIsNamedAfterTheStartPosition) {
  ::setenv("PROBLEMY_DATA_DIR", m_Folder.c_str(), 1);
  TChessboard start = LegalBoard(77);
  fs::path path = SavedTemporaryRegisterPath(&start);
  ::unsetenv("PROBLEMY_DATA_DIR");
  EXPECT_EQ(path.parent_path(), m_Folder / "SavedTmpRegisterData");
  EXPECT_EQ(path.extension(), ".tmpReg");
}

TEST_F(RegisterFilesTest, RandomMutationsOfSavedFilesLoadOrFailCleanly) {
  TAggregatedTemporaryChessboardRegister source;
  std::vector<TExpected> expected;
  Fill(source, expected, 60);
  std::vector<std::string> seeds;
  for (bool compress : {false, true}) {
    fs::path path = m_Folder / "seed.tmpReg";
    ASSERT_TRUE(SaveTemporaryRegisterFile(&source, path, 10, 9, compress).written);
    seeds.push_back(ReadAll(path));
  }
  std::mt19937 rng(77);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = seeds[round % 2];
    for (int e = 1 + int(rng() % 6); e > 0; --e) {
      size_t at = rng() % bytes.size();
      switch (rng() % 3) {
        case 0: bytes[at] = char(rng()); break;
        case 1: bytes.resize(at + 1); break;
        default: bytes.insert(at, 1, char(rng())); break;
      }
    }
    TAggregatedTemporaryChessboardRegister reg;
    reg.m_nMaxItems = 500;
    bool result = false;
    std::string text = LoadBytes(reg, bytes, &result);
    EXPECT_TRUE(text.empty() || text == "An error occurred during LZ4 decompression." ||
                text == "Error - data file is empty.")
        << text;
    EXPECT_LE(reg.GetItemCount(), 500u + 1u);
  }
}

}  // namespace
