#include <gtest/gtest.h>

#include <filesystem>

#include "cp_test_support.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "problems/fen.h"
#include "problems/problem_body.h"

namespace {

using cp_test::DataPath;
using cp_test::Describe;

void LoadFixture(const std::string& name, TProblemCollection& collection) {
  LoadProblemFile(DataPath(name), collection, false);
}

TEST(CpRoundTrip, FixtureReadsAsWritten) {
  TProblemCollection c;
  LoadFixture("collection.cp", c);
  ASSERT_EQ(c.Size(), 7u);

  const TProblem& p1 = *c.Find(1);
  EXPECT_EQ(p1.m_nKind, PROBLEM_DIRECT_MATE);
  EXPECT_EQ(p1.m_shPlies, 3);
  EXPECT_EQ(p1.m_nOptionFlags, OPT_NOMIRROR | OPT_STOPONDUAL | OPT_GUICHECK | OPT_SAFEMODE | OPT_ANSWER_GIVEN);
  EXPECT_EQ(p1.m_shGuiCheckMoves, 3);
  EXPECT_EQ(p1.m_nThreadsOverride, 4);
  EXPECT_EQ(p1.m_nLevelsOverride, 2);
  EXPECT_EQ(p1.m_mapHeuristicParams.at(0x40000), "e4,f5");
  EXPECT_EQ(p1.m_mapHeuristicParams.at(0x80), "OFF");
  EXPECT_EQ(p1.m_setRequires, (std::set<std::string>{"KQK", "KRK"}));
  EXPECT_EQ(p1.m_setTags, (std::set<std::string>{"Zugzwang", "Miniatura ąę"}));
  EXPECT_EQ(p1.m_sDescription, "W. Shinkman – Łódź 1877");
  ASSERT_EQ(p1.m_mapVariants.count("Try"), 1u);
  EXPECT_EQ(p1.m_mapVariants.at("Try").moves[0].comment, "refuted by „Ke8-d8”");
  EXPECT_EQ(p1.StartPosition()->m_aBoard[3], WHITE_QUEEN);   // Hd1
  EXPECT_EQ(p1.StartPosition()->m_aBoard[0], WHITE_ROOK);    // Wa1
  EXPECT_EQ(p1.StartPosition()->m_aBoard[1], WHITE_KNIGHT);  // Sb1
  EXPECT_EQ(cp_test::Moves(p1.m_vAnswer), "3-59/0 4-2/0 ");
  EXPECT_EQ(SortIndicationsToText(p1.m_sortIndications), "Qd1-d8; ~2.:e5+");

  const TProblem& p2 = *c.Find(2);
  EXPECT_EQ(p2.m_nKind, PROBLEM_SELFMATE);
  EXPECT_EQ(p2.m_shPlies, 7);
  EXPECT_TRUE(p2.HasOption(OPT_ALLSOLUTIONS));  // from the default clause
  EXPECT_TRUE(p2.HasOption(OPT_NOGLOBREG));
  EXPECT_EQ(p2.m_nGlobRegMB, 512);
  EXPECT_EQ(p2.m_shSchedulerLevels, 0);
  EXPECT_EQ(p2.m_shLichessLevels, 3);
  EXPECT_TRUE(p2.m_bStopRelaxHeuristicsOnFirstSolution);
  EXPECT_EQ(p2.m_mapHeuristicParams.at(static_cast<int32_t>(SH_ZUGZWANG)), "1");

  const TProblem& p3 = *c.Find(3);
  EXPECT_EQ(p3.m_nOptionFlags & (OPT_ANSWER_GIVEN | OPT_EXPECTEDSORTWHITEMOVES | OPT_EXPECTEDSORTWHITEMOVESONLY),
            OPT_ANSWER_GIVEN | OPT_EXPECTEDSORTWHITEMOVES | OPT_EXPECTEDSORTWHITEMOVESONLY);
  EXPECT_EQ(p3.m_vAnswer.Size(), 1u);
  EXPECT_EQ(p3.m_vExpectedSortWhiteMoves.Size(), 2u);
  EXPECT_EQ(p3.m_mapHeuristicParams.at(0x1000), "A");

  const TProblem& p4 = *c.Find(4);
  EXPECT_EQ(p4.m_nKind, PROBLEM_PLAYED_LINE);
  EXPECT_EQ(p4.m_shPlies, 255);
  EXPECT_EQ(p4.m_pCurrentPosition->m_shPliesLeft, 255 - 8);
  EXPECT_EQ(p4.m_pCurrentPosition->m_aBoard[6], WHITE_KING);  // castled
  EXPECT_EQ(p4.m_pCurrentPosition->m_aBoard[5], WHITE_ROOK);

  const TProblem& p5 = *c.Find(5);
  EXPECT_EQ(p5.m_pCurrentPosition->m_aBoard[56], WHITE_QUEEN);  // b7:a8Q
  EXPECT_EQ(p5.m_pCurrentPosition->m_aBoard[34], 0);            // c5 taken en passant

  EXPECT_EQ(c.Find(8)->m_vExpectedSortWhiteMoves.Size(), 2u);  // items without commas
}

// read -> write -> read gives the same collection, and writing again the same text.
TEST(CpRoundTrip, WriteThenReadGivesTheSameCollection) {
  TProblemCollection first;
  LoadFixture("collection.cp", first);
  const std::string written = CollectionToFileText(first, true);
  TProblemCollection second;
  LoadProblemText(written, "written.cp", second);
  EXPECT_EQ(Describe(second), Describe(first));
  EXPECT_EQ(CollectionToFileText(second, true), written);
  EXPECT_EQ(written.rfind("UTF-8\n\n", 0), 0u);
}

TEST(CpRoundTrip, CrlfAndCp1250CopiesLoadIdentically) {
  TProblemCollection lf, crlf, cp1250;
  LoadFixture("collection.cp", lf);
  LoadFixture("collection_crlf.cp", crlf);
  LoadFixture("collection_cp1250.cp", cp1250);
  EXPECT_EQ(Describe(crlf), Describe(lf));
  EXPECT_EQ(Describe(cp1250), Describe(lf));
}

TEST(CpRoundTrip, EmptyCollectionReopens) {
  TProblemCollection empty;
  const std::string written = CollectionToFileText(empty, true);
  EXPECT_EQ(written, "UTF-8\n\n");
  TProblemCollection reopened;
  EXPECT_NO_THROW(LoadProblemText(written, "empty.cp", reopened));
  EXPECT_TRUE(reopened.Empty());
}

TEST(CpRoundTrip, WriterLayoutOfASimpleProblem) {
  TProblemCollection c;
  LoadProblemText("1 #2 {W: Ke1 B: Ke8}", "a.cp", c);
  EXPECT_EQ(CollectionToFileText(c, true), "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
  TProblemCollection d;
  LoadProblemText("4 s#3 GUICHECK {FEN: 4k3/8/8/8/8/8/8/4K3 A: Qd1-d8, 0-0}", "a.cp", d);
  const std::string text = ProblemToFileText(*d.Find(4), true);
  EXPECT_NE(text.find("\n4 s#3 GUICHECK\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tAnswer:  d1-d8,  0-0\n"), std::string::npos) << text;
}

// Texts with line breaks, "]" and "}" keep the file readable.
TEST(CpRoundTrip, AwkwardTextsDoNotBreakTheFile) {
  TProblemCollection c;
  LoadProblemText("1 #2 {W: Ke1 B: Ke8}", "a.cp", c);
  const std::shared_ptr<TProblem> p = c.Find(1);
  p->m_sDescription = "first line\r\nsecond } line\nthird";
  p->m_setTags.insert("tag with\nbreak");
  TVariant v;
  ParseVariant(&v, "{Name} e2-e4[comment] e7-e5", false);
  v.name = "odd } name";
  v.moves[0].comment = "a ] b\nc";
  p->m_mapVariants[v.name] = v;
  TProblemCollection back;
  ASSERT_NO_THROW(LoadProblemText(CollectionToFileText(c, true), "b.cp", back));
  const std::shared_ptr<const TProblem> q = back.Find(1);
  EXPECT_EQ(q->m_sDescription, "first line\nsecond } line\nthird");
  EXPECT_EQ(q->m_setTags.count("tag with break"), 1u);
  ASSERT_EQ(q->m_mapVariants.count("odd ) name"), 1u);
  EXPECT_EQ(q->m_mapVariants.at("odd ) name").moves.size(), 2u);
  EXPECT_EQ(q->m_mapVariants.at("odd ) name").moves[0].comment, "a ) b c");
}

// A played line from a position that is not the initial array survives a save.
TEST(CpRoundTrip, PlayedLineFromOwnPosition) {
  TProblemCollection c;
  LoadProblemText("9 {FEN: 4k3/8/8/8/8/8/4P3/4K3 MovesFromPosition: e2-e4 Ke8-d7 }", "a.cp", c);
  const std::shared_ptr<const TProblem> p = c.Find(9);
  EXPECT_EQ(p->StartPosition()->m_aBoard[12], WHITE_PAWN);
  EXPECT_EQ(p->m_pCurrentPosition->m_aBoard[28], WHITE_PAWN);
  const std::string text = CollectionToFileText(c, true);
  EXPECT_NE(text.find("MovesFromPosition:     e2-e4 Ke8-d7"), std::string::npos) << text;
  TProblemCollection back;
  LoadProblemText(text, "b.cp", back);
  EXPECT_EQ(Describe(back), Describe(c));
}

TEST(CpRoundTrip, PositionsTheFenReaderRefusesAreWrittenAsMenLists) {
  TProblemCollection c;
  LoadProblemText("1 #1 {W: Ke1, Ke2, a1 B: A: Qd1-d8}", "a.cp", c);
  const std::string text = CollectionToFileText(c, true);
  EXPECT_NE(text.find("\tWhite: a1, Ke1, Ke2\n\tBlack:\n\tAnswer:  d1-d8\n"), std::string::npos) << text;
  TProblemCollection back;
  LoadProblemText(text, "b.cp", back);
  EXPECT_EQ(Describe(back), Describe(c));
}

class CpSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("cp_save_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder_);
  }
  std::string File(const std::string& name) const { return (folder_ / name).string(); }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::filesystem::path folder_;
};

TEST_F(CpSaveTest, SaveKeepsABackupAndReopens) {
  const std::string path = File("a.cp");
  const std::string original = cp_test::ReadBytes(DataPath("collection.cp"));
  Write(path, original);
  TProblemCollection c;
  LoadProblemFile(path, c, false);
  SaveProblemFile(path, c);
  EXPECT_EQ(cp_test::ReadBytes(path + ".BAK"), original);
  TProblemCollection back;
  LoadProblemFile(path, back, false);
  EXPECT_EQ(Describe(back), Describe(c));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(CpSaveTest, PartlyLoadedCollectionIsNotSavedOverItsFile) {
  const std::string path = File("broken.cp");
  const std::string text = "1 #2 {W: Ke1 B: Ke8}\n2 #2 {W: Ke1 B: Ke8 X}\n3 #2 {W: Ke1 B: Ke8}\n";
  Write(path, text);
  TProblemCollection c;
  EXPECT_THROW(LoadProblemFile(path, c, false), ProblemFileError);
  EXPECT_EQ(c.Size(), 1u);
  EXPECT_TRUE(IsLoadIncomplete(c, path));
  EXPECT_THROW(SaveProblemFile(path, c), ProblemFileSaveError);
  EXPECT_EQ(cp_test::ReadBytes(path), text);
  EXPECT_NO_THROW(SaveProblemFile(File("other.cp"), c));
}

TEST_F(CpSaveTest, WriteFailureIsReportedAndTheFileKept) {
  const std::string path = File("kept.cp");
  Write(path, "1 #2 {W: Ke1 B: Ke8}\n");
  TProblemCollection c;
  LoadProblemFile(path, c, false);
  std::filesystem::create_directory(path + ".tmp");  // the temporary file cannot be opened
  try {
    SaveProblemFile(path, c);
    ADD_FAILURE() << "saved";
  } catch (const ProblemFileSaveError& e) {
    EXPECT_STREQ(e.what(), ("Error opening file: " + path).c_str());
  }
  EXPECT_EQ(cp_test::ReadBytes(path), "1 #2 {W: Ke1 B: Ke8}\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".BAK"));
  EXPECT_THROW(SaveProblemFile(File("missing/folder.cp"), c), ProblemFileSaveError);
}

TEST_F(CpSaveTest, MissingFileIsCreatedFromTheTemplate) {
  const std::string path = File("new.cp");
  TProblemCollection c;
  LoadProblemFile(path, c, true);
  ASSERT_EQ(c.Size(), 1u);
  EXPECT_EQ(c.Find(1)->m_sDescription, "Click here to change problem description");
  EXPECT_FALSE(CreateNewProblemFile(path, nullptr, 0));
  EXPECT_FALSE(CreateNewProblemFile(path, nullptr, 1));
  EXPECT_TRUE(CreateNewProblemFile(path, [](const std::wstring&, const std::wstring&) { return true; }, 1));
}

}  // namespace
