// The menus: texts per language, command ids, accelerator keys, the
// processor items, the context menus and the variant and branch menu.
#include "app/gui/main_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "app/core/command_ids.h"
#include "platform/solver_error.h"

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

class MainMenuTest : public ::testing::Test {
 protected:
  void Build(int languageId) {
    BuildMainMenu(m_window.menuBar(), languageId, [this](int command) { m_vCommands.push_back(command); });
  }
  QMenuBar* Bar() { return m_window.menuBar(); }
  QString Text(int command) {
    QAction* action = FindCommandAction(Bar(), command);
    return action != nullptr ? action->text() : QStringLiteral("<none>");
  }
  QStringList TopTexts() {
    QStringList texts;
    for (QAction* action : Bar()->actions()) texts << action->text();
    return texts;
  }
  QMenu* ProblemTypeMenu() { return qobject_cast<QMenu*>(FindCommandAction(Bar(), kCmdProblemTypeDirectMate)->parent()); }
  int CheckedLanguage() {
    int checked = -1;
    for (int command : {kCmdLanguagePolish, kCmdLanguageEnglish, kCmdLanguageUkrainian})
      if (FindCommandAction(Bar(), command)->isChecked()) {
        EXPECT_EQ(checked, -1) << "two language items checked";
        checked = command;
      }
    return checked;
  }

  QMainWindow m_window;
  std::vector<int> m_vCommands;
};

void CollectActions(const QList<QAction*>& actions, std::vector<QAction*>& out) {
  for (QAction* action : actions) {
    if (action->menu() != nullptr)
      CollectActions(action->menu()->actions(), out);
    else if (!action->isSeparator())
      out.push_back(action);
  }
}

// Command ids × languages → the item's text. The language items and the
// processor items read the same in every language.
struct TextCase {
  int command;
  int language;
  const char* text;
};
const TextCase kTextCases[] = {
    {kCmdExit, 1, "E&xit"},
    {kCmdExit, 0, "Za&kończ"},
    {kCmdExit, 2, "Ви&хід"},
    {kCmdOpenFile, 0, "Otwórz plik z problemami szachowymi (.cp) ...\tCtrl+O"},
    {kCmdOpenFile, 2, "Відкрити файл із шаховими задачами (.cp) ...\tCtrl+O"},
    {kCmdSaveChanges, 0, "&Zapisz zmiany\tCtrl + S"},
    {kCmdSaveChanges, 2, "&Зберегти зміни\tCtrl + S"},
    {kCmdIncreaseStipulation, 0, "Zwiększ liczbę posunięć (#n)\tClick arrow up"},
    {kCmdIncreaseStipulation, 2, "Збільшити кількість ходів (#n)\tClick arrow up"},
    {kCmdSolve, 0, "&Rozwiąż problem\tF5"},
    {kCmdSolve, 2, "&Розв'язати задачу\tF5"},
    {kCmdProblemTypeHelpmate, 0, "Mat pomocniczy"},
    {kCmdProblemTypeSelfmate, 2, "Обернений мат"},
    {kCmdSaveMainVariant, 0, "Zapisz posunięcia jako wariant główny"},
    {kCmdShowMainVariant, 2, "Показати основний варіант"},
    {kCmdSolveShowMainVariant, 2, "Розв'язати й показати &весь основний варіант\tAlt+F5 or middle-click"},
    {kCmdRotate90, 0, "Obróć pozycję o 90\u00b0"},
    {kCmdPriorityBelowNormal, 0, "P&oniżej normalnego (zalecany)"},
    {kCmdSkipCurrentMove, 2, "Пропустити аналіз поточного ходу й перейти до &наступного"},
    {kCmdAffinityFirst, 2, "Procesor 0"},
    {kCmdOpenDefaultFile, 1, "&Open defaulf file (myChessProblems.cp)"},
    {kCmdSaveChanges, 1, "&Save changes\tCtrl + S"},
    {kCmdRotate90, 7, "Rotate position 90\u00b0"},
    {kCmdCopyFen, 1, "Copy FEN code of position\tCtrl+Shift+C"},
    {kCmdProblemTypeSelfmate, 1, "Selfmate"},
    {kCmdPreviousProblem, 2, "Поп&ередня задача\tLeft arrow"},
    {kCmdSkipCurrentMove, 1, "Skip analysis of current move and go to the &next one"},
    {kCmdSelectHeuristicsAllSolutions, 0, "Wybierz heurystyki i znajdź &wszystkie rozwiązania\tShift+Ctrl+F5"},
    {kCmdSaveMainVariant, 1, "Save moves as main variant"},
    {kCmdPriorityBelowNormal, 1, "&Below normal (recommended)"},
    {kCmdAffinityFirst, 0, "Procesor 0"},
    {kCmdThreads, 1, "&Threads..."},
    {kCmdLanguagePolish, 1, "&Polski"},
    {kCmdLanguageEnglish, 0, "&English"},
    {kCmdLanguageUkrainian, 1, "\u0423\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a&\u0430"},
};

TEST_F(MainMenuTest, TextsFollowTheLanguageTable) {
  for (const TextCase& c : kTextCases) {
    Build(c.language);
    EXPECT_EQ(Text(c.command), QString::fromUtf8(c.text)) << c.command << " in " << c.language;
    EXPECT_EQ(MenuCommandText(kMenuMain, c.command, c.language), QString::fromUtf8(c.text)) << c.command;
  }
  Build(1);
  EXPECT_EQ(TopTexts(), (QStringList{"&File", "&Position", "P&roblem", "&View", "Var&iant", "&Advanced", "Priori&ty",
                                     "&Help", QString::fromUtf8("&Language/J\u0119zyk/M\u043e\u0432\u0430")}));
  EXPECT_EQ(ProblemTypeMenu()->title(), "Problem type");
  Build(0);
  EXPECT_EQ(TopTexts(), (QStringList{"&Plik", "P&ozycja", "P&roblem", "&Widok", "W&ariant", "&Zaawansowane",
                                     "Priory&tet", "Pomo&c", QString::fromUtf8("&Language/J\u0119zyk/M\u043e\u0432\u0430")}));
  EXPECT_EQ(ProblemTypeMenu()->title(), "Rodzaj problemu");
  Build(2);
  EXPECT_EQ(TopTexts(), (QStringList{"&Файл", "&Позиція", "&Задача", "&Вигляд", "Варі&ант", "&Додатково",
                                     "Пріори&тет", "Довід&ка", QString::fromUtf8("&Language/J\u0119zyk/M\u043e\u0432\u0430")}));
  EXPECT_EQ(ProblemTypeMenu()->title(), "Тип задачі");
  EXPECT_EQ(MenuCommandText(kMenuMain, 999, 1), QString());
}

// Every text of a menu bar: the menu titles and the items, in menu order.
QStringList AllTexts(QMenuBar* bar) {
  QStringList texts;
  std::vector<QAction*> actions;
  for (QAction* top : bar->actions()) {
    texts << top->text();
    for (QAction* action : top->menu()->actions())
      if (action->menu() != nullptr) texts << action->menu()->title();
  }
  CollectActions(bar->actions(), actions);
  for (QAction* action : actions) texts << action->text();
  return texts;
}

TEST_F(MainMenuTest, LanguageSwitchRewritesEveryTextAndMovesTheCheckMark) {
  // The texts of a bar built in each language.
  std::map<int, QStringList> built;
  for (int language : {0, 1, 2}) {
    QMenuBar bar;
    BuildMainMenu(&bar, language, [](int) {});
    built[language] = AllTexts(&bar);
  }
  // Each language has texts of its own.
  EXPECT_NE(built[0], built[1]);
  EXPECT_NE(built[2], built[1]);
  EXPECT_NE(built[0], built[2]);
  Build(1);
  std::vector<QAction*> actions;
  CollectActions(Bar()->actions(), actions);
  // Spoil every text; the switch must write them back, by position for the
  // menus and by command id for the items.
  // The language menu is never rewritten.
  for (QAction* action : Bar()->actions())
    if (action != Bar()->actions().last()) action->setText("x");
  for (QAction* action : actions)
    if (action->data().toInt() < kCmdLanguagePolish || action->data().toInt() > kCmdLanguageUkrainian)
      if (action->data().toInt() != kCmdAffinityFirst) action->setText("x");
  ProblemTypeMenu()->setTitle("x");

  const std::vector<std::tuple<int, int, int>> switches = {{0, 0, kCmdLanguagePolish},
                                                           {2, 2, kCmdLanguageUkrainian},
                                                           {7, 1, kCmdLanguageEnglish},
                                                           {0, 0, kCmdLanguagePolish},
                                                           {1, 1, kCmdLanguageEnglish}};
  for (const auto& [language, texts, checked] : switches) {
    ApplyMenuLanguage(Bar(), language);
    EXPECT_EQ(CheckedLanguage(), checked) << language;
    EXPECT_EQ(AllTexts(Bar()), built[texts]) << language;
  }
}

// Every action of the menus, submenus included, in menu order.
void CollectAll(const QList<QAction*>& actions, std::vector<QAction*>& out) {
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    out.push_back(action);
    if (action->menu() != nullptr) CollectAll(action->menu()->actions(), out);
  }
}

// The text after the tab, the shortcut hint; empty when none.
QString Hint(const QString& text) {
  const qsizetype tab = text.indexOf('\t');
  return tab < 0 ? QString() : text.mid(tab + 1);
}

// The accelerator letters of the entries of each menu: no letter twice in
// one menu.
void ExpectUniqueAccelerators(const QList<QAction*>& actions, const QString& where) {
  std::set<QChar> letters;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    const QString text = action->text();
    const qsizetype amp = text.indexOf('&');
    if (amp >= 0 && amp + 1 < text.size()) {
      EXPECT_TRUE(letters.insert(text[amp + 1].toLower()).second)
          << "accelerator of " << text.toStdString() << " twice in " << where.toStdString();
    }
    if (action->menu() != nullptr) ExpectUniqueAccelerators(action->menu()->actions(), text);
  }
}

// Polish and Ukrainian against English, entry by entry, in every menu: no
// text is empty, each is translated (only the language and processor items
// and Polish "P&roblem" read as the English ones), the shortcut hint is the
// English one, an accelerator letter marks the entry exactly when it marks
// the English one, and no menu has a letter twice.
TEST(MenuTranslations, EveryEntryIsTranslatedAndKeepsItsHintAndAccelerator) {
  const std::set<int> sameInEveryLanguage = {kCmdLanguagePolish, kCmdLanguageEnglish, kCmdLanguageUkrainian,
                                             kCmdAffinityFirst};
  for (int menuId : {kMenuMain, kMenuTray, kMenuBoard, kMenuVariant, kMenuMoveComment, kMenuDescriptionLink}) {
    std::map<int, std::vector<QAction*>> entries;
    QMenuBar bars[3];
    QMenu menus[3];
    for (int language : {0, 1, 2}) {
      if (menuId == kMenuMain) {
        BuildMainMenu(&bars[language], language, [](int) {});
        CollectAll(bars[language].actions(), entries[language]);
      } else {
        BuildPopupMenu(&menus[language], menuId, language, [](int) {});
        CollectAll(menus[language].actions(), entries[language]);
      }
    }
    const std::vector<QAction*>& english = entries[1];
    ASSERT_FALSE(english.empty()) << menuId;
    for (int language : {0, 2}) {
      const std::vector<QAction*>& translated = entries[language];
      ASSERT_EQ(translated.size(), english.size()) << menuId;
      for (size_t i = 0; i < english.size(); ++i) {
        const QString en = english[i]->text();
        const QString text = translated[i]->text();
        const std::string where = std::to_string(menuId) + "/" + en.toStdString() + " in " + std::to_string(language);
        EXPECT_FALSE(text.isEmpty()) << where;
        EXPECT_EQ(translated[i]->data(), english[i]->data()) << where;
        const bool same = sameInEveryLanguage.count(english[i]->data().toInt()) != 0 ||
                          (english[i]->menu() != nullptr && en == QStringLiteral("P&roblem") && language == 0) ||
                          en.startsWith(QStringLiteral("&Language"));
        if (same) {
          EXPECT_EQ(text, en) << where;
        } else {
          EXPECT_NE(text, en) << where;
        }
        EXPECT_EQ(Hint(text), Hint(en)) << where;
        EXPECT_EQ(text.count('&'), en.contains('&') && !same ? 1 : en.count('&')) << where;
      }
      if (menuId == kMenuMain)
        ExpectUniqueAccelerators(bars[language].actions(), "menu bar " + QString::number(language));
    }
  }
}

TEST_F(MainMenuTest, EveryItemCarriesItsCommandAndDispatchesIt) {
  Build(1);
  std::vector<QAction*> actions;
  CollectActions(Bar()->actions(), actions);
  std::set<int> ids;
  for (QAction* action : actions) {
    const int id = action->data().toInt();
    EXPECT_TRUE(ids.insert(id).second) << "command " << id << " twice";
    EXPECT_EQ(FindCommandAction(Bar(), id), action);
    m_vCommands.clear();
    action->trigger();
    EXPECT_EQ(m_vCommands, std::vector<int>{id});
  }
  // File 9, Position 24, Problem 31, View 2, Variant 8, Advanced 26,
  // Priority 6, Help 4, Language 3.
  EXPECT_EQ(ids.size(), 113u);
  for (int id : {kCmdNewFile, kCmdCopyFullFen, kCmdProblemTypeHelpmate, kCmdFindSimilarPositions, kCmdToggleProgressArea,
                 kCmdRemoveVariant, kCmdCheckFensFromFile, kCmdPriorityLow, kCmdAffinityFirst, kCmdOpenManual})
    EXPECT_EQ(ids.count(id), 1u) << id;
  EXPECT_EQ(ids.count(kCmdRenameVariant), 0u);  // only in the variant context menu
  EXPECT_EQ(FindCommandAction(Bar(), 12345), nullptr);
  for (int id : {kCmdProblemTypeSelfmate, kCmdPriorityHigh, kCmdAffinityFirst, kCmdLanguageUkrainian})
    EXPECT_TRUE(FindCommandAction(Bar(), id)->isCheckable()) << id;
  EXPECT_FALSE(FindCommandAction(Bar(), kCmdSolve)->isCheckable());
}

TEST_F(MainMenuTest, AFailingCommandDoesNotLeaveTheSlot) {
  BuildMainMenu(Bar(), 1, [](int) { throw SolverError("boom"); });
  EXPECT_NO_THROW(FindCommandAction(Bar(), kCmdExit)->trigger());
  EXPECT_NO_THROW(emit FindAccelerator(Bar(), QKeySequence("F5"))->activated());
}

struct KeyCase {
  const char* key;
  int command;
};
const KeyCase kKeyCases[] = {
    {"Ctrl+C", 610},       {"Ctrl+Shift+C", 612},  {"Ctrl+V", 620},       {"Ctrl+F", 630},
    {"Ctrl+G", 634},       {"Ctrl+Shift+G", 640},  {"Ctrl+N", 636},       {"Ctrl+P", 635},
    {"Ctrl+O", 637},       {"Ctrl+S", 638},        {"Ctrl+I", 175},       {"Ctrl+Shift+P", 182},
    {"Ctrl+Shift+N", 181}, {"Ctrl+M", 173},        {"Ctrl+Shift+M", 174}, {"Ctrl+W", 171},
    {"Ctrl+L", 295},       {"Ctrl+R", 296},        {"Ctrl+U", 297},       {"Ctrl+D", 305},
    {"Ctrl+Z", 208},       {"Ctrl+Y", 209},        {"F3", 653},           {"Shift+F3", 673},
    {"F5", 655},           {"Shift+F5", 675},      {"Ctrl+F5", 677},      {"Ctrl+Shift+F5", 679},
    {"Alt+F5", 680},       {"Ctrl+Home", 685},     {"Ctrl+End", 686},     {"Ctrl+Shift+D", 695},
    {"Ctrl+Shift+Right", 145}, {"Ctrl+Shift+Left", 146}, {"Ctrl+T", 161}, {"Ctrl+Shift+T", 162},
    {"Ctrl+-", 167},       {"Ctrl++", 168},        {"Ctrl+=", 168},
};

TEST_F(MainMenuTest, AcceleratorTableKeysDispatchTheirIds) {
  Build(0);
  EXPECT_EQ(AcceleratorTable().size(), std::size(kKeyCases));
  for (const KeyCase& c : kKeyCases) {
    QShortcut* shortcut = FindAccelerator(Bar(), QKeySequence(c.key));
    ASSERT_NE(shortcut, nullptr) << c.key;
    EXPECT_EQ(shortcut->property("command").toInt(), c.command) << c.key;
    EXPECT_EQ(shortcut->context(), Qt::WindowShortcut);
    m_vCommands.clear();
    emit shortcut->activated();
    EXPECT_EQ(m_vCommands, std::vector<int>{c.command}) << c.key;
  }
  EXPECT_EQ(FindAccelerator(Bar(), QKeySequence("Ctrl+Q")), nullptr);
  // The accelerators keep their own ids; CommandAction maps them to the items.
  EXPECT_EQ(CommandAction(610), kCmdCopy);
  EXPECT_EQ(CommandAction(655), kCmdSolve);
  EXPECT_EQ(CommandAction(kCmdBestDefenceThorough), kCmdFindAllSolutions);
  EXPECT_EQ(CommandAction(612), 612);
  EXPECT_EQ(CommandAction(kCmdExit), kCmdExit);
}

TEST_F(MainMenuTest, KeysPressedOnTheWindowReachTheHandler) {
  Build(1);
  m_window.show();
  m_window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
  const std::vector<std::pair<QKeySequence, int>> presses = {
      {QKeySequence(Qt::Key_F5), 655},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), 145},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), 208},
  };
  for (const auto& [key, command] : presses) {
    m_vCommands.clear();
    QTest::keySequence(&m_window, key);
    EXPECT_EQ(m_vCommands, std::vector<int>{command}) << key.toString().toStdString();
  }
}

TEST_F(MainMenuTest, ProcessorItems) {
  Build(1);
  SetAffinityItems(Bar(), 4);
  for (int i = 0; i < 4; ++i) {
    QAction* action = FindCommandAction(Bar(), kCmdAffinityFirst + i);
    ASSERT_NE(action, nullptr) << i;
    EXPECT_EQ(action->text(), QString("Procesor %1").arg(i));
    EXPECT_TRUE(action->isCheckable());
  }
  EXPECT_EQ(FindCommandAction(Bar(), kCmdAffinityFirst + 4), nullptr);
  ApplyMenuLanguage(Bar(), 2);
  EXPECT_EQ(Text(kCmdAffinityFirst + 3), "Procesor 3");
  m_vCommands.clear();
  FindCommandAction(Bar(), kCmdAffinityFirst + 3)->trigger();
  EXPECT_EQ(m_vCommands, std::vector<int>{kCmdAffinityFirst + 3});
  SetAffinityItems(Bar(), 1000);
  EXPECT_NE(FindCommandAction(Bar(), kCmdAffinityLast), nullptr);
  SetAffinityItems(Bar(), 2);
  EXPECT_EQ(FindCommandAction(Bar(), kCmdAffinityFirst + 2), nullptr);
  EXPECT_NE(FindCommandAction(Bar(), kCmdAffinityFirst + 1), nullptr);
}

TEST(PopupMenus, ItemsTextsAndCommands) {
  struct Case {
    int menu;
    std::vector<int> commands;
  };
  const std::vector<Case> cases = {
      {kMenuTray, {300, 310}},
      {kMenuBoard, {250, 251, 252, 257, 256, 255}},
      {kMenuVariant, {270, 271, 274, 276, 275, 277, 278, 279, 280}},
      {kMenuMoveComment, {290}},
      {kMenuDescriptionLink, {320, 321, 325}},
      {kMenuMain + 1, {}},
  };
  for (const Case& c : cases) {
    QMenu menu;
    std::vector<int> fired;
    BuildPopupMenu(&menu, c.menu, 1, [&fired](int command) { fired.push_back(command); });
    std::vector<QAction*> actions;
    CollectActions(menu.actions(), actions);
    std::vector<int> ids;
    for (QAction* action : actions) ids.push_back(action->data().toInt());
    EXPECT_EQ(ids, c.commands) << c.menu;
    for (QAction* action : actions) action->trigger();
    EXPECT_EQ(fired, c.commands) << c.menu;
  }
  QMenu variant;
  BuildPopupMenu(&variant, kMenuVariant, 2, [](int) {});
  EXPECT_EQ(FindMenuCommandAction(&variant, kCmdSaveMainVariant)->text(), "Зберегти як основний варіант");
  EXPECT_EQ(FindMenuCommandAction(&variant, kCmdAnimateMainVariant)->text(), "Анімувати основний варіант (хід за ходом)");
  FindMenuCommandAction(&variant, kCmdRenameVariant)->setText("x");
  FindMenuCommandAction(&variant, kCmdRemoveVariant)->setText("x");
  ApplyPopupMenuLanguage(&variant, kMenuVariant, 0);
  EXPECT_EQ(FindMenuCommandAction(&variant, kCmdRenameVariant)->text(), "Zmień nazwę tego wariantu...");
  EXPECT_EQ(FindMenuCommandAction(&variant, kCmdSaveMainVariant)->text(), "Zapisz jako wariant główny");
  ApplyPopupMenuLanguage(&variant, kMenuVariant, 1);
  EXPECT_EQ(FindMenuCommandAction(&variant, kCmdRemoveVariant)->text(), "Remove variant...");
  EXPECT_EQ(MenuCommandText(kMenuTray, kCmdTrayShowProgram, 1), "Show program");
  EXPECT_EQ(MenuCommandText(kMenuTray, kCmdTrayShowProgram, 0), "Pokaż program");
  EXPECT_EQ(MenuCommandText(kMenuBoard, kCmdBoardCopyFen, 0), "Kopiuj FEN pozycji do schowka");
  EXPECT_EQ(MenuCommandText(kMenuDescriptionLink, kCmdEditDescription, 2), "Редагувати опис задачі...");
  EXPECT_EQ(MenuCommandText(kMenuMoveComment, kCmdEditMoveComment, 2), "Додати/редагувати коментар до цього ходу");
}

TEST(VariantBranchMenu, ItemsAreNumberedByEntryAndSeparatorsTakeANumber) {
  QMenu menu;
  std::vector<int> fired;
  const auto record = [&fired](int command) { fired.push_back(command); };
  FillVariantBranchMenu(&menu, {"Variant a (1. Ke2 e.t.c.)", "", "1. Ke2 (a)"}, record);
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_TRUE(menu.actions()[1]->isSeparator());
  EXPECT_EQ(FindMenuCommandAction(&menu, 1902)->text(), "1. Ke2 (a)");
  FindMenuCommandAction(&menu, 1902)->trigger();
  FindMenuCommandAction(&menu, 1900)->trigger();
  EXPECT_EQ(fired, (std::vector<int>{1902, 1900}));

  std::vector<QString> many(150, QString("v"));
  FillVariantBranchMenu(&menu, many, record);
  EXPECT_EQ(menu.actions().size(), 100);
  EXPECT_NE(FindMenuCommandAction(&menu, kCmdVariantBranchLast), nullptr);
  EXPECT_EQ(FindMenuCommandAction(&menu, 1902)->text(), "v");
}

TEST_F(MainMenuTest, ManualEngineControlItemsFollowTheSetting) {
  Build(1);
  QMenu board;
  BuildPopupMenu(&board, kMenuBoard, 1, [](int) {});
  for (bool enabled : {false, true}) {
    SetManualEngineControlItems(Bar(), &board, enabled, 2);
    for (int command : {kCmdBoardMoveToLast, kCmdBoardSwapWithNextMove, kCmdBoardSkipToNextMove})
      EXPECT_EQ(FindMenuCommandAction(&board, command)->isEnabled(), enabled) << command;
    EXPECT_EQ(FindCommandAction(Bar(), kCmdSkipCurrentMove)->isEnabled(), enabled);
    EXPECT_TRUE(FindMenuCommandAction(&board, kCmdBoardCopyPosition)->isEnabled());
  }
  EXPECT_EQ(FindMenuCommandAction(&board, kCmdBoardSkipToNextMove)->text(), "Перейти до аналізу наступного ходу");
  EXPECT_EQ(Text(kCmdSkipCurrentMove), "Пропустити аналіз поточного ходу й перейти до &наступного");
  SetManualEngineControlItems(Bar(), &board, false, 0);
  EXPECT_EQ(FindMenuCommandAction(&board, kCmdBoardMoveToLast)->text(),
            "Przesuń bieżące posunięcie na koniec kolejki analizy");
  SetManualEngineControlItems(nullptr, nullptr, true, 1);  // no menus: nothing to do
}

TEST_F(MainMenuTest, WindowLanguageSwitchRewritesOnlyWhenTheLanguageChangesOrOnRequest) {
  Build(0);
  QMenu board;
  BuildPopupMenu(&board, kMenuBoard, 0, [](int) {});
  const TWindowMenus menus{Bar(), nullptr, &board, nullptr, nullptr, nullptr};
  std::vector<int> stored;
  TLanguageSwitchTargets targets;
  targets.m_fnStoreLanguageId = [&stored](int id) { stored.push_back(id); };
  TUILanguageState state;
  QAction* exit = FindCommandAction(Bar(), kCmdExit);
  QAction* copy = FindMenuCommandAction(&board, kCmdBoardCopyPosition);

  // The first refresh writes every text, even in the menus' own language.
  exit->setText("x");
  copy->setText("x");
  TLanguageSwitchResult result = ApplyUILanguage(state, 0, targets, menus, false);
  EXPECT_TRUE(result.m_bRewriteMenus);
  EXPECT_EQ(exit->text(), "Za&kończ");
  EXPECT_EQ(copy->text(), "Kopiuj pozycję do schowka");
  EXPECT_FALSE(FindMenuCommandAction(&board, kCmdBoardSkipToNextMove)->isEnabled());
  EXPECT_TRUE(stored.empty());

  // The same language again: only the check mark is kept right.
  exit->setText("x");
  FindCommandAction(Bar(), kCmdLanguageUkrainian)->setChecked(true);
  result = ApplyUILanguage(state, 0, targets, menus, true);
  EXPECT_FALSE(result.m_bRewriteMenus);
  EXPECT_EQ(exit->text(), "x");
  EXPECT_EQ(CheckedLanguage(), kCmdLanguagePolish);

  result = ApplyUILanguage(state, 2, targets, menus, true);
  EXPECT_TRUE(result.m_bLanguageChanged);
  EXPECT_EQ(stored, std::vector<int>{2});
  EXPECT_EQ(exit->text(), "Ви&хід");
  EXPECT_EQ(copy->text(), "Копіювати позицію в буфер обміну");
  EXPECT_EQ(Bar()->actions().first()->text(), "&Файл");
  EXPECT_EQ(CheckedLanguage(), kCmdLanguageUkrainian);
  EXPECT_TRUE(FindMenuCommandAction(&board, kCmdBoardSkipToNextMove)->isEnabled());
}

}  // namespace
