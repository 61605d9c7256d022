#include <gtest/gtest.h>
#include <unistd.h>

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/file_commands.h"
#include "app/core/view_state.h"
#include "app/gui/collection_watch.h"
#include "app/gui/file_dialogs.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "tests/app/language_guard.h"

namespace fs = std::filesystem;

namespace {

// Answers every question with a fixed answer and records the texts.
class RecordingPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind kind, const std::string&, const std::string& text, TPromptAnswer) override {
    texts.push_back(text);
    return kind == TPromptKind::Question ? answer : TPromptAnswer::Ok;
  }
  void RequestRepaint() override {}
  TPromptAnswer answer = TPromptAnswer::Yes;
  std::vector<std::string> texts;
};

class CollectionWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("collection_watch_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "watched.cp").string();
    std::ofstream(path_, std::ios::binary) << "1 #2 {W: Ke1, Qd1 B: Ke8}\n2 #2 {W: Ke1, Rh1 B: Ke8}\n";
    SetUserPrompt(&prompt);
    SetFileDialogFunction(nullptr);
    Reset();
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    SetFileDialogFunction(nullptr);
    Reset();
    fs::remove_all(folder_);
  }
  static void Reset() {
    StopCollectionWatch();
    {
      platform::CriticalSectionGuard guard(CollectionLock());
      OpenCollection().Clear();
    }
    ViewState().currentId = -1;
    ViewState().shownBoard = nullptr;
  }
  void ChangeOutside(const std::string& text) {
    const auto before = fs::last_write_time(path_);
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    fs::last_write_time(path_, before + std::chrono::seconds(5));
  }

  LanguageGuard english_{1};
  fs::path folder_;
  std::string path_;
  RecordingPrompt prompt;
};

// The system watch (no poll) notices the outside change on its own, asks on
// the GUI thread and reloads on Yes.
TEST_F(CollectionWatchTest, NoticesAnOutsideChangeAndReloads) {
  TFileCommandHost host;
  OpenProblemFile(host, path_, false);
  ASSERT_EQ(OpenCollection().Size(), 2u);
  CollectionWatch watch(host, nullptr, 0);
  EXPECT_EQ(watch.WatchedFolderPath().toStdString(), folder_.string());

  ChangeOutside("1 #2 {W: Ke1, Qd1 B: Ke8}\n2 #2 {W: Ke1, Rh1 B: Ke8}\n3 #3 {W: Ke1, Pa2 B: Ke8}\n");
  QTRY_COMPARE_WITH_TIMEOUT(prompt.texts.size(), size_t{1}, 5000);
  EXPECT_EQ(prompt.texts[0], OutsideChangeQuestionText());
  EXPECT_EQ(OpenCollection().Size(), 3u);

  // A change of another file of the folder asks nothing.
  std::ofstream((folder_ / "other.txt").string()) << "x";
  QTest::qWait(300);
  EXPECT_FALSE(watch.CheckNow());
  EXPECT_EQ(prompt.texts.size(), 1u);
}

// While a solve runs the watch waits; the change is reported after it ends.
TEST_F(CollectionWatchTest, WaitsWhileASolveRuns) {
  TFileCommandHost host;
  OpenProblemFile(host, path_, false);
  CollectionWatch watch(host, nullptr, 0);
  RegisterSolvingThread(true, 1);
  ChangeOutside("1 #2 {W: Ke1, Qd1 B: Ke8}\n");
  QTest::qWait(300);
  EXPECT_FALSE(watch.CheckNow());
  EXPECT_TRUE(prompt.texts.empty());
  RegisterSolvingThread(false, 1);
  EXPECT_TRUE(watch.CheckNow());
  EXPECT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(OpenCollection().Size(), 1u);
}

// The window's host: dialogs through the replaceable function, the caption
// from the base title and the path, and a save under a new name moves the
// watch to the new folder.
TEST_F(CollectionWatchTest, WindowHostDialogsAndCaption) {
  EXPECT_EQ(FileDialogFilter("cp").toStdString(), "CP Files (*.cp)");
  EXPECT_EQ(FileDialogFilter(".cp").toStdString(), "CP Files (*.cp)");
  QMainWindow window;
  GuiFileCommandHost host(&window, "Problemy");
  const fs::path other = folder_ / "sub";
  fs::create_directories(other);
  const std::string target = (other / "copy.cp").string();
  std::vector<std::string> asked;
  SetFileDialogFunction([&](bool save, const std::string& extension) {
    asked.push_back(std::string(save ? "save:" : "open:") + extension);
    return save ? target : path_;
  });
  ASSERT_TRUE(RunFileCommand(122, host));  // open through the dialog
  EXPECT_EQ(window.windowTitle().toStdString(), "Problemy - " + path_);
  CollectionWatch watch(host, nullptr, 0);
  ASSERT_TRUE(RunFileCommand(124, host));  // save as
  EXPECT_EQ(asked, (std::vector<std::string>{"open:cp", "save:cp"}));
  EXPECT_EQ(window.windowTitle().toStdString(), "Problemy - " + target);
  ASSERT_TRUE(fs::exists(target));
  watch.Rearm();
  EXPECT_EQ(watch.WatchedFolderPath().toStdString(), other.string());
  EXPECT_FALSE(watch.CheckNow()) << "the program's own save is no outside change";
  EXPECT_TRUE(prompt.texts.empty());
}

}  // namespace
