#include "app/core/fen_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/search/user_prompt.h"
#include "problems/cp_reader.h"
#include "tests/app/language_guard.h"
#include "tests/app/temp_paths.h"

namespace fs = std::filesystem;

namespace {

class RecordingPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text, TPromptAnswer) override {
    boxes.push_back(title + "|" + text);
    return kind == TPromptKind::Question ? answer : TPromptAnswer::Ok;
  }
  void RequestRepaint() override {}
  std::vector<std::string> boxes;
  TPromptAnswer answer = TPromptAnswer::Yes;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Two problems: a lone rook mate and a queen position.
const char kCollection[] =
    "UTF-8\n"
    "1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n\n"
    "2 #3\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n";

class FenCheckTest : public ::testing::Test {
 protected:
  FenCheckTest() : m_language(1) {
    LoadProblemText(kCollection, "fencheck.cp", m_collection);
    m_index = BuildPlacementIndex(m_collection);
    SetUserPrompt(&m_prompt);
  }
  ~FenCheckTest() override {
    SetUserPrompt(nullptr);
    std::error_code ec;
    fs::remove(m_input, ec);
    fs::remove(FenNotFoundFilePath(m_input.string()), ec);
  }
  TFenCheckReport Check(const std::string& bytes) {
    WriteAll(m_input, bytes);
    return CheckFenCodesOfFile(m_input.string(), m_index);
  }
  std::string SideFile() const { return FenNotFoundFilePath(m_input.string()); }

  LanguageGuard m_language;
  TProblemCollection m_collection;
  TPlacementIndex m_index;
  RecordingPrompt m_prompt;
  fs::path m_input = UniqueTempPath("fen_check_input", ".txt");
};

TEST(FenPlacement, FieldsAreRecognisedOnlyWhenWhole) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      // Only the two kings, followed by the other FEN fields: one field.
      {"8/8/8/8/8/8/8/K6k w - - 0 1", {"8/8/8/8/8/8/8/K6k"}},
      // Directly followed by a comma: no field.
      {"8/8/8/8/8/8/8/K6k, next", {}},
      // Two white kings; a rank of 7 squares; a rank of 9; 9 ranks; 7 ranks.
      {"8/8/8/8/8/8/8/KK5k", {}},
      {"8/8/8/8/8/8/7/K6k", {}},
      {"8/8/8/8/8/8/8/K7k", {}},
      {"8/8/8/8/8/8/8/8/K6k", {}},
      {"8/8/8/8/8/8/K6k", {}},
      // A '/' before the rank is full, a digit 9 or 0, a foreign letter.
      {"8/8/8/8/8/8/8/K6/k", {}},
      {"8/8/8/8/8/8/8/K9k", {}},
      {"8/8/8/8/8/8/8/K6x", {}},
      // Tabs and several fields; text around them; CR at the end.
      {"\t1. 4k3/8/8/8/8/8/8/R3K3\tand  k7/8/8/8/8/8/8/7K\r", {"4k3/8/8/8/8/8/8/R3K3", "k7/8/8/8/8/8/8/7K"}},
      // After punctuation the next token is tested again.
      {"(k7/8/8/8/8/8/8/7K)", {}},
      {"see: k7/8/8/8/8/8/8/7K", {"k7/8/8/8/8/8/8/7K"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFenPlacements(c.line), c.fields) << c.line;
  EXPECT_EQ(CanonicalFenPlacement("44/8/8/8/8/8/8/K33k"), "8/8/8/8/8/8/8/K6k");
  EXPECT_EQ(FenNotFoundFilePath("/x/list.txt"), "/x/list.txt.FENNotFound.txt");
}

TEST_F(FenCheckTest, MissingLinesGoToTheSideFileInOrder) {
  const TFenCheckReport report = Check(
      "Known: 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\r\n"
      "Unknown: 8/8/8/8/8/8/8/K6k w - - 0 1\r\n"
      "Malformed: 8/8/8/8/8/8/8/KK5k and 4k3/8/8/8/8/8/8/R3K3,\r\n"
      "Twice unknown: k7/8/8/8/8/8/8/7K k7/8/8/8/8/8/8/6K1\r\n"
      "Known again, written with split runs: 4k3/44/8/8/8/8/8/3QK3\n");
  EXPECT_TRUE(report.opened);
  EXPECT_TRUE(report.confirmed);
  EXPECT_FALSE(report.exceptionCaught);
  EXPECT_EQ(report.found, 5);
  const std::string twice = "Twice unknown: k7/8/8/8/8/8/8/7K k7/8/8/8/8/8/8/6K1";
  const std::vector<std::string> missing = {"Unknown: 8/8/8/8/8/8/8/K6k w - - 0 1", twice, twice};
  EXPECT_EQ(report.missingLines, missing);
  ASSERT_TRUE(report.sideFileWritten);
  EXPECT_EQ(ReadAll(SideFile()), "Unknown: 8/8/8/8/8/8/8/K6k w - - 0 1\n" + twice + "\n" + twice + "\n");
  ASSERT_EQ(m_prompt.boxes.size(), 2u);
  EXPECT_EQ(m_prompt.boxes[0].rfind("Information|All the file will be searched for FEN codes", 0), 0u);
  EXPECT_NE(m_prompt.boxes[0].find("will be written to file " + SideFile()), std::string::npos);
  EXPECT_EQ(m_prompt.boxes[1],
            "Information|5 FEN code(s) found.\n\n3 of them were not found in the current .cp file opened in program "
            "window.\n\nList of these FEN codes saved to file " +
                SideFile());
}

TEST_F(FenCheckTest, Windows1250LinesAreWrittenAsUtf8) {
  // "Zadanie \xB3\xF3d\x9F" is "Zadanie łódź" in Windows-1250.
  const TFenCheckReport report = Check("Zadanie \xB3\xF3" "d\x9F k7/8/8/8/8/8/8/7K\r\n");
  ASSERT_TRUE(report.sideFileWritten);
  EXPECT_EQ(ReadAll(SideFile()), "Zadanie \u0142\u00f3d\u017a k7/8/8/8/8/8/8/7K\n");
  // With the marker the same bytes are read as UTF-8.
  const TFenCheckReport utf8 = Check("UTF-8\nZadanie \u0142\u00f3d\u017a k7/8/8/8/8/8/8/7K\n");
  EXPECT_EQ(utf8.missingLines, std::vector<std::string>{"Zadanie \u0142\u00f3d\u017a k7/8/8/8/8/8/8/7K"});
}

TEST_F(FenCheckTest, SummariesWithoutMissingFields) {
  TFenCheckReport report = Check("nothing here, 8/8/8\n");
  EXPECT_EQ(report.found, 0);
  EXPECT_EQ(report.finalMessage, "No FEN codes found in this file");
  EXPECT_FALSE(fs::exists(SideFile()));

  report = Check("4k3/8/8/8/8/8/8/R3K3\n4k3/8/8/8/8/8/8/3QK3");
  EXPECT_EQ(report.found, 2);
  EXPECT_EQ(report.finalMessage,
            "All FEN codes found in this file are already present in the current .cp file opened in program window.");
  EXPECT_FALSE(fs::exists(SideFile()));
}

TEST_F(FenCheckTest, NoLeavesNoSideFileAndUnreadableFilesAreReported) {
  m_prompt.answer = TPromptAnswer::No;
  TFenCheckReport report = Check("k7/8/8/8/8/8/8/7K\n");
  EXPECT_TRUE(report.opened);
  EXPECT_FALSE(report.confirmed);
  EXPECT_EQ(report.found, 0);
  EXPECT_FALSE(fs::exists(SideFile()));
  EXPECT_EQ(m_prompt.boxes.size(), 1u);  // only the question

  m_prompt.boxes.clear();
  LanguageGuard polish(0);
  const std::string missing = (fs::temp_directory_path() / "no_such_dir_fen" / "x.txt").string();
  report = CheckFenCodesOfFile(missing, m_index);
  EXPECT_FALSE(report.opened);
  ASSERT_EQ(m_prompt.boxes.size(), 1u);
  EXPECT_EQ(m_prompt.boxes[0], "Informacja|B\u0142\u0105d otwarcia pliku " + missing);
}

TEST_F(FenCheckTest, ASideFileThatCannotBeCreatedIsReported) {
  // A folder stands where the side file should go.
  fs::create_directories(SideFile());
  const TFenCheckReport report = Check("k7/8/8/8/8/8/8/7K\n");
  EXPECT_FALSE(report.sideFileWritten);
  EXPECT_EQ(report.finalMessage, "Error opening file " + SideFile());
  fs::remove(SideFile());
}

TEST_F(FenCheckTest, LongLinesAreReadInPieces) {
  // A field straddling the piece boundary is not seen; one wholly inside
  // the second piece is, and only that piece is listed.
  const std::string field = "k7/8/8/8/8/8/8/7K";
  std::string line(kFenCheckPieceBytes - 5, 'x');
  line += " " + field + " ";  // cut in the middle
  line += std::string(100, 'y') + " " + field;
  const TFenCheckReport report = Check(line + "\n");
  EXPECT_EQ(report.found, 1);
  ASSERT_EQ(report.missingLines.size(), 1u);
  EXPECT_EQ(report.missingLines[0], line.substr(kFenCheckPieceBytes));
}

}  // namespace
