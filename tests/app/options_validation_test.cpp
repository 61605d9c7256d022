// The options dialog's checks as tables: each refused value with its
// message, nothing changed on a refusal, the thread and level corrections,
// the applied values with their warnings, and "Save settings" writing
// options.ini (unknown keys kept).
#include "app/core/options_validation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/single_instance.h"
#include "engine/search/user_prompt.h"
#include "language_guard.h"
#include "options_sandbox.h"
#include "problems/collection.h"
#include "problems/options_file.h"
#include "storage/registers/temporary_register.h"
#include "temp_paths.h"

namespace fs = std::filesystem;

namespace {

struct TShownMessage {
  TPromptKind kind;
  std::string title;
  std::string text;
};

class MessageLog : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text, TPromptAnswer) override {
    messages.push_back({kind, title, text});
    return TPromptAnswer::Ok;
  }
  void RequestRepaint() override {}
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TShownMessage& m : messages) texts.push_back(m.text);
    return texts;
  }
  std::vector<TShownMessage> messages;
};

// Every test starts from the defaults with 4 threads per level, in its own
// folder, and gives the process its settings back afterwards.
class OptionsValidationTest : public OptionsSandboxTest {
 protected:
  OptionsValidationTest() : OptionsSandboxTest("options_validation") {}

  void SetUp() override {
    OptionsSandboxTest::SetUp();
    SetUserPrompt(&m_prompt);
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    OptionsSandboxTest::TearDown();
  }
  TOptionsDialogFields Defaults() const { return OptionsFieldsFromSettings(TOptionValues{}, 4); }
  TOptionsApplyHooks Hooks() {
    TOptionsApplyHooks hooks;
    hooks.physicalMemoryBytes = kEightGiB;
    hooks.updateManualEngineControlMenus = [this](bool enabled) { m_menuUpdates.push_back(enabled); };
    return hooks;
  }

  MessageLog m_prompt;
  std::vector<bool> m_menuUpdates;
};

TEST(OptionsFieldReaders, UnsignedFieldTakesDigitsOnly) {
  const struct {
    const char* text;
    std::optional<uint32_t> expected;
  } cases[] = {{"20", 20},       {"  20  ", 20},    {"0", 0},           {"100", 100}, {"101", 101},
               {"2a", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
               {"+5", std::nullopt}, {"99999999999", UINT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(ReadUnsignedField(c.text), c.expected) << '"' << c.text << '"';
}

TEST(OptionsFieldReaders, SignedFieldReadsLeadingIntegerOfFirst14Characters) {
  const struct {
    const char* text;
    std::optional<int32_t> expected;
  } cases[] = {{"0", 0},           {"7abc", 7},        {" -1 ", -1},         {"+5", 5},
               {"abc", std::nullopt}, {"-0", std::nullopt}, {"", std::nullopt},   {"  ", std::nullopt},
               {"00000000000000123", 0},  // only the first 14 characters count
               {"12345678901234567", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(ReadSignedField(c.text), c.expected) << '"' << c.text << '"';
}

TEST(OptionsFieldReaders, ThreadFanOutStaysWithin32766) {
  EXPECT_EQ(ThreadFanOut(4, 2), 20u);
  EXPECT_EQ(ThreadFanOut(64, 2), 4160u);
  EXPECT_EQ(ThreadFanOut(1, 64), 64u);
  EXPECT_EQ(ThreadFanOut(2, 14), 32766u);
  EXPECT_FALSE(ThreadFanOut(2, 15));   // a power of 32768
  EXPECT_FALSE(ThreadFanOut(64, 3));
  EXPECT_FALSE(ThreadFanOut(32, 3));
  EXPECT_FALSE(ThreadFanOut(181, 2));  // 32761 alone fits, the sum does not
  EXPECT_FALSE(ThreadFanOut(64, 64));  // would overflow without the early stop
}

TEST(OptionsFieldReaders, MemoryAmountsInMegabytesAndGigabytes) {
  EXPECT_EQ(FormatMemoryAmount(uint64_t{3276} << 20), "3.2 GB");
  EXPECT_EQ(FormatMemoryAmount(uint64_t{819} << 20), "819 MB");
  EXPECT_EQ(FormatMemoryAmount(uint64_t{999} << 20), "999 MB");
  EXPECT_EQ(FormatMemoryAmount(uint64_t{1000} << 20), "1.0 GB");
  EXPECT_EQ(FormatMemoryAmount(0), "0 MB");
  EXPECT_EQ(FormatMemoryShare(50, kEightGiB), "4.0 GB");
  EXPECT_EQ(FormatMemoryShare(20, uint64_t{4096} << 20), "819 MB");
}

TEST(OptionsFields, DefaultsShowAsTheDialogOpensThem) {
  const TOptionsDialogFields f = OptionsFieldsFromSettings(TOptionValues{}, 6);
  EXPECT_EQ(f.threadsPerLevel, "6");
  EXPECT_EQ(f.multithreadingLevels, "1");
  EXPECT_EQ(f.schedulerLevels, "6");
  EXPECT_TRUE(f.customScheduler);
  EXPECT_EQ(f.observerLevels, "0");
  EXPECT_EQ(f.tempRegRatio, "20");
  EXPECT_EQ(f.precalcRatio, "20");
  EXPECT_EQ(f.lichessLevels, "1");
  EXPECT_EQ(f.warnAboutSecondInstance, 2);
  EXPECT_EQ(f.minimizeToTray, 2);
  TOptionValues high;
  high.MinimizeToTray = 7;
  high.UsePredefinedIndications = 5;
  const TOptionsDialogFields g = OptionsFieldsFromSettings(high, 1);
  EXPECT_EQ(g.minimizeToTray, 2);
  EXPECT_EQ(g.usePredefinedIndications, 2);
}

TEST(OptionsCheck, EachRefusedValueGivesItsMessageAndStagesNothing) {
  using TSetter = void (*)(TOptionsDialogFields&, const char*);
  const TSetter precalc = [](TOptionsDialogFields& f, const char* t) { f.precalcRatio = t; };
  const TSetter tempReg = [](TOptionsDialogFields& f, const char* t) { f.tempRegRatio = t; };
  const TSetter scheduler = [](TOptionsDialogFields& f, const char* t) { f.schedulerLevels = t; };
  const TSetter lichess = [](TOptionsDialogFields& f, const char* t) { f.lichessLevels = t; };
  const std::string precalcText = "Improper value in field with memory ratio for precalculated data.";
  const std::string tempRegText = "Improper value in field with memory ratio for temporary data.";
  const std::string schedulerText = "Invalid number of scheduler levels (min=0, max=9).";
  const std::string lichessText =
      "Invalid number of levels of analysis with solutions dowanloaded from tablebase.lichess.ovh (min=-1, max=255).";
  const struct {
    TSetter set;
    const char* text;
    std::string message;
  } cases[] = {
      {precalc, "2a", precalcText},   {precalc, "-1", precalcText},       {precalc, "", precalcText},
      {precalc, "101", precalcText},  {tempReg, "x", tempRegText},        {tempReg, "101", tempRegText},
      {tempReg, "  ", tempRegText},   {scheduler, "10", schedulerText},   {scheduler, "abc", schedulerText},
      {scheduler, "-1", schedulerText}, {scheduler, "", schedulerText},   {lichess, "256", lichessText},
      {lichess, "-2", lichessText},   {lichess, "x1", lichessText},
  };
  TOptionValues current;
  current.LichessLevels = 3;
  for (const auto& c : cases) {
    TOptionsDialogFields f = OptionsFieldsFromSettings(current, 4);
    f.quickMode = false;  // a change of a later field that must not be staged
    c.set(f, c.text);
    const TOptionsCheck check = CheckOptionsFields(f, current, 4, 1);
    EXPECT_FALSE(check.accepted) << c.text;
    EXPECT_EQ(check.refusal, c.message) << c.text;
    EXPECT_EQ(check.values, current) << c.text;
    EXPECT_EQ(check.threadsPerLevel, 4u) << c.text;
  }
}

TEST(OptionsCheck, AcceptedBoundaryValues) {
  const struct {
    const char* precalc;
    const char* tempReg;
    const char* scheduler;
    const char* lichess;
  } cases[] = {{"100", "0", "0", "-1"}, {" 20 ", "100", "7abc", "255"}, {"0", " 5", "9", "0"}};
  for (const auto& c : cases) {
    TOptionsDialogFields f = OptionsFieldsFromSettings(TOptionValues{}, 4);
    f.precalcRatio = c.precalc;
    f.tempRegRatio = c.tempReg;
    f.schedulerLevels = c.scheduler;
    f.lichessLevels = c.lichess;
    const TOptionsCheck check = CheckOptionsFields(f, TOptionValues{}, 4, 1);
    ASSERT_TRUE(check.accepted) << c.precalc << " " << c.tempReg << " " << c.scheduler << " " << c.lichess << ": "
                                << check.refusal;
    EXPECT_EQ(check.values.MaxMemRatioForPrecalculatedData, *ReadUnsignedField(c.precalc));
    EXPECT_EQ(check.values.MaxMemRatioForTempReg, *ReadUnsignedField(c.tempReg));
    EXPECT_EQ(check.values.SchedulerLevels, *ReadSignedField(c.scheduler));
    EXPECT_EQ(check.values.LichessLevels, *ReadSignedField(c.lichess));
  }
}

TEST(OptionsCheck, RefusalsInPolishAndUkrainian) {
  TOptionsDialogFields f = OptionsFieldsFromSettings(TOptionValues{}, 4);
  f.lichessLevels = "300";
  EXPECT_EQ(CheckOptionsFields(f, TOptionValues{}, 4, 0).refusal,
            "Niepoprawna wartość ilości poziomów analizy pobierania rozwiązań z tablebase.lichess.ovh "
            "(min=-1, max=255).");
  EXPECT_EQ(CheckOptionsFields(f, TOptionValues{}, 4, 2).refusal,
            "Недійсне значення для кількості рівнів аналізу завантаження рішення з tablebase.lichess.ovh "
            "(min=-1, max =255).");
  f = OptionsFieldsFromSettings(TOptionValues{}, 4);
  f.schedulerLevels = "12";
  EXPECT_EQ(CheckOptionsFields(f, TOptionValues{}, 4, 0).refusal,
            "Niepoprawna wartość ilości poziomów schedulera (min=0, max=9).");
  f = OptionsFieldsFromSettings(TOptionValues{}, 4);
  f.threadsPerLevel = "64";
  f.multithreadingLevels = "3";
  EXPECT_EQ(CheckOptionsFields(f, TOptionValues{}, 4, 2).refusal, "Забагато потоків і/або рівнів багатопоточності.");
}

TEST(OptionsCheck, ThreadCountAndLevelsCorrections) {
  const std::string adjusted = "Improper value in multithreading levels option: value truncated/adjusted";
  const std::string tooMany = "Too many threads and/or multithreading levels.";
  const struct {
    const char* threads;
    const char* levels;
    bool accepted;
    uint32_t expectedThreads;
    uint8_t expectedLevels;
    size_t adjustments;
  } cases[] = {
      {"0", "100", true, 1, 1, 0},    // one thread: the levels field is not read
      {"abc", "7", true, 1, 1, 0},
      {"100", "1", true, 64, 1, 0},
      {"-3", "1", true, 64, 1, 0},
      {"64", "2", true, 64, 2, 0},
      {"4", "0", true, 4, 1, 1},
      {"4", "-4", true, 4, 1, 0},
      {"4", "2x", true, 4, 2, 0},
      {"2", "65", false, 0, 0, 1},    // 64 levels after the box, then too many threads
      {"64", "3", false, 0, 0, 0},
      {"32", "3", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TOptionsDialogFields f = OptionsFieldsFromSettings(TOptionValues{}, 4);
    f.threadsPerLevel = c.threads;
    f.multithreadingLevels = c.levels;
    const TOptionsCheck check = CheckOptionsFields(f, TOptionValues{}, 4, 1);
    const std::string label = std::string(c.threads) + "^" + c.levels;
    EXPECT_EQ(check.accepted, c.accepted) << label;
    EXPECT_EQ(check.adjustments.size(), c.adjustments) << label;
    for (const std::string& note : check.adjustments) EXPECT_EQ(note, adjusted) << label;
    if (c.accepted) {
      EXPECT_EQ(check.threadsPerLevel, c.expectedThreads) << label;
      EXPECT_EQ(check.values.MultithreadingLevels, c.expectedLevels) << label;
    } else {
      EXPECT_EQ(check.refusal, tooMany) << label;
      EXPECT_EQ(check.threadsPerLevel, 4u) << label;
      EXPECT_EQ(check.values.MultithreadingLevels, 1) << label;
    }
  }
}

TEST(OptionsCheck, RadioGroupsAndSwitchesAreStaged) {
  TOptionsDialogFields f = OptionsFieldsFromSettings(TOptionValues{}, 4);
  f.quickMode = false;
  f.useMainVariantAsSortIndications = 2;
  f.minimizeToTray = 0;
  f.warnAboutSecondInstance = 1;
  f.usePredefinedIndications = 1;
  f.promptHeuristics = true;
  f.showMainVariant = false;
  f.clearRegisterOnStartSolving = false;
  f.customScheduler = false;
  const TOptionsCheck check = CheckOptionsFields(f, TOptionValues{}, 4, 1);
  ASSERT_TRUE(check.accepted);
  const TOptionValues& v = check.values;
  EXPECT_FALSE(v.QuickMode);
  EXPECT_EQ(v.UseMainVariantAsSortIndications, 2);
  EXPECT_EQ(v.MinimizeToTray, 0);
  EXPECT_EQ(v.WarnAboutSecondInstanceOfProgram, 1);
  EXPECT_EQ(v.UsePredefinedIndications, 1);
  EXPECT_TRUE(v.PromptHeuristics);
  EXPECT_FALSE(v.ShowMainVariant);
  EXPECT_FALSE(v.ClearRegisterOnStartSolving);
  EXPECT_FALSE(v.CustomScheduler);
  EXPECT_FALSE(check.threadCountChanged);
  EXPECT_FALSE(check.levelsChanged);
}

TEST_F(OptionsValidationTest, RefusedFieldChangesNoSetting) {
  const TOptionValues before = CurrentOptionValues();
  TOptionsDialogFields f = Defaults();
  f.lichessLevels = "-1";  // valid, checked before the thread fan-out
  f.quickMode = false;
  f.threadsPerLevel = "64";
  f.multithreadingLevels = "3";
  const TOptionsApplyResult result = ValidateAndApplyOptions(f, Hooks());
  EXPECT_FALSE(result.applied);
  EXPECT_EQ(CurrentOptionValues(), before);
  EXPECT_EQ(ThreadsPerLevel(), 4u);
  ASSERT_EQ(m_prompt.messages.size(), 1u);
  EXPECT_EQ(m_prompt.messages[0].kind, TPromptKind::Information);
  EXPECT_EQ(m_prompt.messages[0].title, "Information");
  EXPECT_EQ(m_prompt.messages[0].text, "Too many threads and/or multithreading levels.");
  EXPECT_FALSE(fs::exists(m_folder / "options.ini"));
}

TEST_F(OptionsValidationTest, AdjustmentNoteIsShownBeforeTheRefusal) {
  LanguageGuard polish(0);
  TOptionsDialogFields f = Defaults();
  f.threadsPerLevel = "2";
  f.multithreadingLevels = "65";
  EXPECT_FALSE(ValidateAndApplyOptions(f, Hooks()).applied);
  ASSERT_EQ(m_prompt.messages.size(), 2u);
  EXPECT_EQ(m_prompt.messages[0].title, "Informacja");
  EXPECT_EQ(m_prompt.messages[0].text, "Improper value in multithreading levels option: value truncated/adjusted");
  EXPECT_EQ(m_prompt.messages[1].text, "Zbyt duża ilość wątków i/lub poziomów multithreadingu.");
}

TEST_F(OptionsValidationTest, AcceptedValuesBecomeTheSettingsWithDerivedLimits) {
  TOptionsDialogFields f = Defaults();
  f.precalcRatio = "50";
  f.tempRegRatio = "10";
  f.schedulerLevels = "3";
  f.lichessLevels = "-1";
  f.threadsPerLevel = "8";
  f.multithreadingLevels = "2";
  f.quickMode = false;
  f.minimizeToTray = 1;
  const TOptionsApplyResult result = ValidateAndApplyOptions(f, Hooks());
  ASSERT_TRUE(result.applied);
  EXPECT_TRUE(result.threadCountChanged);
  EXPECT_TRUE(result.threadSettingsChanged);
  const TOptionValues v = CurrentOptionValues();
  EXPECT_EQ(v.MaxMemRatioForPrecalculatedData, 50);
  EXPECT_EQ(v.PrecalcMemoryQuota, kEightGiB / 2);
  EXPECT_EQ(v.MaxMemRatioForTempReg, 10);
  EXPECT_EQ(v.TempRegMemoryLimitMB, 8192u * 10 / 100);
  EXPECT_EQ(v.SchedulerLevels, 3);
  EXPECT_EQ(v.LichessLevels, -1);
  EXPECT_EQ(v.MultithreadingLevels, 2);
  EXPECT_FALSE(v.QuickMode);
  EXPECT_EQ(v.MinimizeToTray, 1);
  EXPECT_EQ(ThreadsPerLevel(), 8u);
  EXPECT_TRUE(m_prompt.messages.empty());
  // The dialog opened again shows what was stored.
  EXPECT_EQ(OptionsFieldsFromSettings(v, ThreadsPerLevel()).lichessLevels, "-1");
}

TEST_F(OptionsValidationTest, ManualControlWarnsWhenTurnedOnAndUpdatesMenusBothWays) {
  TOptionsDialogFields f = Defaults();
  f.enableManualEngineControl = true;
  ASSERT_TRUE(ValidateAndApplyOptions(f, Hooks()).applied);
  ASSERT_EQ(m_prompt.messages.size(), 1u);
  EXPECT_EQ(m_prompt.messages[0].kind, TPromptKind::Warning);
  EXPECT_EQ(m_prompt.messages[0].title, "Warning");
  EXPECT_EQ(m_prompt.messages[0].text.rfind("Note that manual engine control", 0), 0u);
  EXPECT_TRUE(CurrentOptionValues().EnableManualEngineControl);

  ASSERT_TRUE(ValidateAndApplyOptions(f, Hooks()).applied);  // unchanged: no box, no menu update
  f.enableManualEngineControl = false;
  ASSERT_TRUE(ValidateAndApplyOptions(f, Hooks()).applied);
  EXPECT_EQ(m_prompt.messages.size(), 1u);
  EXPECT_EQ(m_menuUpdates, (std::vector<bool>{true, false}));
  EXPECT_FALSE(CurrentOptionValues().EnableManualEngineControl);
}

TEST_F(OptionsValidationTest, AdviceBoxesFollowTheStoredValues) {
  LanguageGuard ukrainian(2);
  TOptionsDialogFields f = Defaults();
  f.logMoves = true;  // with scheduler levels 6
  ASSERT_TRUE(ValidateAndApplyOptions(f, Hooks()).applied);
  f.logMoves = false;
  f.schedulerLevels = "0";  // custom scheduler still on
  ASSERT_TRUE(ValidateAndApplyOptions(f, Hooks()).applied);
  f.customScheduler = false;
  ASSERT_TRUE(ValidateAndApplyOptions(f, Hooks()).applied);
  ASSERT_EQ(m_prompt.messages.size(), 2u);
  EXPECT_EQ(m_prompt.messages[0].title, "Увага");
  EXPECT_EQ(m_prompt.messages[0].text,
            "Повний журнал аналізу ввімкнено. Рекомендується відключити планувальник для читабельності / лінійності "
            "записів журналу.");
  EXPECT_EQ(m_prompt.messages[1].text,
            "Примітка: Оскільки SchedulerLevels=0, індивідуальний планувальник не буде активним");
  EXPECT_EQ(CurrentOptionValues().SchedulerLevels, 0);
}

TEST_F(OptionsValidationTest, NewQuotaReachesTheTemporaryRegistersOfTheCollection) {
  auto problem = std::make_unique<TProblem>();
  problem->m_nId = 9001;
  TProblemCollection::TProblemPtr stored = OpenCollection().Insert(std::move(problem));
  ASSERT_TRUE(stored && stored->m_tempRegister);
  TOptionsDialogFields f = Defaults();
  ASSERT_TRUE(ValidateAndApplyOptions(f, Hooks()).applied);  // derives the limit of 8 GiB
  stored->m_tempRegister->m_qwMemoryBudget = 1;
  ASSERT_TRUE(ValidateAndApplyOptions(f, Hooks()).applied);  // the same limit: registers untouched
  EXPECT_EQ(stored->m_tempRegister->m_qwMemoryBudget.load(), 1u);
  f.tempRegRatio = "30";
  ASSERT_TRUE(ValidateAndApplyOptions(f, Hooks()).applied);
  EXPECT_NE(stored->m_tempRegister->m_qwMemoryBudget.load(), 1u);
  OpenCollection().Remove(9001);
}

TEST_F(OptionsValidationTest, SaveWritesOptionsIniKeepingUnknownKeysAndTheLevels) {
  {
    std::ofstream ini(m_folder / "options.ini");
    ini << "[chess]\nMyOwnKey=keep me\nLanguageId=0\n";
  }
  TOptionsDialogFields f = Defaults();
  f.multithreadingLevels = "3";
  f.precalcRatio = "35";
  f.lichessLevels = "-1";
  const std::string path = (m_folder / "options.ini").string();
  const TOptionsApplyResult result = ValidateApplyAndSaveOptions(f, path, Hooks());
  ASSERT_TRUE(result.applied);
  EXPECT_FALSE(result.threadCountChanged);
  EXPECT_TRUE(result.threadSettingsChanged);
  EXPECT_TRUE(m_prompt.messages.empty());  // the levels are saved: no note

  const TProfileFile file = TProfileFile::Read(path);
  EXPECT_EQ(file.Get("chess", "MyOwnKey"), "keep me");
  EXPECT_EQ(file.Get("chess", "LanguageId"), "0");
  EXPECT_EQ(file.Get("chess", "MaxMemRatioForPrecalculatedData"), "35");
  EXPECT_EQ(file.Get("chess", "LichessLevels"), "-1");
  EXPECT_EQ(file.Get("chess", "SchedulerLevels"), "5");
  EXPECT_EQ(ReadOptionValues(path, kEightGiB).MultithreadingLevels, 3);  // the user's levels survive a restart
}

TEST_F(OptionsValidationTest, SaveAfterThreadCountChangeNotesItFirst) {
  TOptionsDialogFields f = Defaults();
  f.threadsPerLevel = "2";
  const std::string path = (m_folder / "options.ini").string();
  ASSERT_TRUE(ValidateApplyAndSaveOptions(f, path, Hooks()).applied);
  EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{"Note that thread settings will not be saved"});
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(ThreadsPerLevel(), 2u);
}

TEST_F(OptionsValidationTest, RefusedSaveWritesNothing) {
  TOptionsDialogFields f = Defaults();
  f.tempRegRatio = "abc";
  const std::string path = (m_folder / "options.ini").string();
  EXPECT_FALSE(ValidateApplyAndSaveOptions(f, path, Hooks()).applied);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{"Improper value in field with memory ratio for temporary data."});
}

}  // namespace
