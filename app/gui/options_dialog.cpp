#include "app/gui/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <vector>

#include "app/core/single_instance.h"
#include "app/core/start_folder.h"
#include "app/core/ui_language.h"
#include "app/gui/window_utils.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "platform/machine.h"

namespace {

// Labels and captions of the dialog's controls.
const TControlText kTexts[] = {
    {860, "Liczba wątków ^ liczba poziomów wielowątkowości", "Num.of threads ^ num.of multithreading levels",
     "Кількість потоків ^ кількість рівнів багатопоточності"},
    {910, "Dodawaj powtórzone pozycje do danych tymczasowych", "Add repeated positions to temporary data",
     "Додавати повторені позиції до тимчасових даних"},
    {921, "Tak (tryb szybki)", "Yes (quick mode)", "Так (швидкий режим)"},
    {922, "Nie (tryb bezpieczny)", "No (safe mode)", "Ні (безпечний режим)"},
    {950, "Maks. % pamięci RAM na dane tymczasowe problemu",
     "Max. % of RAM that temporary data of a problem can occupy",
     "Макс. % оперативної пам'яті для тимчасових даних задачі"},
    {960, "Liczba poziomów schedulera (domyślnie=6, wył.=0)", "Num.of scheduler levels (default=6, off=0)",
     "Кількість рівнів планувальника (за замовчуванням=6, вимк.=0)"},
    {971, "Custom scheduler", "Custom scheduler", "Індивідуальний планувальник"},
    {975, "Używaj wariantu głównego jako wskazówek sortowania dla silnika (może przyspieszyć rozwiązywanie)",
     "Use main variant as sort indications for engine (can speed up solving)",
     "Використовувати головний варіант як вказівки сортування для двигуна (може прискорити розв'язування)"},
    {976, "Nie", "No", "Ні"},
    {977, "Tak", "Yes", "Так"},
    {978, "Również inne warianty", "Also other variants", "Також інші варіанти"},
    {961, "Liczba poziomów obserwatora (domyślnie=0, wył.=0)", "Num.of observer levels (default=0, off=0)",
     "Кількість рівнів спостерігача (за замовчуванням=0, вимк.=0)"},
    {968, "Maks. % pamięci na dane prekalkulowane/Nalimova",
     "Max. % of memory that precalculated/Nalimov data can occupy",
     "Макс. % пам'яті для попередньо обчислених даних/Налімова"},
    {965, "Zawsze czyść dane tymczasowe przy rozpoczęciu rozwiązywania",
     "Always clear temporary data when starting solving", "Завжди очищати тимчасові дані на початку розв'язування"},
    {930, "Zawsze wyświetlaj okno wyboru heurystyk", "Always display heuristics selection dialog",
     "Завжди показувати діалог вибору евристик"},
    {974, "Zawsze wyświetlaj wariant główny po przejściu do problemu",
     "Always display main variant when navigating to a problem",
     "Завжди показувати головний варіант при переході до задачі"},
    {980, "Minimalizuj program do obszaru powiadomień (zasobnik systemowy)",
     "Minimize program to notification area (sys.tray)", "Згортати програму в область сповіщень (системний трей)"},
    {982, "Nie", "No", "Ні"},
    {983, "Tak", "Yes", "Так"},
    {984, "Tylko z klawiszem Ctrl", "Only with Ctrl key", "Лише з клавішею Ctrl"},
    {985, "Zapisuj pełny log analizy (niezalecane)", "Write full log of analysis (unrecommended)",
     "Записувати повний журнал аналізу (не рекомендується)"},
    {992, "Ostrzegaj, jeśli to nie pierwsza instancja programu", "Warn if not the first instance of program",
     "Попереджати, якщо це не перший екземпляр програми"},
    {989, "Nie", "No", "Ні"},
    {990, "Tak", "Yes", "Так"},
    {991, "Tylko informacja w pasku stanu", "Only info in status bar", "Лише інформація в рядку стану"},
    {993, "Włącz ręczne sterowanie silnikiem", "Enable manual engine control", "Увімкнути ручне керування двигуном"},
    {995, "Nie", "No", "Ні"},
    {994, "Tak (niezalecane)", "Yes (not recommended)", "Так (не рекомендується)"},
    {996, "Używaj predefiniowanych ustawień dla znanych kompozycji",
     "Use predefined optimized settings for known compositions",
     "Використовувати попередньо визначені оптимізовані налаштування для відомих композицій"},
    {997, "Nie", "No", "Ні"},
    {998, "Tak", "Yes", "Так"},
    {999, "Tak+oznacz takie problemy", "Yes+mark such problems", "Так+позначати такі задачі"},
    {955, "&Zapisz ustawienia", "&Save settings", "&Зберегти налаштування"},
    {1, "&OK", "&OK", "&OK"},
    {2, "&Anuluj", "&Cancel", "&Скасувати"},
};

// The label of the tablebase levels names the service's address.
std::string TablebaseLevelsLabel(int languageId) {
  return std::string(SelectLanguageText(languageId, "Liczba poziomów ruchów z rozwiązaniami pobieranymi z ",
                                        "Num.of move levels with solutions taken from ",
                                        "Кількість рівнів ходів із рішеннями, взятими з ")) +
         kOnlineTablebaseAddress +
         SelectLanguageText(languageId, " (domyślnie=1, wył.=0, również w GUI wył.=-1)",
                            " (default=1, off=0, even in GUI off=-1)",
                            " (за замовчуванням=1, вимк.=0, навіть у GUI вимк.=-1)");
}

struct TToolTip {
  std::vector<int> controls;
  const char* text;
};

// Help texts, English in every language; controls that share a text each
// carry it.
const TToolTip kToolTips[] = {
    {{861},
     "Number of threads of the analysis (applies only to the first move of the analysis; the others "
     "are analyzed in one thread using the temporary data obtained during the analysis of the first "
     "move; this temporary data is removed from memory when navigating away from the problem, so "
     "after navigating back, the main position should be analyzed again in order to expect other "
     "moves to be evaluated in the efficient manner).\n\nNumber of threads is automatically selected "
     "based on the hardware (number of processors/cores).\nEngine sometimes tries to override the "
     "default selection by forcing a larger number of threads when it gives chances to improve speed."},
    {{866},
     "Number of levels of multithreading - which means how many of the first moves of white will be "
     "analyzed in multiple threads.\nFor example 1 means that only for the first move of white there "
     "will be multiple threads. On the other hand 2 means that also when analyzing the second move of "
     "white, multiple threads will be spawned. The most typical setting 4^2 (4 threads and 2 levels "
     "of multithreading) means that effectively there will be up to 16 threads running at the same "
     "time (although quantity of threads can be increased due to scheduler that 'juggles' "
     "threads)\n\nMultithreading levels should be adjusted to the physical machine capabilities "
     "(number of physical cores/processors).\nThe default value depends on number of "
     "processor/processor cores (1 multithreading level on machines with no more than 4 "
     "processors/cores and 2 multithreading levels otherwise)\n\nNote also that there are special "
     "cases/positions in which the engine can silently force the number of levels of multithreading. "
     "Thus, the setting can be treated as a recommendation/indication only."},
    {{921, 922},
     "* Safe mode means that position repetition will not trigger adding this position to temporary "
     "register of positions in which checkmate is doubtful.\n* Quick mode is in fact an additional, "
     "implicit heuristics (never relaxed, but off in pass without heuristics) that can speed up "
     "solving significantly but in some types of positions it can cause overlooking the solution "
     "(particularly when there is a few movable pieces on both sides, e.g. 'duels' of bishop vs. "
     "knight). That's why, even if quick mode is on by config, in some types of positions the engine "
     "forces safe mode. Quick mode actually means that every position after a position repetition "
     "will be added to a temporary register of positions in which check mate is considered "
     "doubtful.\n\nThe most important consequence of quick mode is that potentially (with a very low "
     "probability) it can overlook some solution even in run with heuristics (the final run - without "
     "heuristics - is not affected)."},
    {{925},
     "Scheduler is a mechanism to 'juggle' threads (switch between threads) and this way it extends "
     "the standard multithreading capabilities. It works for white moves that are outside "
     "multithreading levels (so typically for 3rd, 4th and so on; up to 8th move by default). It is "
     "intended to provide a quantum of time also for moves that were not sorted as the best white "
     "move in some particular position.\nUsage of scheduler can be very advantagous in case of very "
     "long moremovers\n\nThe default value is 6 scheduler levels (but no more than 9). The meaning of "
     "this value is the following: if we have multithreading levels 4^2 and 6 levels of "
     "multithreading, then the first two white moves of analysis will automatically be spawned in 4 "
     "threads (4 white moves sorted as the best ones in a position for each thread), which will "
     "typically result in 16 main threads (unless white have less valid white moves in some "
     "position). Moves 3-8 will be analysed single threaded (only the move sorted as the best one) "
     "with one exception: after a few seconds/milliseconds there may be a switch to another thread to "
     "give a quantum of time of analysis to move(s) that were sorted as almost the best. As a result, "
     "the problem will/may be analyzed by much more than 16 threads, but no more than 16 of them will "
     "be active at the same time.\n\nNote that currently scheduler is not working in case of passes "
     "with FindForcedMate heuristics. It activates as soon as this heuristics is relaxed by the "
     "engine.\n\nNote also that scheduler has a side effect: it breaks the linearity of analysis and, "
     "thus, is not suitable in passes with logger on (lines of log file will be distored/mixed in "
     "such case) and either not quite suitable in case we want to observe/peek the engine progress "
     "(the progress lines will contain many spurious 'blinking').\n\nNote also that there are "
     "position types in which scheduler may cause a slowdown (the better built-in sorting/analysis of "
     "some position type, the lower need for scheduler). For example positions that are known to "
     "solve better without scheduler are the following positions from file sample_positions.cp: 369, "
     "454, 1477 (this one requires also an additional option: Use main variant as sort indications), "
     "7948, 7965, 8595"},
    {{972},
     "Custom scheduler is a possibility to use the scheduler in specific positions outside the range "
     "defined by scheduler levels. This option should be on (it may be off when in need to increase "
     "stability)"},
    {{951},
     "This field contains percentage ratio that specifies how much RAM can be occupied by temporary "
     "data (solved subproblems) of currently solved problem.\nWhen this ratio is exceeded, the "
     "solutions of the simplest positions (usually #2 subproblems) are removed from memory.\n\nNote "
     "that in case more than one instance of the program is run simultaneously (or more than one "
     "problem being solved at the same time; both not recommended), this value should be adjusted "
     "accordingly to avoid system instability / low responsiveness due to excessive memory usage."},
    {{969},
     "This field contains percentage ratio that specifies how much RAM can be occupied by "
     "precalculated data (Nalimov endgame tablebases) loaded from local disk drive.\n\nWhen this "
     "ratio is exceeded, the precalculated data that was used the least recently, will be removed "
     "from memory.\n\nThis program currently uses precalculated data of its own format only (.lz4 and "
     ".lzw files located in subfolder Precalc of installation folder). Only 4-piece data (two kings + "
     "two other pieces) are included in the standard installation package.\n\nNote that in case more "
     "than one instance of the program is run simultaneously (or more than one problem being solved "
     "at the same time; both not recommended), this value should be adjusted accordingly to avoid "
     "system instability / low responsiveness due to excessive memory usage."},
    {{976, 977, 978},
     "This option has a direct effect on how engine analyzes position: moves in variant saved as "
     "'Main variant' will be treated as an indication for the engine how to sort moves - white moves "
     "from this variant will be sorted as the best ones.\n\nIn some cases setting this option on can "
     "considerably speed up solving (although admittedly the main intended function of the engine is "
     "to be able to find solution(s) fast even without such indications)"},
    {{997, 998, 999},
     "Predefined optimized settings for known compositions let speed up solving considerably - but "
     "they are available for a limited set of moremover compositions. This option is recommended to "
     "be on.\n\nIf user selects the third option ('yes and mark such compositions'), then every "
     "problem that has built-in predefined settings will be marked in green (there will be green "
     "chessboard borders and problem description will also be displayed in green font)."},
    {{987},
     "The engine can automatically take advantage of 7-piece Syzygy tablebases (although it is not "
     "fully suitable for evaluation of moremovers, since this database contains only WDL/WinDrawLose "
     "data) by quering internet database. This involves a slowdown, which can be considered "
     "significant, that's why this setting was introduced to reduce latencies.\n\nThe value of this "
     "settings specifies positions for how many first white moves should be queried in this "
     "Syzygy/Lichess database.\nBy default only the original position of a problem is queried in "
     "Syzygy/Lichess database (1 level). By doing this the engine is able to immediately skip the "
     "analysis of moves that lead to draw or lose.\n\nNote also that every position downloaded from "
     "Syzygy/Lichess is stored in subfolder SavedTmpSyzygyData of program installation folder. "
     "However these local databases are stored per problem, so the same position may have to be "
     "looked up more than once in Syzygy/Lichess, if it appears during analysis of different starting "
     "positions."},
    {{966},
     "This option applies only to first move of analysis and lets force analyzing position once again "
     "(all the internal temporary data in memory are removed). It is useful mainly when testing the "
     "engine. In a typical usage this option should be off in order to let the engine speed up "
     "analysis by using all the available information."},
    {{940},
     "This option, when set on, causes to display heuristics selection dialog any time a search for "
     "mate (main problem/first move) is started. When this option is off, heuristics selection dialog "
     "will appear only when user holds Ctrl key while clicking Start button."},
    {{973},
     "This option should usually be set on. However there is one exception: if some user would like "
     "to seek solution(s) by himself/herself, automatically displayed main variant (usually "
     "containing solution) may be a spoiler (in such case this option should better be off)"},
    {{986},
     "Setting this option on is not recommented and should be used with caution: it causes to a write "
     "log file (one log file for each thread of analysis). This slows down analysis significantly "
     "but, what's worse, log files can really be huge.\n\nNote also that engine, due to "
     "optimizations, may skip logging a few final moves before mate (the engine often considers #6 or "
     "#7 as a 'unit'). Also some variant may be unavailable in case a position is taken from a "
     "temporary register (a database created on the fly).\n\nCreated log file contains not only "
     "indented moves but also position id after each move (this position id is shorter than FEN code "
     "and can also be copy-pasted into the program window)\n\nWhen this option is on, scheduler "
     "should be off (scheduler levels 0, custom scheduler off), otherwise log file may be not "
     "readable because linearity of analysis may be broken by scheduler."},
    {{982, 983, 984},
     "This option lets customize behaviour of program when user clicks Minimize button or uses "
     "Minimize from system menu. Minimization to notification area (sys.tray) is also possible:\n * "
     "No - the program is always minimized in a normal way and its icon stays on task bar,\n * Yes - "
     "the program is always minimized to notification area (sys.tray) - the area usually available on "
     "the right side of task bar and containing safely hardware removal (e.g. external drives) and "
     "icons of other utility programs,\n * only with Ctrl key (the default and recommended setting) - "
     "user can decide whether he or she wants to minimize to notification area (sys.tray); only when "
     "Ctrl pressed while clicking Minimize will cause minimization to notification area."},
    {{989, 990, 991},
     "This option lets specify if (and how) to warn when starting a second (or further) instance of "
     "this program:\n * No - don't warn at all\n * Yes (recommended) - warn by displaying a warning "
     "popup message\n * Only info in status bar - only a text in status bar of the opened instance "
     "will appear.\n\nRunning a second (or further) instance of this program can be risky:\n * "
     "currently program does not detect attempts to read/use the same file (.cp file containing chess "
     "problems) by two or more instances - instances might overwrite each other's work\n * max memory "
     "usage ratios are configured with assumption that only one instance is running at the same time "
     "- running more than one instance can cause excessive memory usage and can lead to system "
     "instability (low responsiveness due to swapping unused memory to disk)"},
    {{995, 994},
     "This options lets switch on/off possibility to manually change behaviour of the engine. By "
     "default this option if off, because it is risky: it can cause false negatives (no solution "
     "found, while in fact there can be solutions) or false positives, that's why it has to be used "
     "by advanced users with awareness of the risks.\n\nFalse negatives are possible when user asks "
     "the engine to skip analysis of some White's move.\nFalse positives are possible when user asks "
     "the engine to skip analysis of some Blacks's move.\n\nIn order to abandon the analysis of "
     "current move and skip to the next one a user should hover mouse cursor over some move in "
     "progress info panel while solving (bottom of the window) and see how moves are sorted (all the "
     "moves found in the specific position and the one that is currently analysed should appear in "
     "the right panel of the window). Then right click on the move in the progress info bottom panel "
     "- a context menu should appear that will contain the option 'Skip analysis to next move' (if "
     "manual engine control is enabled in Options).\n\nUsing this feature is convenient only during "
     "analysis with scheduler switched off and either during a single-thread analysis, or when "
     "progress info is supposed to show moves from a specific thread only (not from 'A'/All threads - "
     "see a small GUI element in the bottom right corner of the window that is available during "
     "problem solving)\n\nNote also that may appear some inconveniences when multithreading levels "
     "are on (more than 1). In such case manual engine control will not be available for the first "
     "Black move and for the second White move."},
};

constexpr int kEditFields[] = {861, 866, 951, 925, 926, 969, 987};
constexpr int kCheckBoxes[] = {972, 966, 940, 973, 986};
constexpr int kRadios[] = {921, 922, 976, 977, 978, 982, 983, 984, 989, 990, 991, 995, 994, 997, 998, 999};
constexpr int kLabels[] = {860, 910, 950, 960, 971, 975, 961, 968, 988, 965, 930, 974, 980, 985, 992, 993, 996};

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent, std::string optionsPath, TOptionsApplyHooks hooks)
    : QDialog(parent), m_sOptionsPath(std::move(optionsPath)), m_hooks(std::move(hooks)) {
  if (m_sOptionsPath.empty()) m_sOptionsPath = GetOptionsFilePath();
  m_qwPhysicalBytes = m_hooks.physicalMemoryBytes.value_or(platform::PhysicalMemoryBytes());
  SetModalDialogFrame(this);
  BuildControls();
  ApplyLanguage(LanguageId.load());

  const TOptionValues values = CurrentOptionValues();
  SetFields(OptionsFieldsFromSettings(values, ThreadsPerLevel()));
  // Beside the ratios: the limits in force, not the share of the field's percentage.
  static_cast<QLabel*>(Control(952))->setText(Q(FormatMemoryAmount(values.TempRegMemoryLimitMB << 20)));
  static_cast<QLabel*>(Control(970))->setText(Q(FormatMemoryAmount(values.PrecalcMemoryQuota)));
  CreateToolTips();
}

void OptionsDialog::BuildControls() {
  for (int number : kLabels) {
    auto* label = m_controls.Add(number, new QLabel(this));
    if (number == 971) continue;  // the caption beside its check box
    label->setWordWrap(true);
    label->setMinimumWidth(420);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
  }
  for (int number : kEditFields) m_controls.Add(number, new QLineEdit(this));
  for (int number : kCheckBoxes) m_controls.Add(number, new QCheckBox(this));
  for (int number : kRadios) m_controls.Add(number, new QRadioButton(this));
  m_controls.Add(865, new QLabel(QStringLiteral("^"), this));
  m_controls.Add(952, new QLabel(this));
  m_controls.Add(970, new QLabel(this));
  Control(926)->setEnabled(false);

  // Each radio row is a group of its own.
  for (const std::vector<int>& group : std::vector<std::vector<int>>{
           {921, 922}, {976, 977, 978}, {982, 983, 984}, {989, 990, 991}, {995, 994}, {997, 998, 999}}) {
    auto* buttons = new QButtonGroup(this);
    for (int number : group) buttons->addButton(static_cast<QRadioButton*>(Control(number)));
  }

  auto* grid = new QGridLayout;
  int row = 0;
  const auto addRow = [&](int label, std::initializer_list<int> controls) {
    grid->addWidget(Control(label), row, 0);
    auto* line = new QHBoxLayout;
    for (int number : controls) line->addWidget(Control(number));
    line->addStretch(1);
    grid->addLayout(line, row, 1);
    ++row;
  };
  addRow(860, {861, 865, 866});
  addRow(910, {921, 922});
  addRow(950, {951, 952});
  addRow(960, {925, 971, 972});
  addRow(975, {976, 977, 978});
  addRow(961, {926});
  addRow(968, {969, 970});
  addRow(988, {987});
  addRow(965, {966});
  addRow(930, {940});
  addRow(974, {973});
  addRow(980, {982, 983, 984});
  addRow(985, {986});
  addRow(992, {989, 990, 991});
  addRow(993, {995, 994});
  addRow(996, {997, 998, 999});
  for (int number : {861, 866, 951, 925, 926, 969, 987}) Control(number)->setMaximumWidth(70);

  auto* save = new QPushButton(this);
  auto* ok = new QPushButton(this);
  auto* cancel = new QPushButton(this);
  m_controls.Add(955, save);
  m_controls.Add(1, ok);
  m_controls.Add(2, cancel);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSaveSettings(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  for (int number : {951, 969})
    connect(static_cast<QLineEdit*>(Control(number)), &QLineEdit::textChanged, this,
            [this, number] {
              try {
                UpdateMemoryPreview(number);
              } catch (...) {
                LogCaughtError("Options dialog memory preview");
              }
            });
}

void OptionsDialog::ApplyLanguage(int languageId) {
  setWindowTitle(QString::fromUtf8(SelectLanguageText(languageId, "Opcje", "Options", "Параметри")));
  SetControlTexts(m_controls, kTexts, languageId);
  static_cast<QLabel*>(Control(988))->setText(Q(TablebaseLevelsLabel(languageId)));
}

void OptionsDialog::CreateToolTips() {
  for (const TToolTip& tip : kToolTips)
    for (int number : tip.controls) CreateToolTip(this, TShellRect{}, QString::fromUtf8(tip.text), Control(number));
}

QWidget* OptionsDialog::Control(int number) const {
  return m_controls.Find(number);
}

namespace {

// The dialog's edits, check boxes and radio groups with the field each one shows.
struct TEditValue {
  int edit;
  std::string TOptionsDialogFields::*field;
};
const TEditValue kEditValues[] = {
    {861, &TOptionsDialogFields::threadsPerLevel}, {866, &TOptionsDialogFields::multithreadingLevels},
    {951, &TOptionsDialogFields::tempRegRatio},    {925, &TOptionsDialogFields::schedulerLevels},
    {926, &TOptionsDialogFields::observerLevels},  {969, &TOptionsDialogFields::precalcRatio},
    {987, &TOptionsDialogFields::lichessLevels},
};

struct TCheckValue {
  int box;
  bool TOptionsDialogFields::*field;
};
const TCheckValue kCheckValues[] = {
    {972, &TOptionsDialogFields::customScheduler}, {966, &TOptionsDialogFields::clearRegisterOnStartSolving},
    {940, &TOptionsDialogFields::promptHeuristics}, {973, &TOptionsDialogFields::showMainVariant},
    {986, &TOptionsDialogFields::logMoves},
};

// A Yes/No pair of radio buttons: `yes` checked means true.
struct TYesNoValue {
  int yes, no;
  bool TOptionsDialogFields::*field;
};
const TYesNoValue kYesNoValues[] = {
    {921, 922, &TOptionsDialogFields::quickMode},
    {994, 995, &TOptionsDialogFields::enableManualEngineControl},
};

// Three radio buttons in the dialog's order and the value each one stands for.
// Reading gives `unchecked` when none of the other buttons is checked; a value
// none of them stands for selects the last button.
struct TChoiceValue {
  int buttons[3];
  uint8_t values[3];
  uint8_t unchecked;
  uint8_t TOptionsDialogFields::*field;
};
const TChoiceValue kChoiceValues[] = {
    {{976, 977, 978}, {0, 1, 2}, 0, &TOptionsDialogFields::useMainVariantAsSortIndications},
    {{982, 983, 984}, {0, 1, 2}, 2, &TOptionsDialogFields::minimizeToTray},
    {{989, 990, 991}, {0, 2, 1}, 1, &TOptionsDialogFields::warnAboutSecondInstance},
    {{997, 998, 999}, {0, 1, 2}, 0, &TOptionsDialogFields::usePredefinedIndications},
};

}  // namespace

TOptionsDialogFields OptionsDialog::Fields() const {
  const auto checked = [this](int number) { return static_cast<QAbstractButton*>(Control(number))->isChecked(); };
  TOptionsDialogFields f;
  for (const TEditValue& e : kEditValues) f.*e.field = static_cast<QLineEdit*>(Control(e.edit))->text().toStdString();
  for (const TCheckValue& c : kCheckValues) f.*c.field = checked(c.box);
  for (const TYesNoValue& y : kYesNoValues) f.*y.field = checked(y.yes);
  for (const TChoiceValue& c : kChoiceValues) {
    f.*c.field = c.unchecked;
    for (int i = 0; i < 3; ++i)
      if (c.values[i] != c.unchecked && checked(c.buttons[i])) f.*c.field = c.values[i];
  }
  return f;
}

void OptionsDialog::SetFields(const TOptionsDialogFields& f) {
  const auto check = [this](int number, bool on) { static_cast<QAbstractButton*>(Control(number))->setChecked(on); };
  for (const TEditValue& e : kEditValues) static_cast<QLineEdit*>(Control(e.edit))->setText(Q(f.*e.field));
  for (const TCheckValue& c : kCheckValues) check(c.box, f.*c.field);
  for (const TYesNoValue& y : kYesNoValues) check(f.*y.field ? y.yes : y.no, true);
  for (const TChoiceValue& c : kChoiceValues) {
    int button = c.buttons[2];
    for (int i = 0; i < 3; ++i)
      if (c.values[i] == f.*c.field) button = c.buttons[i];
    check(button, true);
  }
}

void OptionsDialog::UpdateMemoryPreview(int editNumber) {
  const std::optional<uint32_t> percent =
      ReadUnsignedField(static_cast<QLineEdit*>(Control(editNumber))->text().toStdString());
  if (!percent) return;  // a text that is no number leaves the amount as it was
  static_cast<QLabel*>(Control(editNumber == 951 ? 952 : 970))->setText(Q(FormatMemoryShare(*percent, m_qwPhysicalBytes)));
}

namespace {

void ShowFailure() {
  const int languageId = LanguageId.load();
  ShowUserMessage(TPromptKind::Error,
                  SelectLanguageText(languageId, "Wystąpił błąd", "An error has occurred", "Сталася помилка"),
                  std::string(SelectLanguageText(languageId, "Operacja nie powiodła się:\n", "Operation failed:\n",
                                                 "Операція не вдалася:\n")) +
                      CaughtErrorText());
}

}  // namespace

void OptionsDialog::OnOk() {
  try {
    m_result = ValidateAndApplyOptions(Fields(), m_hooks);
    if (m_result.applied) accept();
  } catch (...) {
    ShowFailure();
  }
}

void OptionsDialog::OnSaveSettings() {
  try {
    m_result = ValidateAndApplyOptions(Fields(), m_hooks);
  } catch (...) {
    ShowFailure();
    return;
  }
  if (!m_result.applied) return;
  try {
    SaveAppliedOptions(m_result, m_sOptionsPath);
  } catch (...) {
    // The settings are in force; only the file could not be written.
    ShowFailure();
  }
  accept();
}

bool ShowOptionsDialog(QWidget* owner, const TOptionsApplyHooks& hooks) {
  try {
    OptionsDialog dialog(owner, {}, hooks);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted && owner != nullptr) owner->update();
    return accepted;
  } catch (...) {
    ShowFailure();
    return false;
  }
}
