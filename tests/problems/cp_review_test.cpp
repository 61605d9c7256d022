#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cp_test_support.h"

namespace {

using cp_test::Describe;

// Whatever the reader accepts, the writer must give back: a text that loads
// is written, read again and compared field by field (and written again to
// the same bytes). A text the reader refuses passes the check.
struct TRoundTripCase {
  const char* name;
  const char* text;
};

const TRoundTripCase kRoundTripCases[] = {
    {"black king two files is no white castling", "1 #2 {FEN: 4k3/8/8/8/8/8/8/4K3 A: Ke8-g8, Ke8-c8}"},
    {"answer to its own square", "1 #2 {FEN: 4k3/8/8/8/8/8/8/4K3 A: e2-e2}"},
    {"expected move to its own square", "1 #2 {FEN: 4k3/8/8/8/8/8/8/4K3 SWM: Ke1-e1 d2-d4}"},
    {"direct mate with a played line", "1 #2 {FEN: 4k3/8/8/8/8/8/4P3/4K3 MovesFromPosition: e2-e4 }"},
    {"selfmate with a played line", "1 s#3 {W: Ke1 B: Ke8 MOVES: e2-e4 e7-e5}"},
    {"main variant under two languages' names",
     "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} e2-e4\n//!{Wariant g\xC5\x82\xC3\xB3wny} d2-d4\n//!ENDVARIANTS\n"
     "{W: Ke1 B: Ke8}"},
    {"sort indication promoting to a pawn", "1 #2 //@SortIndications: e7-e8P; e2-e4\n{W: Ke1 B: Ke8}"},
    {"requires word outside ASCII (Windows-1250)", "1 #2 REQUIRES \xE4 {W: Ke1 B: Ke8}"},
    {"all-solutions requires word outside ASCII", "1 #2 ALLSOLUTIONSREQUIRES \xE4 {W: Ke1 B: Ke8}"},
    // Windows-1250 0x8A is U+0160, whose UTF-8 form holds the blank byte 0xA0.
    {"heuristic parameter outside ASCII (Windows-1250)", "1 #2 SH_KEYSQUARE(\x8A) {W: Ke1 B: Ke8}"},
    {"played line from a position without kings", "9 {FEN: 8/8/8/8/8/8/4P3/8 MovesFromPosition: e2-e4 }"},
};

TEST(CpReview, WhatTheReaderAcceptsComesBackFromTheWriter) {
  for (const TRoundTripCase& c : kRoundTripCases) {
    SCOPED_TRACE(c.name);
    TProblemCollection first;
    try {
      LoadProblemText(c.text, "case.cp", first);
    } catch (const ProblemFileError&) {
      continue;  // refused: nothing to give back
    }
    const std::string written = CollectionToFileText(first, true);
    TProblemCollection second;
    try {
      LoadProblemText(written, "written.cp", second);
    } catch (const ProblemFileError& e) {
      ADD_FAILURE() << "written file does not reopen: " << e.what() << "\n" << written;
      continue;
    }
    EXPECT_EQ(Describe(second), Describe(first)) << written;
    EXPECT_EQ(CollectionToFileText(second, true), written);
  }
}

class CpReviewSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("cp_review_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "sub");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

// The guard against saving a partial load holds for every spelling of the path.
TEST_F(CpReviewSaveTest, PartialLoadIsGuardedUnderAnySpellingOfThePath) {
  const std::string path = (folder_ / "broken.cp").string();
  const std::string text = "1 #2 {W: Ke1 B: Ke8}\n2 #2 {W: Ke1 B: Ke8 X}\n";
  std::ofstream(path, std::ios::binary) << text;
  TProblemCollection c;
  EXPECT_THROW(LoadProblemFile(path, c, false), ProblemFileError);
  const std::string spellings[] = {(folder_ / "." / "broken.cp").string(),
                                   (folder_ / "sub" / ".." / "broken.cp").string()};
  for (const std::string& other : spellings) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(IsLoadIncomplete(c, other));
    EXPECT_THROW(SaveProblemFile(other, c), ProblemFileSaveError);
  }
  EXPECT_EQ(cp_test::ReadBytes(path), text);
  // A cleared collection is a new document: it may be saved under any name.
  c.Clear();
  EXPECT_FALSE(IsLoadIncomplete(c, path));
}

}  // namespace
