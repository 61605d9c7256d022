#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/command_ids.h"
#include "app/core/file_commands.h"
#include "app/core/view_state.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/problem.h"
#include "tests/app/language_guard.h"

namespace fs = std::filesystem;

namespace {

// Records every message and question and answers from a script (the
// default answer once the script is used up).
class ScriptedPrompt : public IUserPrompt {
 public:
  struct TShown {
    TPromptKind kind;
    std::string title;
    std::string text;
    TPromptAnswer offered;
  };
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text,
                    TPromptAnswer defaultAnswer) override {
    shown.push_back({kind, title, text, defaultAnswer});
    if (kind != TPromptKind::Question || answers.empty()) return kind == TPromptKind::Question ? defaultAnswer
                                                                                                : TPromptAnswer::Ok;
    const TPromptAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void RequestRepaint() override {}

  std::deque<TPromptAnswer> answers;
  std::vector<TShown> shown;
};

// Dialogs answered from fields; counts how often each was asked.
class TestHost : public TFileCommandHost {
 public:
  std::string ShowOpenFileDialog(const std::string& extension) override {
    ++openDialogs;
    EXPECT_EQ(extension, "cp");
    return openAnswer;
  }
  std::string ShowSaveFileDialog(const std::string& extension) override {
    ++saveDialogs;
    EXPECT_EQ(extension, "cp");
    return saveAnswer;
  }
  void SetCaptionPath(const std::string& path) override { caption = path; }

  std::string openAnswer;
  std::string saveAnswer;
  std::string caption = "-";
  int openDialogs = 0;
  int saveDialogs = 0;
};

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("file_commands_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ResetOpenCollection();
    SetUserPrompt(&prompt);
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    ResetOpenCollection();
    fs::remove_all(folder_);
  }
  static void ResetOpenCollection() {
    StopCollectionWatch();
    {
      platform::CriticalSectionGuard guard(CollectionLock());
      OpenCollection().Clear();
    }
    TViewState& view = ViewState();
    view.currentId = -1;
    view.shownBoard = nullptr;
    view.history.clear();
    view.historyIndex = -1;
    view.positionSettingMode = false;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  void Open(const std::string& path) {
    OpenProblemFile(host, path, false);
    ASSERT_EQ(OpenCollection().m_sFilePath, path) << LastText();
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const auto& [id, problem] : OpenCollection().Problems()) ids.push_back(id);
    return ids;
  }
  std::string LastText() const { return prompt.shown.empty() ? std::string() : prompt.shown.back().text; }

  LanguageGuard english_{1};
  fs::path folder_;
  ScriptedPrompt prompt;
  TestHost host;
};

const char* kThree =
    "1 #2 {W: Ke1, Qd1 B: Ke8}\n"
    "2 #2 {W: Ke1, Rh1 B: Ke8}\n"
    "3 #3 {W: Ke1, Bc1, Nb1 B: Ke8}\n";

TEST_F(FileCommandsTest, OpenEditSaveReloadKeepsEverything) {
  const std::string path = Write("three.cp", kThree);
  Open(path);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ViewState().currentId, 1);
  EXPECT_EQ(host.caption, path);
  EXPECT_EQ(ViewState().statusText,
            "The opened file contains 3 chess problem(s)\nYou can find sample compositions in file sample_problems.cp "
            "(Ctrl+O or from menu: File->Open file...)");
  ASSERT_TRUE(IsCollectionWatched());

  CurrentProblem()->m_sDescription = "Edited description";
  OpenCollection().Find(3)->m_sDescription = "Third";
  EXPECT_TRUE(IsCurrentProblemChanged());
  ASSERT_TRUE(RunFileCommand(kAccSaveChanges, host));  // Ctrl+S
  EXPECT_TRUE(prompt.shown.empty()) << LastText();
  EXPECT_FALSE(IsCurrentProblemChanged());
  EXPECT_EQ(Read(path + ".BAK"), kThree);
  EXPECT_FALSE(CheckCollectionFileChanged()) << "the program's own save is no outside change";

  ResetOpenCollection();
  Open(path);
  ASSERT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(OpenCollection().Find(1)->m_sDescription, "Edited description");
  EXPECT_EQ(OpenCollection().Find(3)->m_sDescription, "Third");
  EXPECT_EQ((OpenCollection().Find(3)->m_shPlies.load() + 1) / 2, 3);
  EXPECT_FALSE(IsCurrentProblemChanged());
}

TEST_F(FileCommandsTest, PartlyLoadedFileIsNeverSavedOver) {
  const std::string text = "1 #2 {W: Ke1, Qd1 B: Ke8}\n2 #2 {W: Ke1 B: Ke8 X}\n3 #2 {W: Ke1, Rh1 B: Ke8}\n";
  const std::string path = Write("broken.cp", text);
  OpenProblemFile(host, path, false);
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].title, "An error occurred");
  EXPECT_NE(prompt.shown[0].text.find("when loading file"), std::string::npos) << prompt.shown[0].text;
  EXPECT_EQ(ViewState().statusText, "Error opening file");
  // What is left: the one two-king problem, no file name, setting mode on.
  ASSERT_EQ(Ids(), (std::vector<int32_t>{1}));
  const TChessboard* start = OpenCollection().Find(1)->StartPosition();
  int men = 0;
  for (FigureCode figure : start->m_aBoard) men += figure != 0;
  EXPECT_EQ(men, 2);
  EXPECT_EQ(start->m_aBoard[MakeSquare(4, 0)], WHITE_KING);
  EXPECT_EQ(start->m_aBoard[MakeSquare(4, 7)], BLACK_KING);
  EXPECT_TRUE(OpenCollection().m_sFilePath.empty());
  EXPECT_TRUE(ViewState().positionSettingMode);

  // Saving goes through the dialog; the broken file's name is refused.
  host.saveAnswer = path;
  EXPECT_FALSE(SaveChanges(host));
  EXPECT_EQ(host.saveDialogs, 1);
  EXPECT_EQ(LastText(), "Error writing to file");
  EXPECT_EQ(Read(path), text);
  EXPECT_FALSE(fs::exists(path + ".BAK"));
}

TEST_F(FileCommandsTest, EmptyFileAndCancelledDialogs) {
  OpenProblemFile(host, Write("empty.cp", ""), false);
  EXPECT_TRUE(prompt.shown.empty()) << LastText();
  ASSERT_EQ(Ids(), (std::vector<int32_t>{1}));
  EXPECT_TRUE(OpenCollection().m_sFilePath.empty());
  EXPECT_TRUE(ViewState().positionSettingMode);

  // Open with a cancelled dialog changes nothing.
  RunFileCommand(kAccOpenFile, host);
  EXPECT_EQ(host.openDialogs, 1);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));

  // A never-named collection saves through the dialog; cancelling it makes
  // the save prompt report "Error saving to file" and stop the command.
  CurrentProblem()->m_sDescription = "x";
  prompt.answers = {TPromptAnswer::Yes};
  EXPECT_EQ(PromptSaveProblemChanges(host, false), 1);
  EXPECT_EQ(host.saveDialogs, 1);
  EXPECT_EQ(LastText(), "Error saving to file");
  EXPECT_EQ(prompt.shown.front().text, SaveChangesQuestionText());
  EXPECT_EQ(prompt.shown.front().offered, TPromptAnswer::Cancel);  // Yes, No and Cancel
}

TEST_F(FileCommandsTest, SavePromptAnswers) {
  struct TCase {
    TPromptAnswer answer;
    int8_t result;
    std::string description;  // of problem 1 afterwards, in memory and on disk
    bool written;
  };
  const TCase cases[] = {
      {TPromptAnswer::Cancel, 1, "changed", false},
      {TPromptAnswer::No, 0, "", false},
      {TPromptAnswer::Yes, 0, "changed", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    const std::string path = Write("prompt.cp", kThree);
    ResetOpenCollection();
    Open(path);
    CurrentProblem()->m_sDescription = "changed";
    prompt.answers = {c.answer};
    EXPECT_EQ(PromptSaveProblemChanges(host, false), c.result);
    EXPECT_EQ(CurrentProblem()->m_sDescription, c.description);
    EXPECT_EQ(Read(path).find("changed") != std::string::npos, c.written);
  }
  // A never-saved problem thrown away is dropped: -1, the last problem is current.
  const std::string path = Write("prompt.cp", kThree);
  ResetOpenCollection();
  Open(path);
  const int32_t id = OpenCollection().NextFreeId();
  auto made = std::make_unique<TProblem>();
  made->m_nId = id;
  OpenCollection().Insert(std::move(made));
  ViewState().currentId = id;
  SnapshotCurrentProblem(true);
  prompt.answers = {TPromptAnswer::No};
  EXPECT_EQ(PromptSaveProblemChanges(host, false), -1);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ViewState().currentId, 3);
}

TEST_F(FileCommandsTest, AppendProblemsFromAnotherFile) {
  const std::string path = Write("main.cp", kThree);
  Open(path);
  ViewState().currentId = 2;
  SnapshotCurrentProblem(false);
  // Problem 1's position with the same stipulation, problem 2's with another,
  // and one new position.
  host.openAnswer = Write("more.cp",
                          "7 #2 {W: Ke1, Qd1 B: Ke8}\n"
                          "8 #3 {W: Ke1, Rh1 B: Ke8}\n"
                          "9 #4 {W: Ke1, Pa2 B: Ke8}\n");
  prompt.answers = {TPromptAnswer::No};
  RunFileCommand(kCmdAppendProblems, host);
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].kind, TPromptKind::Question);
  EXPECT_EQ(prompt.shown[0].text,
            "Appended problems: 1\nMoreover some problems differ only by stipulation (#n): \n2 #2 vs. #3"
            "\n\nDo you want to save changes? (select 'No' to reject them)");
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3})) << "No rejects the appended problem";
  EXPECT_EQ(ViewState().currentId, 2);

  prompt.answers = {TPromptAnswer::Yes};
  RunFileCommand(kCmdAppendProblems, host);
  ASSERT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(OpenCollection().Find(4)->m_nId, 4);
  EXPECT_EQ((OpenCollection().Find(4)->m_shPlies.load() + 1) / 2, 4);
  EXPECT_EQ(ViewState().currentId, 2);
  EXPECT_NE(Read(path).find("4 #4"), std::string::npos) << Read(path);

  // Everything already there: a report with OK only, nothing changes.
  host.openAnswer = Write("same.cp", "5 #2 {W: Ke1, Qd1 B: Ke8}\n");
  RunFileCommand(kCmdAppendProblems, host);
  EXPECT_EQ(prompt.shown.back().kind, TPromptKind::Information);
  EXPECT_EQ(prompt.shown.back().title, "Information");
  EXPECT_EQ(prompt.shown.back().text, "Appended problems: 0");
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4}));

  // A file that does not load: its error, the collection as it was.
  host.openAnswer = Write("bad.cp", "1 #2 {W: Ke1 B: Ke8 X}\n");
  RunFileCommand(kCmdAppendProblems, host);
  EXPECT_EQ(prompt.shown.back().title, "An error occurred");
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(FileCommandsTest, RemoveProblemsPresentInAnotherFile) {
  const std::string path = Write("main.cp", kThree);
  Open(path);
  ASSERT_EQ(ViewState().currentId, 1);
  host.openAnswer = Write("drop.cp",
                          "1 #5 {W: Ke1, Qd1 B: Ke8}\n"     // the current problem: kept
                          "2 #7 {W: Ke1, Bc1, Nb1 B: Ke8}\n" // problem 3 (any stipulation)
                          "3 #2 {W: Ke1, Pb2 B: Ke8}\n");   // not in the collection
  const std::string report =
      "Removed problems: 1\nWarning: the current problem cannot be removed."
      "\n\nDo you want to save changes? (select 'No' to reject them)";
  prompt.answers = {TPromptAnswer::No};
  RunFileCommand(kCmdRemoveProblemsInFile, host);
  EXPECT_EQ(LastText(), report);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(OpenCollection().Find(3)->StartPosition()->m_aBoard[MakeSquare(1, 0)], WHITE_KNIGHT);

  prompt.answers = {TPromptAnswer::Yes};
  RunFileCommand(kCmdRemoveProblemsInFile, host);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(ViewState().currentId, 1);
  EXPECT_EQ(Read(path).find("3 #3"), std::string::npos) << Read(path);

  // Only the current problem matches: 0 removed, the warning, OK only.
  host.openAnswer = Write("current.cp", "4 #2 {W: Ke1, Qd1 B: Ke8}\n");
  RunFileCommand(kCmdRemoveProblemsInFile, host);
  EXPECT_EQ(prompt.shown.back().kind, TPromptKind::Information);
  EXPECT_EQ(LastText(), "Removed problems: 0\nWarning: the current problem cannot be removed.");
}

TEST_F(FileCommandsTest, TagSetFromAnotherFile) {
  ViewState().knownTags.clear();
  host.openAnswer = Write("tags_utf8.cp", "UTF-8\n//#TAGS\n//#miniatura\n//#zażółć\r\nend\n//#not a tag\n");
  RunFileCommand(kCmdAppendTagsFromFile, host);
  EXPECT_EQ(ViewState().knownTags, (std::set<std::string>{"miniatura", "zażółć"}));

  ViewState().knownTags.clear();
  host.openAnswer = Write("tags_cp1250.cp", std::string("//#TAGS\n//#\xBF\xF3\xB3w\n"));  // "żółw" in Windows-1250
  RunFileCommand(kCmdAppendTagsFromFile, host);
  EXPECT_EQ(ViewState().knownTags, (std::set<std::string>{"żółw"}));

  host.openAnswer = (folder_ / "missing.cp").string();
  RunFileCommand(kCmdAppendTagsFromFile, host);
  EXPECT_EQ(LastText(), "Error reading file.");
}

TEST_F(FileCommandsTest, NewFileWritesTheTemplateAndOpensIt) {
  const std::string path = (folder_ / "fresh.cp").string();
  host.saveAnswer = path;
  RunFileCommand(kCmdNewFile, host);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(OpenCollection().m_sFilePath, path);
  EXPECT_FALSE(OpenCollection().Empty());
  EXPECT_FALSE(RunFileCommand(kCmdNextProblem, host));
}

// A position that another problem already has: asked once (also when the
// save goes through the dialog); No is a finished save that writes nothing.
TEST_F(FileCommandsTest, SaveAsksAboutTheSamePositionOnce) {
  const std::string text = "1 #2 {W: Ke1, Qd1 B: Ke8}\n4 #3 {W: Ke1, Qd1 B: Ke8}\n";
  const std::string path = Write("dup.cp", text);
  Open(path);
  OpenCollection().Find(4)->m_sDescription = "Twin";
  CurrentProblem()->m_sDescription = "changed";
  prompt.answers = {TPromptAnswer::No};
  EXPECT_TRUE(SaveChanges(host));
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(LastText(),
            "The same position already exists in this file as the following problem:\n4. #3 Twin"
            "\n\nDo you want to save changes anyway?");
  EXPECT_EQ(Read(path), text);
  EXPECT_TRUE(IsCurrentProblemChanged());

  OpenCollection().m_sFilePath.clear();
  host.saveAnswer = (folder_ / "copy.cp").string();
  prompt.answers = {TPromptAnswer::Yes};
  EXPECT_TRUE(SaveChanges(host));
  EXPECT_EQ(prompt.shown.size(), 2u);
  EXPECT_EQ(host.saveDialogs, 1);
  EXPECT_EQ(host.caption, host.saveAnswer);
  EXPECT_NE(Read(host.saveAnswer).find("changed"), std::string::npos);
  EXPECT_FALSE(IsCurrentProblemChanged());
}

// A running solve: open asks first; No, or a window that cannot stop the
// solve, changes nothing; Yes with a stop opens the file.
TEST_F(FileCommandsTest, OpenAsksBeforeStoppingSolves) {
  class StoppingHost : public TestHost {
   public:
    bool StopAllSolving() override {
      ++stops;
      RegisterSolvingThread(false, 42);
      return true;
    }
    int stops = 0;
  };
  const std::string path = Write("solving.cp", kThree);
  struct TCase {
    TPromptAnswer answer;
    bool canStop;
    bool opened;
  };
  for (const TCase& c : {TCase{TPromptAnswer::No, true, false}, TCase{TPromptAnswer::Yes, false, false},
                         TCase{TPromptAnswer::Yes, true, true}}) {
    ResetOpenCollection();
    prompt.shown.clear();
    RegisterSolvingThread(true, 42);
    StoppingHost stopping;
    TestHost plain;
    prompt.answers = {c.answer};
    OpenProblemFile(c.canStop ? static_cast<TFileCommandHost&>(stopping) : plain, path, false);
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown[0].text, StopThreadsQuestionText());
    EXPECT_EQ(OpenCollection().Size(), c.opened ? 3u : 0u);
    EXPECT_EQ(IsAnySolveRunning(), !c.opened);
    RegisterSolvingThread(false, 42);
  }
}

// ---- the watch's bookkeeping and the reload ----

TEST(CollectionPathSplit, FolderAndFileName) {
  struct TCase {
    const char* path;
    const char* folder;
    const char* file;
  };
  const TCase cases[] = {{"a.cp", ".", "a.cp"},
                         {"", ".", ""},
                         {"/tmp/x/a.cp", "/tmp/x", "a.cp"},
                         {"c:\\data\\b.cp", "c:\\data", "b.cp"},
                         {"/a.cp", "", "a.cp"}};
  for (const TCase& c : cases) {
    std::string folder, file;
    SplitCollectionPath(c.path, folder, file);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(file, c.file) << c.path;
  }
}

// Rewrites the file as another program would, with a later time.
void ChangeOutside(const std::string& path, const std::string& text) {
  const auto before = fs::last_write_time(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::last_write_time(path, before + std::chrono::seconds(5));
}

TEST_F(FileCommandsTest, OutsideChangeAsksAndReloads) {
  const std::string path = Write("watched.cp", kThree);
  Open(path);
  EXPECT_FALSE(OnCollectionFolderChanged(host)) << "nothing changed yet";

  ChangeOutside(path, "1 #2 {W: Ke1, Qd1 B: Ke8}\n5 #4 {W: Ke1, Pa2 B: Ke8}\n");
  prompt.answers = {TPromptAnswer::No};
  EXPECT_TRUE(OnCollectionFolderChanged(host));
  EXPECT_EQ(LastText(), OutsideChangeQuestionText());
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3})) << "No keeps the problems";
  EXPECT_FALSE(OnCollectionFolderChanged(host)) << "the new time was recorded";

  ChangeOutside(path, "1 #2 {W: Ke1, Qd1 B: Ke8}\n5 #4 {W: Ke1, Pa2 B: Ke8}\n");
  prompt.answers = {TPromptAnswer::Yes};
  EXPECT_TRUE(OnCollectionFolderChanged(host));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(ViewState().currentId, 1);
  EXPECT_EQ(OpenCollection().m_sFilePath, path);
  EXPECT_TRUE(IsCollectionWatched());

  // Unsaved changes: a warning only, nothing reloaded.
  CurrentProblem()->m_sDescription = "mine";
  ChangeOutside(path, kThree);
  const size_t before = prompt.shown.size();
  EXPECT_TRUE(OnCollectionFolderChanged(host));
  ASSERT_EQ(prompt.shown.size(), before + 1);
  EXPECT_EQ(prompt.shown.back().kind, TPromptKind::Warning);
  EXPECT_EQ(prompt.shown.back().title, "Information");
  EXPECT_EQ(LastText(), OutsideChangeWarningText());
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 5}));
}

TEST_F(FileCommandsTest, ReloadOfAnEmptiedFileKeepsTheProblems) {
  const std::string path = Write("emptied.cp", kThree);
  Open(path);
  ViewState().currentId = 2;
  SnapshotCurrentProblem(false);
  ChangeOutside(path, "");
  prompt.answers = {TPromptAnswer::Yes};
  EXPECT_TRUE(OnCollectionFolderChanged(host));
  EXPECT_EQ(prompt.shown.back().title, "An error occurred");
  EXPECT_EQ(LastText(), "File cannot be empty.");
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ViewState().currentId, 2);
  EXPECT_TRUE(IsCurrentProblemChanged()) << "so that Save is offered";
  EXPECT_TRUE(IsCollectionWatched());
  // Saving puts the problems back into the file.
  ASSERT_TRUE(SaveChanges(host));
  EXPECT_NE(Read(path).find("3 #3"), std::string::npos);
}

TEST_F(FileCommandsTest, TextsInEveryLanguage) {
  for (int language : {0, 1, 2}) {
    LanguageGuard guard(language);
    EXPECT_FALSE(SaveChangesQuestionText().empty());
    EXPECT_NE(OutsideChangeQuestionText(), OutsideChangeWarningText());
  }
  LanguageGuard polish(0);
  EXPECT_EQ(SaveChangesQuestionText(), "W bieżącym zadaniu są zmiany.\nCzy chcesz je zapisać?");
  LanguageGuard ukrainian(2);
  EXPECT_EQ(StopThreadsQuestionText(), "Усі активні потоки пошуку мату буде зупинено.\nБажаєте продовжити?");
}

}  // namespace
