#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/heuristics/relaxation.h"
#include "engine/search/batch_solve.h"
#include "engine/search/first_move_drivers.h"
#include "engine/search/scheduler.h"
#include "engine/search/user_prompt.h"
#include "platform/machine.h"
#include "platform/solver_error.h"
#include "problems/options_file.h"
#include "storage/precalc/precalc_flag_standin.h"
#include "storage/registers/register_options.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t k16GiB = 16384ull << 20;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Records every message instead of showing it.
class TRecordingPrompt : public IUserPrompt {
 public:
  struct TCall {
    TPromptKind m_nKind;
    std::string m_sTitle;
    std::string m_sText;
  };
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text,
                    TPromptAnswer defaultAnswer) override {
    m_vCalls.push_back({kind, title, text});
    return defaultAnswer;
  }
  void RequestRepaint() override {}
  std::vector<TCall> m_vCalls;
};

// A fresh folder per test, the recording prompt installed, and the
// process-wide settings restored afterwards.
class OptionsFile : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    m_Folder = fs::temp_directory_path() /
               ("options_file_test_" + std::to_string(platform::ProcessId()) + "_" + info->name());
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder);
    m_Saved = CurrentOptionValues();
    SetUserPrompt(&m_Prompt);
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    ApplyOptionValues(m_Saved);
    fs::remove_all(m_Folder);
  }
  std::string Ini(const std::string& content) {
    const fs::path path = m_Folder / "options.ini";
    WriteBytes(path, content);
    return path.string();
  }
  std::string Path() const { return (m_Folder / "options.ini").string(); }

  fs::path m_Folder;
  TOptionValues m_Saved;
  TRecordingPrompt m_Prompt;
};

}  // namespace

TEST(ProfileInteger, ReadsAsTheProfileFunctions) {
  struct TCase {
    std::optional<std::string> value;
    uint32_t expected;
  };
  const TCase cases[] = {
      {std::nullopt, 77}, {"", 77},         {"12", 12},  {"12abc", 12},         {"abc", 0},
      {"-1", 0xFFFFFFFFu}, {"+5", 5},        {"0x10", 0}, {"  42", 42},          {"4294967297", 1},
      {"3.9", 3},          {"-", 0},         {"007", 7},  {"1 2", 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ProfileInteger(c.value, 77), c.expected) << (c.value ? "\"" + *c.value + "\"" : "missing");
}

TEST(ProfileFile, FindsKeysAsTheProfileFunctions) {
  const TProfileFile file = TProfileFile::Parse(
      "top=0\n"
      "; comment=5\n"
      "[other]\nQuickMode=7\n"
      "[ Chess ]\n"
      "  quickmode = 3  \n"
      "QuickMode=4\n"
      "Path=\"a b\"\n"
      "Single='c'\n"
      "Odd=\"d\n"
      "Empty=\n"
      "NoValue\n"
      "[chess]\nLate=9\n");
  EXPECT_EQ(file.Get("chess", "QuickMode"), "3");  // first occurrence, any case, blanks dropped
  EXPECT_EQ(file.Get("other", "quickMODE"), "7");
  EXPECT_EQ(file.Get("chess", "Path"), "a b");
  EXPECT_EQ(file.Get("chess", "Single"), "c");
  EXPECT_EQ(file.Get("chess", "Odd"), "\"d");
  EXPECT_EQ(file.Get("chess", "Empty"), "");
  EXPECT_EQ(file.Get("chess", "Late"), "9");  // a repeated section is searched too
  EXPECT_EQ(file.Get("chess", "NoValue"), std::nullopt);
  EXPECT_EQ(file.Get("chess", "top"), std::nullopt);
  EXPECT_EQ(file.Get("chess", "; comment"), std::nullopt);
  EXPECT_EQ(file.Get("missing", "QuickMode"), std::nullopt);
}

TEST(ProfileFile, ReadsLfCrlfUtf8AndWindows1250Alike) {
  const std::string lf = "[chess]\nPrecalcPath=/dane/\xC4\x85\nLogMoves=1\n";
  std::string crlf = "[chess]\r\nPrecalcPath=/dane/\xC4\x85\r\nLogMoves=1\r\n";
  const std::string bom = "\xEF\xBB\xBF" + lf;
  const std::string cp1250 = "[chess]\r\nPrecalcPath=/dane/\xB9\r\nLogMoves=1";
  for (const std::string& bytes : {lf, crlf, bom, cp1250}) {
    const TProfileFile file = TProfileFile::Parse(bytes);
    EXPECT_EQ(file.Get("chess", "PrecalcPath"), "/dane/\xC4\x85");
    EXPECT_EQ(file.Get("chess", "LogMoves"), "1");
  }
}

TEST(ProfileFile, SettingAValueKeepsEverythingElse) {
  const std::string original =
      "; settings of the program\r\n"
      "[window]\r\n"
      "Left=10\r\n"
      "\r\n"
      "[chess]\r\n"
      "Unknown=abc\r\n"
      "quickmode=1\r\n"
      "; a comment in the section\r\n"
      "\r\n"
      "[tail]\r\n"
      "QuickMode=5\r\n";
  TProfileFile file = TProfileFile::Parse(original);
  EXPECT_EQ(file.Serialize(), original);
  file.Set("chess", "QuickMode", "0");
  file.Set("chess", "NewKey", "7");
  file.Set("fresh", "A", "b");
  EXPECT_EQ(file.Serialize(),
            "; settings of the program\r\n"
            "[window]\r\n"
            "Left=10\r\n"
            "\r\n"
            "[chess]\r\n"
            "Unknown=abc\r\n"
            "quickmode=0\r\n"
            "; a comment in the section\r\n"
            "NewKey=7\r\n"
            "\r\n"
            "[tail]\r\n"
            "QuickMode=5\r\n"
            "[fresh]\r\n"
            "A=b\r\n");
  // A file without a final line break, and one written in Windows-1250, come
  // back in UTF-8 with LF breaks.
  TProfileFile cp = TProfileFile::Parse("[chess]\nPrecalcPath=\xB9");
  cp.Set("chess", "LogMoves", "1");
  EXPECT_EQ(cp.Serialize(), "[chess]\nPrecalcPath=\xC4\x85\nLogMoves=1\n");
  EXPECT_EQ(TProfileFile::Parse("").Serialize(), "");
}

TEST_F(OptionsFile, MissingFileGivesTheDefaults) {
  const TOptionValues values = ReadOptionValues((m_Folder / "none.ini").string(), k16GiB);
  TOptionValues expected;
  expected.TempRegMemoryLimitMB = 3276;
  expected.SchedulerWorkerCap = 3276;
  expected.PrecalcMemoryQuota = k16GiB / 5;
  EXPECT_EQ(values, expected);
  EXPECT_TRUE(m_Prompt.m_vCalls.empty());
  // An empty value reads as the default too; a malformed number by its leading digits.
  const TOptionValues odd = ReadOptionValues(Ini("[chess]\nMinimizeToTray=\nMultithreadingLevels=2x\nQuickMode=no\n"), 0);
  EXPECT_EQ(odd.MinimizeToTray, 2);
  EXPECT_EQ(odd.MultithreadingLevels, 2);
  EXPECT_FALSE(odd.QuickMode);
}

// Each row: the file's "chess" section, what is held, and the text that
// SaveOptions writes back for the key (empty: a key it does not write).
TEST_F(OptionsFile, EdgeCases) {
  struct TCase {
    const char* name;
    std::string section;
    std::function<int64_t(const TOptionValues&)> held;
    int64_t expected;
    const char* key;
    const char* written;
  };
  const auto schedulerLevels = [](const TOptionValues& v) { return int64_t{v.SchedulerLevels}; };
  const TCase cases[] = {
      {"SchedulerLevels stored 5", "SchedulerLevels=5", schedulerLevels, 6, "SchedulerLevels", "5"},
      {"SchedulerLevels missing", "", schedulerLevels, 6, "SchedulerLevels", "5"},
      {"SchedulerLevels 0", "SchedulerLevels=0", schedulerLevels, 1, "SchedulerLevels", "0"},
      {"SchedulerLevels 65535 wraps in 16 bits", "SchedulerLevels=65535", schedulerLevels, 0, "SchedulerLevels",
       "65535"},
      {"sort indications 7", "UseMainVariantAsSortIndications=7",
       [](const TOptionValues& v) { return int64_t{v.UseMainVariantAsSortIndications}; }, 2,
       "UseMainVariantAsSortIndications", "2"},
      {"sort indications 1", "UseMainVariantAsSortIndications=1",
       [](const TOptionValues& v) { return int64_t{v.UseMainVariantAsSortIndications}; }, 1,
       "UseMainVariantAsSortIndications", "1"},
      {"second instance 9", "WarnAboutSecondInstanceOfProgram=9",
       [](const TOptionValues& v) { return int64_t{v.WarnAboutSecondInstanceOfProgram}; }, 9,
       "WarnAboutSecondInstanceOfProgram", "2"},
      {"predefined indications 5", "UsePredefinedIndications=5",
       [](const TOptionValues& v) { return int64_t{v.UsePredefinedIndications}; }, 5, "UsePredefinedIndications",
       "2"},
      {"MultithreadingLevels 3 kept", "MultithreadingLevels=3",
       [](const TOptionValues& v) { return int64_t{v.MultithreadingLevels}; }, 3, "MultithreadingLevels", "3"},
      {"precalculated data off", "MaxMemRatioForPrecalculatedData=0",
       [](const TOptionValues& v) { return static_cast<int64_t>(v.PrecalcMemoryQuota); }, 0,
       "MaxMemRatioForPrecalculatedData", "0"},
      {"temp register 20 % of 16 GiB", "MaxMemRatioForTempReg=20",
       [](const TOptionValues& v) { return static_cast<int64_t>(v.TempRegMemoryLimitMB); }, 3276,
       "MaxMemRatioForTempReg", "20"},
      {"temp register 50 % of 16 GiB", "MaxMemRatioForTempReg=50",
       [](const TOptionValues& v) { return static_cast<int64_t>(v.TempRegMemoryLimitMB); }, 8192,
       "MaxMemRatioForTempReg", "50"},
      {"scheduler cap ignores the ratio", "MaxMemRatioForTempReg=50",
       [](const TOptionValues& v) { return int64_t{v.SchedulerWorkerCap}; }, 3276, "", ""},
      {"ratio stored in 8 bits", "MaxMemRatioForTempReg=300",
       [](const TOptionValues& v) { return int64_t{v.MaxMemRatioForTempReg}; }, 44, "MaxMemRatioForTempReg", "44"},
      {"quota in bytes", "MaxMemRatioForPrecalculatedData=50",
       [](const TOptionValues& v) { return static_cast<int64_t>(v.PrecalcMemoryQuota); },
       static_cast<int64_t>(k16GiB / 2), "MaxMemRatioForPrecalculatedData", "50"},
      {"LichessLevels -1", "LichessLevels=-1", [](const TOptionValues& v) { return int64_t{v.LichessLevels}; }, -1,
       "LichessLevels", "-1"},
      {"flag from any non-zero number", "QuickMode=5", [](const TOptionValues& v) { return int64_t{v.QuickMode}; },
       1, "QuickMode", "1"},
      {"LanguageId other than 0..2 held", "LanguageId=7", [](const TOptionValues& v) { return int64_t{v.LanguageId}; },
       7, "", ""},
      {"recompression lowered", "AskForGlobalRegisterRecompression=2\nUseDataPackedForRandomAccess=1",
       [](const TOptionValues& v) {
         return int64_t{v.AskForGlobalRegisterRecompression} * 10 + v.UseDataPackedForRandomAccess;
       },
       11, "", ""},
      {"recompression equal kept", "AskForGlobalRegisterRecompression=1\nUseDataPackedForRandomAccess=1",
       [](const TOptionValues& v) { return int64_t{v.AskForGlobalRegisterRecompression}; }, 1, "", ""},
      {"message id", "LastProcessedMsgId=123", [](const TOptionValues& v) { return int64_t{v.LastProcessedMsgId}; },
       123, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Ini("[other]\nSchedulerLevels=1\n[chess]\n" + c.section + "\n");
    const TOptionValues values = ReadOptionValues(path, k16GiB);
    EXPECT_EQ(c.held(values), c.expected);
    if (c.key[0] == '\0') continue;
    WriteOptionValues(path, values);
    const TProfileFile file = TProfileFile::Read(path);
    EXPECT_EQ(file.Get("chess", c.key), c.written);
    EXPECT_EQ(file.Get("other", "SchedulerLevels"), "1");
  }
}

TEST_F(OptionsFile, MessageFeedUrlIsReadAndKeptBySaves) {
  const std::string url = "https://feed.example.org/cfg/config.cfg";
  EXPECT_EQ(ReadOptionValues(Ini("[chess]\nQuickMode=1\n"), 0).MessageFeedUrl, "");  // empty by default
  const std::string path = Ini("[chess]\nMessageFeedUrl = " + url + "  \nQuickMode=1\n");
  EXPECT_EQ(ReadOptionValues(path, 0).MessageFeedUrl, url);
  LoadOptions(path, k16GiB);
  EXPECT_EQ(ProblemSettings().MessageFeedUrl(), url);
  EXPECT_EQ(CurrentOptionValues().MessageFeedUrl, url);
  SaveOptions(path);
  SaveOptionValue(path, "LastProcessedMsgId", "12");
  EXPECT_EQ(ReadOptionValues(path, 0).MessageFeedUrl, url);
}

TEST_F(OptionsFile, LongPrecalcPathIsCut) {
  const std::string longPath = "/" + std::string(150, 'a') + std::string(150, 'b');
  EXPECT_EQ(ReadOptionValues(Ini("[chess]\nPrecalcPath=" + longPath + "\n"), 0).PrecalcPath, longPath.substr(0, 254));
  // Characters, not bytes: 300 Polish letters keep 254 of them.
  std::string polish;
  for (int i = 0; i < 300; ++i) polish += "\xC4\x85";
  EXPECT_EQ(ReadOptionValues(Ini("[chess]\nPrecalcPath=" + polish + "\n"), 0).PrecalcPath, polish.substr(0, 508));
  EXPECT_EQ(ReadOptionValues(Ini("[chess]\nPrecalcPath=\n"), 0).PrecalcPath, "");
}

TEST_F(OptionsFile, WarningsAreShownOnceInTheLanguageRead) {
  struct TCase {
    std::string section;
    std::vector<std::pair<std::string, std::string>> shown;  // caption, text
  };
  const std::string recompressionEn =
      "Value of parameter AskForGlobalRegisterRecompression should not be greater than UseDataPackedForRandomAccess.";
  const std::string logMovesEn =
      "Program has been opened with the option to write log of full analysis - this option is not recommended (it "
      "makes solving last much longer and produces large log files)";
  const std::string bothBad = "AskForGlobalRegisterRecompression=2\nUseDataPackedForRandomAccess=1\nLogMoves=1\n";
  const TCase cases[] = {
      {"LogMoves=1", {{"Warning", logMovesEn}}},
      {"LogMoves=0\nAskForGlobalRegisterRecompression=2", {}},  // 2 is not above the default 2
      {"AskForGlobalRegisterRecompression=2\nUseDataPackedForRandomAccess=1", {{"Warning", recompressionEn}}},
      {bothBad, {{"Warning", recompressionEn}, {"Warning", logMovesEn}}},
      {"LanguageId=2\n" + bothBad, {{"Увага", recompressionEn}, {"Увага", logMovesEn}}},
      {"LanguageId=0\n" + bothBad,
       {{"Ostrzeżenie", RecompressionWarning(0).m_sText}, {"Ostrzeżenie", LogMovesWarning(0).m_sText}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.section);
    m_Prompt.m_vCalls.clear();
    ReadOptionValues(Ini("[chess]\n" + c.section + "\n"), k16GiB);
    ASSERT_EQ(m_Prompt.m_vCalls.size(), c.shown.size());
    for (size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(m_Prompt.m_vCalls[i].m_nKind, TPromptKind::Information);
      EXPECT_EQ(m_Prompt.m_vCalls[i].m_sTitle, c.shown[i].first);
      EXPECT_EQ(m_Prompt.m_vCalls[i].m_sText, c.shown[i].second);
    }
  }
  EXPECT_NE(RecompressionWarning(0).m_sText, recompressionEn);
  EXPECT_NE(LogMovesWarning(0).m_sText, logMovesEn);
}

TEST_F(OptionsFile, LoadSetsTheProcessWideSettingsAndSaveKeepsTheRestOfTheFile) {
  const std::string original =
      "; kept\r\n"
      "[chess]\r\n"
      "LanguageId=0\r\n"
      "Colour=blue\r\n"
      "SchedulerLevels=3\r\n"
      "QuickMode=0\r\n"
      "LichessLevels=4\r\n"
      "MaxMemRatioForTempReg=10\r\n"
      "MaxMemRatioForPrecalculatedData=0\r\n"
      "ClearRegisterOnStartSolving=0\r\n"
      "CheckTempRegCoherency=0\r\n"
      "RegisterInfoLog=1\r\n"
      "LogToFileTmpRegLoad=0\r\n"
      "TryRelaxSpecialHeuristicsLog=1\r\n"
      "CommentCompatibilityMode=1\r\n"
      "MultithreadingLevels=3\r\n"
      "PrecalcPath=/data/precalc\r\n"
      "[window]\r\n"
      "Width=640\r\n";
  const std::string path = Ini(original);
  LoadOptions(path, k16GiB);
  const TProblemSettings& s = ProblemSettings();
  EXPECT_EQ(s.LanguageId, 0);
  EXPECT_EQ(s.SchedulerLevels, 4);
  EXPECT_FALSE(s.QuickMode);
  EXPECT_TRUE(s.CommentCompatibilityMode);
  EXPECT_EQ(s.MultithreadingLevels, 3);
  EXPECT_EQ(s.PrecalcPath(), "/data/precalc");
  EXPECT_EQ(s.TempRegMemoryLimitMB, 1638u);
  EXPECT_EQ(s.PrecalcMemoryQuota, 0u);
  EXPECT_EQ(MaxMemRatioForPrecalculatedData, 0);  // no precalculated data while solving
  EXPECT_EQ(BatchSolveSettings().LichessLevels, 4);
  EXPECT_EQ(RegisterSettings().MaxMemRatioForTempReg, 10u);
  EXPECT_EQ(RegisterSettings().ClearRegisterOnStartSolving, 0);
  EXPECT_EQ(RegisterSettings().CheckTempRegCoherency, 0);
  EXPECT_EQ(RegisterSettings().RegisterInfoLog, 1);
  EXPECT_EQ(RegisterSettings().LogToFileTmpRegLoad, 0);
  EXPECT_EQ(RelaxationSettings().TryRelaxSpecialHeuristicsLog, 1);
  EXPECT_EQ(SolvingThreadSettings().LogMoves, 0);
  EXPECT_EQ(SchedulerWorkersMax(), 3276u);

  SaveOptions(path);
  const std::string saved = ReadBytes(path);
  EXPECT_EQ(saved.rfind("; kept\r\n[chess]\r\nLanguageId=0\r\nColour=blue\r\nSchedulerLevels=3\r\nQuickMode=0\r\n", 0),
            0u)
      << saved;
  EXPECT_NE(saved.find("PrecalcPath=/data/precalc\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n[window]\r\nWidth=640\r\n"), std::string::npos);
  EXPECT_EQ(saved.find("\n\n"), std::string::npos);
  EXPECT_EQ(saved.find("Colour"), saved.rfind("Colour"));
  const TOptionValues before = CurrentOptionValues();
  LoadOptions(path, k16GiB);
  EXPECT_EQ(CurrentOptionValues(), before);  // the round trip changes nothing
  // Keys that only editing the file changes are not written.
  for (const char* key : {"WarningOnLichessDataRepetition", "AskForGlobalRegisterRecompression",
                          "UseDataPackedForRandomAccess", "AskIfSaveAfterDecompressAllToMem", "CustomizedVersion",
                          "LastProcessedMsgId", "ScalingWarningDismissed"})
    EXPECT_EQ(saved.find(key), std::string::npos) << key;

  SaveOptionValue(path, "ScalingWarningDismissed", "1");
  SaveOptionValue(path, "LanguageId", "2");
  const TProfileFile file = TProfileFile::Read(path);
  EXPECT_EQ(file.Get("chess", "ScalingWarningDismissed"), "1");
  EXPECT_EQ(file.Get("chess", "LanguageId"), "2");
  EXPECT_EQ(file.Get("window", "Width"), "640");
}

TEST_F(OptionsFile, SaveToAMissingFileMakesTheSection) {
  ApplyOptionValues(TOptionValues{});
  SaveOptions(Path());
  const std::string saved = ReadBytes(Path());
  EXPECT_EQ(saved.rfind("[chess]\nQuickMode=1\nSchedulerLevels=5\nCustomScheduler=1\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("\nUsePredefinedIndications=0\n"), std::string::npos);
  EXPECT_EQ(ReadOptionValues(Path(), 0), ReadOptionValues((m_Folder / "none.ini").string(), 0));
}

TEST_F(OptionsFile, FailedWriteLosesNothing) {
  // The target is a folder that holds a file: the rename over it fails.
  const fs::path folder = m_Folder / "options.ini";
  fs::create_directories(folder);
  WriteBytes(folder / "inside", "x");
  TProfileFile file = TProfileFile::Parse("[chess]\nQuickMode=0\n");
  EXPECT_THROW(file.Write(folder.string()), SolverError);
  EXPECT_EQ(ReadBytes(folder / "inside"), "x");
  EXPECT_THROW(file.Write((m_Folder / "no" / "such" / "options.ini").string()), SolverError);
  EXPECT_THROW(SaveOptions(folder.string()), SolverError);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(m_Folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"options.ini"});  // no temporary file left behind

  // A write that fails keeps the old file whole.
  const std::string path = (m_Folder / "kept.ini").string();
  WriteBytes(path, "[chess]\nUnknown=1\n");
  fs::create_directories(path + "." + std::to_string(platform::ProcessId()) + ".tmp/blocker");
  EXPECT_THROW(SaveOptionValue(path, "LanguageId", "0"), SolverError);
  EXPECT_EQ(ReadBytes(path), "[chess]\nUnknown=1\n");
}
