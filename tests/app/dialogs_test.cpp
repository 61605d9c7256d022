// The options, save-register and sort-indications dialogs and the About box,
// offscreen: open, change a control, accept (the model changed) or cancel
// (unchanged), refused input (the dialog stays open), texts by language; the
// save-register command writing a file; the About box's links.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "app/core/command_ids.h"
#include "app/core/options_validation.h"
#include "app/core/register_save.h"
#include "app/core/single_instance.h"
#include "app/core/view_state.h"
#include "app/gui/about_dialog.h"
#include "app/gui/options_dialog.h"
#include "app/gui/save_register_dialog.h"
#include "app/gui/sort_indications_dialog.h"
#include "engine/search/user_prompt.h"
#include "problems/links.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "problems/sort_indications.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/language_guard.h"
#include "tests/app/options_sandbox.h"
#include "tests/app/temp_paths.h"

namespace fs = std::filesystem;

namespace {

class Messages : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind, const std::string& title, const std::string& text, TPromptAnswer) override {
    shown.push_back(title + "|" + text);
    return TPromptAnswer::Ok;
  }
  void RequestRepaint() override {}
  std::vector<std::string> shown;
};

// Each test: its own folder as the current one, the prompt recorded, and the
// settings given back afterwards.
class DialogsTest : public OptionsSandboxTest {
 protected:
  DialogsTest() : OptionsSandboxTest("dialogs_test") {}

  void SetUp() override {
    OptionsSandboxTest::SetUp();
    SetUserPrompt(&m_messages);
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    OptionsSandboxTest::TearDown();
  }
  TOptionsApplyHooks Hooks() {
    TOptionsApplyHooks hooks;
    hooks.physicalMemoryBytes = kEightGiB;
    return hooks;
  }
  std::string IniPath() const { return (m_folder / "options.ini").string(); }

  Messages m_messages;
};

QLineEdit* Edit(QWidget* control) { return qobject_cast<QLineEdit*>(control); }
QAbstractButton* Button(QWidget* control) { return qobject_cast<QAbstractButton*>(control); }
QString Text(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* button = Button(control)) return button->text();
  return Edit(control)->text();
}

// ---- options ----

TEST_F(DialogsTest, OptionsDialogOpensOnTheSettings) {
  OptionsDialog dialog(nullptr, IniPath(), Hooks());
  EXPECT_EQ(Text(dialog.Control(861)), "4");
  EXPECT_EQ(Text(dialog.Control(866)), "1");
  EXPECT_EQ(Text(dialog.Control(925)), "6");
  EXPECT_EQ(Text(dialog.Control(926)), "0");
  EXPECT_FALSE(dialog.Control(926)->isEnabled());
  EXPECT_EQ(Text(dialog.Control(951)), "20");
  EXPECT_EQ(Text(dialog.Control(969)), "20");
  EXPECT_EQ(Text(dialog.Control(987)), "1");
  EXPECT_TRUE(Button(dialog.Control(921))->isChecked());
  EXPECT_TRUE(Button(dialog.Control(972))->isChecked());
  EXPECT_TRUE(Button(dialog.Control(990))->isChecked());   // second-instance warning: Yes
  EXPECT_TRUE(Button(dialog.Control(984))->isChecked());   // minimize: only with Ctrl
  EXPECT_TRUE(Button(dialog.Control(995))->isChecked());   // manual control: No
  EXPECT_TRUE(Button(dialog.Control(976))->isChecked());
  EXPECT_TRUE(Button(dialog.Control(997))->isChecked());
  EXPECT_FALSE(Text(dialog.Control(952)).isEmpty());
  EXPECT_EQ(dialog.Fields(), OptionsFieldsFromSettings(CurrentOptionValues(), 4));
}

TEST_F(DialogsTest, OptionsOkAppliesTheChangedControls) {
  OptionsDialog dialog(nullptr, IniPath(), Hooks());
  dialog.show();
  Edit(dialog.Control(969))->setText("50");
  Edit(dialog.Control(987))->setText("-1");
  Button(dialog.Control(922))->setChecked(true);
  Button(dialog.Control(978))->setChecked(true);
  Button(dialog.Control(991))->setChecked(true);
  Button(dialog.Control(1))->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const TOptionValues v = CurrentOptionValues();
  EXPECT_EQ(v.MaxMemRatioForPrecalculatedData, 50);
  EXPECT_EQ(v.PrecalcMemoryQuota, kEightGiB / 2);
  EXPECT_EQ(v.LichessLevels, -1);
  EXPECT_FALSE(v.QuickMode);
  EXPECT_EQ(v.UseMainVariantAsSortIndications, 2);
  EXPECT_EQ(v.WarnAboutSecondInstanceOfProgram, 1);
  EXPECT_FALSE(fs::exists(IniPath()));  // OK does not write the file

  OptionsDialog again(nullptr, IniPath(), Hooks());
  EXPECT_EQ(Text(again.Control(987)), "-1");
  EXPECT_TRUE(Button(again.Control(991))->isChecked());
}

TEST_F(DialogsTest, OptionsCancelKeepsTheSettingsAfterTheLivePreview) {
  const TOptionValues before = CurrentOptionValues();
  OptionsDialog dialog(nullptr, IniPath(), Hooks());
  dialog.show();
  Edit(dialog.Control(951))->setText("50");
  EXPECT_EQ(Text(dialog.Control(952)), "4.0 GB");  // half of 8 GiB at once
  Edit(dialog.Control(951))->setText("5x");
  EXPECT_EQ(Text(dialog.Control(952)), "4.0 GB");  // not a number: the amount stays
  Edit(dialog.Control(969))->setText("10");
  EXPECT_EQ(Text(dialog.Control(970)), "819 MB");
  Button(dialog.Control(2))->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(CurrentOptionValues(), before);
}

TEST_F(DialogsTest, OptionsRefusedValueKeepsTheDialogOpenAndTheSettings) {
  const TOptionValues before = CurrentOptionValues();
  OptionsDialog dialog(nullptr, IniPath(), Hooks());
  dialog.show();
  Edit(dialog.Control(951))->setText("101");
  Button(dialog.Control(922))->setChecked(true);
  Button(dialog.Control(1))->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Text(dialog.Control(951)), "101");
  EXPECT_EQ(CurrentOptionValues(), before);
  EXPECT_EQ(m_messages.shown,
            std::vector<std::string>{"Information|Improper value in field with memory ratio for temporary data."});
  Button(dialog.Control(955))->click();  // Save settings refuses the same way
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(fs::exists(IniPath()));
}

TEST_F(DialogsTest, OptionsSaveSettingsWritesTheFile) {
  OptionsDialog dialog(nullptr, IniPath(), Hooks());
  dialog.show();
  Edit(dialog.Control(925))->setText("0");
  Button(dialog.Control(972))->setChecked(false);
  Button(dialog.Control(973))->setChecked(false);
  Button(dialog.Control(955))->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const TProfileFile file = TProfileFile::Read(IniPath());
  EXPECT_EQ(file.Get("chess", "ShowMainVariant"), "0");
  EXPECT_EQ(file.Get("chess", "CustomScheduler"), "0");
  EXPECT_EQ(ReadOptionValues(IniPath(), kEightGiB).SchedulerLevels, 0);
  EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(DialogsTest, OptionsTextsFollowTheLanguage) {
  const struct {
    int language;
    const char* caption;
    const char* save;
    const char* cancel;
  } cases[] = {{0, "Opcje", "&Zapisz ustawienia", "&Anuluj"},
               {1, "Options", "&Save settings", "&Cancel"},
               {2, "Параметри", "&Зберегти налаштування", "&Скасувати"}};
  for (const auto& c : cases) {
    LanguageGuard language(c.language);
    OptionsDialog dialog(nullptr, IniPath(), Hooks());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(Text(dialog.Control(955)), QString::fromUtf8(c.save));
    EXPECT_EQ(Text(dialog.Control(2)), QString::fromUtf8(c.cancel));
    EXPECT_EQ(Text(dialog.Control(1)), "&OK");
    EXPECT_TRUE(Text(dialog.Control(988)).contains(kOnlineTablebaseAddress));
  }
  LanguageGuard english(1);
  OptionsDialog dialog(nullptr, IniPath(), Hooks());
  EXPECT_EQ(Text(dialog.Control(860)), "Num.of threads ^ num.of multithreading levels");
  dialog.ApplyLanguage(0);
  EXPECT_EQ(Text(dialog.Control(984)), "Tylko z klawiszem Ctrl");
}

TEST_F(DialogsTest, OptionsControlsCarryTheirEnglishHelp) {
  LanguageGuard polish(0);
  OptionsDialog dialog(nullptr, IniPath(), Hooks());
  int withHelp = 0;
  for (int number : {861, 866, 921, 922, 925, 972, 951, 969, 976, 977, 978, 997, 998, 999, 987, 966, 940, 973, 986,
                     982, 983, 984, 989, 990, 991, 995, 994})
    if (!dialog.Control(number)->toolTip().isEmpty()) ++withHelp;
  EXPECT_EQ(withHelp, 27);
  EXPECT_TRUE(dialog.Control(926)->toolTip().isEmpty());
  EXPECT_TRUE(dialog.Control(861)->toolTip().contains("Number of threads of the analysis"));
  EXPECT_EQ(dialog.Control(921)->toolTip(), dialog.Control(922)->toolTip());
  EXPECT_EQ(dialog.Control(861)->toolTipDuration(), 32000);
}

// ---- save register ----

TEST(SaveRegisterSize, FieldReadAsLeadingPositiveNumber) {
  const struct {
    const char* text;
    std::optional<int32_t> expected;
  } cases[] = {{"32", 32},          {" 12 ", 12},          {"12MB", 12},          {"1", 1},
               {"5000", 5000},      {"0", std::nullopt},   {"-5", std::nullopt},  {"", std::nullopt},
               {"MB12", std::nullopt}, {"   ", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseSaveRegisterSize(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(DialogsTest, SaveRegisterOkAtOnceGives32WithoutCompression) {
  SetLastSaveRegisterRequest({7, true});
  SaveRegisterDialog dialog(nullptr);
  EXPECT_EQ(Text(dialog.Control(1700)), "32");
  EXPECT_FALSE(Button(dialog.Control(1715))->isChecked());
  Button(dialog.Control(1))->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Request(), (TSaveRegisterRequest{32, false}));
  EXPECT_EQ(LastSaveRegisterRequest(), (TSaveRegisterRequest{32, false}));
}

TEST_F(DialogsTest, SaveRegisterRefusesSizesThatAreNotPositive) {
  SetLastSaveRegisterRequest({7, true});
  SaveRegisterDialog dialog(nullptr);
  dialog.show();
  for (const char* size : {"0", "-3", "", "abc"}) {
    Edit(dialog.Control(1700))->setText(size);
    Button(dialog.Control(1))->click();
    EXPECT_TRUE(dialog.isVisible()) << size;
    EXPECT_EQ(Text(dialog.Control(1700)), size);
  }
  EXPECT_EQ(m_messages.shown, std::vector<std::string>(4, "Information|Invalid value"));
  EXPECT_FALSE(dialog.Request());
  EXPECT_EQ(LastSaveRegisterRequest(), (TSaveRegisterRequest{7, true}));
  Edit(dialog.Control(1700))->setText(" 4096 MB");
  Button(dialog.Control(1715))->setChecked(true);
  Button(dialog.Control(1))->click();
  EXPECT_EQ(dialog.Request(), (TSaveRegisterRequest{4096, true}));

  SaveRegisterDialog reopened(nullptr);  // no memory of the last answers
  EXPECT_EQ(Text(reopened.Control(1700)), "32");
  EXPECT_FALSE(Button(reopened.Control(1715))->isChecked());
}

TEST_F(DialogsTest, SaveRegisterCancelStoresNothing) {
  SetLastSaveRegisterRequest({7, true});
  SaveRegisterDialog dialog(nullptr);
  dialog.show();
  Edit(dialog.Control(1700))->setText("64");
  Button(dialog.Control(2))->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.Request());
  EXPECT_EQ(LastSaveRegisterRequest(), (TSaveRegisterRequest{7, true}));
}

TEST_F(DialogsTest, SaveRegisterTextsFollowTheLanguage) {
  const struct {
    int language;
    const char* caption;
    const char* label;
    const char* compress;
    const char* cancel;
    const char* invalid;
  } cases[] = {
      {0, "Zapis rejestru tymczasowego do pliku", "Maksymalny rozmiar pliku:", "Kompresja danych", "&Anuluj",
       "Informacja|Niepoprawna wartość"},
      {1, "Save temporary register data to disk", "Excpected max.file size:", "Compress data", "&Cancel",
       "Information|Invalid value"},
      {2, "Запис тимчасового реєстру у файл", "Макс.розмір файлу:", "Стиснення даних", "Скасувати",
       "Інформація|Недійсне значення"},
  };
  for (const auto& c : cases) {
    LanguageGuard language(c.language);
    m_messages.shown.clear();
    SaveRegisterDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(Text(dialog.Control(1711)), QString::fromUtf8(c.label));
    EXPECT_EQ(Text(dialog.Control(1715)), QString::fromUtf8(c.compress));
    EXPECT_EQ(Text(dialog.Control(2)), QString::fromUtf8(c.cancel));
    EXPECT_EQ(Text(dialog.Control(1)), "&OK");
    EXPECT_EQ(Text(dialog.Control(1710)), "MB");
    Edit(dialog.Control(1700))->setText("0");
    dialog.OnOk();
    EXPECT_EQ(m_messages.shown, std::vector<std::string>{c.invalid});
  }
}

class ScriptedSaveHost : public TSaveRegisterHost {
 public:
  std::optional<TSaveRegisterRequest> AskSaveRegisterOptions() override {
    ++asked;
    return request;
  }
  std::string ShowSaveFileDialog(const std::string& extension) override {
    lastExtension = extension;
    return path;
  }
  std::optional<TSaveRegisterRequest> request = TSaveRegisterRequest{32, false};
  std::string path;
  std::string lastExtension;
  int asked = 0;
};

TEST_F(DialogsTest, SaveRegisterCommandWritesTheChosenFile) {
  board_edit_support::OpenOneProblemFile(m_folder / "one.cp", "1 #2", "4k3/8/4K3/8/8/8/8/7R");
  const int32_t id = CurrentProblem()->m_nId;
  ScriptedSaveHost host;
  host.path = (m_folder / "saved.tmpReg").string();

  // A running solve that is not paused refuses the save before the dialog.
  RegisterSolvingThread(true, id);
  EXPECT_TRUE(RunSaveRegisterCommand(kCmdSaveTempRegisterAs, host));
  RegisterSolvingThread(false, id);
  EXPECT_EQ(host.asked, 0);
  EXPECT_EQ(m_messages.shown, std::vector<std::string>{
                                  "Information|Analysis pending. Stop it or pause it before trying to save temporary data"});
  EXPECT_FALSE(fs::exists(host.path));

  m_messages.shown.clear();
  host.request = TSaveRegisterRequest{1, true};
  EXPECT_TRUE(RunSaveRegisterCommand(kCmdSaveTempRegisterAs, host));
  EXPECT_EQ(host.lastExtension, "tmpReg");
  EXPECT_TRUE(fs::exists(host.path));
  EXPECT_EQ(m_messages.shown, std::vector<std::string>{"Information|File created: " + host.path});
  EXPECT_EQ(LastSaveRegisterRequest(), (TSaveRegisterRequest{1, true}));

  // Cancelled dialog or file dialog: nothing more happens.
  m_messages.shown.clear();
  host.request.reset();
  EXPECT_TRUE(RunSaveRegisterCommand(kCmdSaveTempRegisterAs, host));
  EXPECT_TRUE(m_messages.shown.empty());
  EXPECT_FALSE(RunSaveRegisterCommand(kCmdOptions, host));
}

TEST(SaveRegisterText, NamesTheMovesThatFitted) {
  EXPECT_EQ(RegisterSavedText("/x/a.tmpReg", true, 5, 0), "File created: /x/a.tmpReg");
  EXPECT_EQ(RegisterSavedText("/x/a.tmpReg", false, 9, 3),
            "File created: /x/a.tmpReg\n\nPositions that fitted in the required size start from #5 to #2.");
}

// ---- sort indications ----

class SortIndicationsDialogTest : public DialogsTest {
 protected:
  TProblem m_problem;
};

TEST_F(SortIndicationsDialogTest, OkParsesTheLineIntoTheProblem) {
  SortIndicationsDialog dialog(nullptr, &m_problem);
  EXPECT_EQ(Text(dialog.Control(1007)), "");
  EXPECT_EQ(dialog.windowTitle(), "Sort indications");
  Edit(dialog.Control(1007))->setText("  1.e2-e4, ~Qd1-h5 ");
  Button(dialog.Control(1))->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(m_problem.m_sortIndications.Count(), 2u);
  const std::string shown = SortIndicationsToText(m_problem.m_sortIndications);

  TSortIndications bySemicolon;
  ParseSortIndications(&bySemicolon, "1.e2-e4; ~Qd1-h5");
  EXPECT_EQ(SortIndicationsToText(bySemicolon), shown);

  SortIndicationsDialog reopened(nullptr, &m_problem);
  EXPECT_EQ(Text(reopened.Control(1007)).toStdString(), shown);
  Edit(reopened.Control(1007))->setText("");
  Button(reopened.Control(1))->click();
  EXPECT_EQ(reopened.result(), QDialog::Accepted);
  EXPECT_TRUE(m_problem.m_sortIndications.Empty());
}

TEST_F(SortIndicationsDialogTest, BadItemIsShownAndTheIndicationsStay) {
  ParseSortIndications(&m_problem.m_sortIndications, "1.e2-e4");
  const std::string before = SortIndicationsToText(m_problem.m_sortIndications);
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Qd1-h5, Xe2-e4", "Information|Unknown figure letter: X"},
      {"1.e2-e4; e2-e3, Qd1-h5",
       "Information|Move description too long (note that moves should be separated with a comma or semicolon)"},
  };
  SortIndicationsDialog dialog(nullptr, &m_problem);
  dialog.show();
  for (const auto& c : cases) {
    m_messages.shown.clear();
    Edit(dialog.Control(1007))->setText(c.text);
    Button(dialog.Control(1))->click();
    EXPECT_TRUE(dialog.isVisible()) << c.text;
    EXPECT_EQ(Text(dialog.Control(1007)), c.text);
    EXPECT_EQ(m_messages.shown, std::vector<std::string>{c.message});
    EXPECT_EQ(SortIndicationsToText(m_problem.m_sortIndications), before) << c.text;
  }
  Button(dialog.Control(2))->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(SortIndicationsToText(m_problem.m_sortIndications), before);
}

TEST_F(SortIndicationsDialogTest, CastlingIsAcceptedAndTextsStayEnglish) {
  LanguageGuard ukrainian(2);
  SortIndicationsDialog dialog(nullptr, &m_problem);
  EXPECT_EQ(dialog.windowTitle(), "Sort indications");
  EXPECT_EQ(Text(dialog.Control(2)), "&Cancel");
  EXPECT_EQ(Text(dialog.Control(1801)), "Moves should be separated with a comma or semicolon.");
  Edit(dialog.Control(1007))->setText("0-0, 0-0-0");
  dialog.OnOk();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(m_problem.m_sortIndications.Count(), 2u);
  EXPECT_TRUE(m_messages.shown.empty());
}

// ---- About ----

TEST(AboutText, SplitsAtAddressesInAnyCase) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitTextAtLinks("a http://x.org b"), (V{"a ", "http://x.org", " b"}));
  EXPECT_EQ(SplitTextAtLinks("see HTTPS://X.org"), (V{"see ", "HTTPS://X.org"}));
  EXPECT_EQ(SplitTextAtLinks("http://a\nhttp://b"), (V{"http://a", "\n", "http://b"}));
  EXPECT_EQ(SplitTextAtLinks("no link"), (V{"no link"}));
  EXPECT_EQ(SplitTextAtLinks(""), V{});
  EXPECT_TRUE(IsLinkPiece("Https://a"));
  EXPECT_FALSE(IsLinkPiece(" https://a"));
}

TEST(AboutText, LanguagePartsChangeAndTheVersionLineDoesNot) {
  const std::string polish = GetAboutText(0);
  const std::string english = GetAboutText(1);
  const std::string ukrainian = GetAboutText(2);
  EXPECT_EQ(english.rfind("Problemy Szachowe\nVer. 7.3.4 rev. 983 64bit for (at least) ", 0), 0u);
  for (const std::string* text : {&polish, &ukrainian}) EXPECT_EQ(text->substr(0, 60), english.substr(0, 60));
  EXPECT_NE(polish.find("Niezawodność silnika dodatkowo zweryfikowana przy pomocy"), std::string::npos);
  EXPECT_NE(english.find("From version 3.0, support for the Ukrainian language has been added"), std::string::npos);
  // No made-up web site or address: the one link is the validation library's page.
  for (const std::string* text : {&polish, &english, &ukrainian}) EXPECT_EQ(text->find('@'), std::string::npos);
  size_t links = 0;
  for (const std::string& piece : SplitTextAtLinks(english)) links += IsLinkPiece(piece) ? 1 : 0;
  EXPECT_EQ(links, 1u);
  EXPECT_EQ(AboutCaption(0), "O programie");
  EXPECT_EQ(AboutCaption(2), "Про програму");
}

class AboutWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOpenUrlCallback([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override { SetOpenUrlCallback(nullptr); }
  std::vector<std::string> opened;
};

TEST_F(AboutWindowTest, LinksOpenWhenClickedAndNothingElseDoes) {
  LanguageGuard english(1);
  QPointer<AboutWindow> window = ShowAboutWindow(nullptr);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), "About");
  EXPECT_EQ(window->size(), QSize(660, 520));
  const QImage image = window->grab().toImage();
  ASSERT_EQ(window->Links().size(), 1u);
  const TAboutLink first = window->Links()[0];
  EXPECT_EQ(image.pixelColor(first.rect.left() + 2, first.rect.bottom()), QColor(0, 0, 255));  // underline

  QTest::mouseClick(window, Qt::LeftButton, {}, first.rect.center());
  QTest::mouseClick(window, Qt::MiddleButton, {}, first.rect.center());
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(first.rect.left() + 5, first.rect.bottom() + 40));
  QTest::mouseClick(window, Qt::LeftButton, {}, window->CreditLink().rect.center());  // the credit opens nothing
  EXPECT_EQ(opened, (std::vector<std::string>{first.address, first.address}));

  QTest::mouseMove(window, first.rect.center());
  EXPECT_TRUE(window->CursorOverLink());
  EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(window, QPoint(100, 100));
  EXPECT_FALSE(window->CursorOverLink());
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

  QTest::keyClick(window, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window);
}

TEST_F(AboutWindowTest, EachCallOpensAnotherWindowInTheLanguage) {
  LanguageGuard polish(0);
  QPointer<AboutWindow> first = ShowAboutWindow(nullptr);
  QPointer<AboutWindow> second = ShowAboutWindow(nullptr);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.data(), second.data());
  EXPECT_EQ(first->windowTitle(), "O programie");
  first->close();
  second->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
}

}  // namespace
