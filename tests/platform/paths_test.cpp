#include "platform/paths.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(PathsTest, ConvertsWindowsStyleNames) {
  const fs::path here = fs::current_path();
  struct Case {
    std::string name;
    fs::path expected;
  };
  const Case cases[] = {
      {".\\SavedTmpSyzygyData\\x.lichess", here / "SavedTmpSyzygyData/x.lichess"},
      {"\\Precalc\\", here / "Precalc/"},
      {"\\CustomPrecalc\\P_no_move.precalc.lz4", here / "CustomPrecalc/P_no_move.precalc.lz4"},
      {".\\\\tmp", here / "tmp"},
      {".\\", here},
      {"./MovesLogger_problem1_thread2.log", here / "MovesLogger_problem1_thread2.log"},
      {"/data/work\\Precalc\\QRr_.precalc", "/data/work/Precalc/QRr_.precalc"},
      {"CustomPrecalc\\P_no_move.precalc.lz4", "CustomPrecalc/P_no_move.precalc.lz4"},
      {"..\\up\\file.cp", "../up/file.cp"},
      {"options.ini", "options.ini"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToLocalPath(c.name), c.expected) << c.name;
}

TEST(PathsTest, WorkingFolderIsCurrentFolder) {
  EXPECT_EQ(WorkingFolder(), fs::current_path());
}

TEST(PathsTest, DataFolderFollowsOverrideThenXdg) {
  fs::path base = fs::temp_directory_path() /
                  ("platform_paths_test_" + std::to_string(::getpid()));
  fs::remove_all(base);
  {
    ScopedEnv own("PROBLEMY_DATA_DIR", (base / "own").c_str());
    EXPECT_EQ(DataFolder(), base / "own");
    EXPECT_TRUE(fs::is_directory(base / "own"));
  }
  {
    ScopedEnv own("PROBLEMY_DATA_DIR", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", (base / "xdg").c_str());
    EXPECT_EQ(DataFolder(), base / "xdg" / "problemy-szachowe");
    EXPECT_TRUE(fs::is_directory(base / "xdg" / "problemy-szachowe"));
  }
  {
    ScopedEnv own("PROBLEMY_DATA_DIR", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", (base / "home").c_str());
    EXPECT_EQ(DataFolder(), base / "home" / ".local" / "share" / "problemy-szachowe");
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace platform
