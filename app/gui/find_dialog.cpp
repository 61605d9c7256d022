#include "app/gui/find_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <regex>

#include "app/core/command_ids.h"
#include "app/core/problem_search.h"
#include "app/core/text_conversions.h"
#include "app/core/text_utils.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "app/gui/inplace_editors.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "problems/used_tags.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

constexpr int kMaxSearchTextChars = 254;
constexpr int kMaxTagChars = 127;

// One range row of the dialog: its fields and labels, in the order of the
// material categories.
struct TRangeFields {
  int fromEdit, toEdit, fromLabel, toLabel;
};
const TRangeFields kRangeFields[kMaterialCategoryCount] = {
    {754, 758, 752, 756},  // pieces
    {764, 768, 762, 766},  // figures
    {774, 778, 772, 776},  // white pieces
    {773, 777, 771, 775},  // black pieces
    {784, 788, 782, 786},  // white figures
    {783, 787, 781, 785},  // black figures
    {794, 798, 792, 796},  // major figures
    {802, 804, 801, 803},  // white major figures
    {793, 797, 791, 795},  // black major figures
    {807, 809, 806, 808},  // pawns
    {812, 814, 811, 813},  // white pawns
    {763, 767, 761, 765},  // black pawns
};

const TControlText kLabels[] = {
    {720, "Szukaj w opisie problemu\n(lub podaj FEN/id):", "Search in problem description\n(or provide FEN/id):",
     "Пошук в описі проблеми\n(або вкажіть FEN/id):"},
    {730, "Uwzględniaj wielkość liter", "Case sensitive", "З урахуванням регістру"},
    {735, "Wyrażenie regularne", "Regular expression", "Регулярний вираз"},
    {740, "Mat w (warunek):", "Mate in (stipulation):", "Мат у (умова):"},
    {750, "Liczba bierek na szachownicy:", "Num.of pieces on board:", "Кількість фігур і пішаків на дошці:"},
    {770, "w tym białych/czarnych bierek:", "including white/black pieces:", "з них білих/чорних:"},
    {760, "Liczba figur na szachownicy:", "Num.of figures on board:", "Кількість фігур на дошці:"},
    {780, "w tym białych/czarnych figur:", "including white/black figures:", "з них білих/чорних фігур:"},
    {790, "Liczba figur ciężkich:", "Number of major figures:", "Кількість важких фігур:"},
    {800, "w tym białych/czarnych figur ciężkich:", "incl.white/black major figures:",
     "з них білих/чорних важких фігур:"},
    {805, "Liczba pionów:", "Number of pawns:", "Кількість пішаків:"},
    {810, "W tym białych/czarnych pionów:", "Including white/black pawns:", "З них білих/чорних пішаків:"},
    {815, "Tylko gdy czarny król na bandzie", "Only when black king on the edge", "Лише коли чорний король на краю"},
    {816, "Tylko nierozwiązane problemy", "Only unsolved problems", "Лише нерозв'язані проблеми"},
    {820, "Szukaj wg kodu FEN:", "Search by FEN code:", "Пошук за кодом FEN:"},
    {830, "Szukaj wg tagów:", "Search by tag(s):", "Пошук за тегами:"},
    {840, "Szukaj wg heurystyk:", "Search by heuristics:", "Пошук за евристиками:"},
    {842, "Uwzgl. złagodzone heurystyki:", "Incl.relaxed heuristics:", "Врахувати послаблені евристики:"},
    {855, "Tylko z wymuszonym SafeMode", "Only with forced SafeMode", "Лише з примусовим SafeMode"},
    {817, "Reset", "Reset", "Скинути"},
    {2, "&Stop", "&Stop", "&Cтоп"},
};

FindDialog* g_openDialog = nullptr;

}  // namespace

// ---- texts ----

std::string FindDialogImproperMovesText(bool aboveMaximum) {
  std::string text =
      Pick("Nieprawidłowy zakres ilości posunięć", "Improper number of moves", "Недійсна кількість ходів");
  if (aboveMaximum) text += "\n\nmax = " + std::to_string(kFindMovesToStart);
  return text;
}

std::string FindDialogImproperRangeText(int category) {
  static const TControlText texts[kMaterialCategoryCount] = {
      {0, "Nieprawidłowy zakres ilości bierek na szachownicy.", "Improper number of pieces on chessboard.",
       "Недійсна кількість фігур і пішаків на шахівниці."},
      {0, "Nieprawidłowy zakres ilości figur na szachownicy.", "Improper number of figures on chessboard.",
       "Недійсна кількість фігур на шахівниці."},
      {0, "Nieprawidłowy zakres ilości białych bierek na szachownicy.",
       "Improper number of white pieces on chessboard.", "Недійсна кількість білих фігур і пішаків на шахівниці."},
      {0, "Nieprawidłowy zakres ilości czarnych bierek na szachownicy.",
       "Improper number of black pieces on chessboard.", "Недійсна кількість чорних фігур і пішаків на шахівниці."},
      {0, "Nieprawidłowy zakres ilości białych figur na szachownicy.",
       "Improper number of white figures on chessboard.", "Недійсна кількість білих фігур на шахівниці."},
      {0, "Nieprawidłowy zakres ilości czarnych figur na szachownicy.",
       "Improper number of black figures on chessboard.", "Недійсна кількість чорних фігур на шахівниці."},
      {0, "Nieprawidłowy zakres ilości figur ciężkich na szachownicy.",
       "Improper number of major figures on chessboard.", "Недійсна кількість важких фігур на шахівниці."},
      {0, "Nieprawidłowy zakres ilości białych figur ciężkich.", "Improper number of white major figures.",
       "Недійсна кількість білих важких фігур."},
      {0, "Nieprawidłowy zakres ilości czarnych figur ciężkich.", "Improper number of black major figures.",
       "Недійсна кількість чорних важких фігур."},
      {0, "Nieprawidłowy zakres ilości pionów na szachownicy.", "Improper number of pawns on chessboard.",
       "Недійсна кількість пішаків на шахівниці."},
      {0, "Nieprawidłowy zakres ilości białych pionów na szachownicy.",
       "Improper number of white pawns on chessboard.", "Недійсна кількість білих пішаків на шахівниці."},
      {0, "Nieprawidłowy zakres ilości czarnych pionów na szachownicy.",
       "Improper number of black pawns on chessboard.", "Недійсна кількість чорних пішаків на шахівниці."},
  };
  const TControlText& t = texts[category];
  return Pick(t.polish, t.english, t.ukrainian);
}

std::string FindDialogImproperFenText() {
  return Pick("Nieprawidłowy kod FEN.", "Improper FEN code.", "Недійсний код FEN.");
}

std::string FindDialogSolveRunningText() {
  return Pick(
      "Rozwiązywanie problemu w toku - do jego zakończenia przeszukiwanie problemów wg heurystyk nie jest dostępne.",
      "Problem solving is pending - search by heuristics is unavailable until solving is complete.",
      "Триває розв'язування проблеми - пошук за евристиками недоступний до його завершення.");
}

std::string FindDialogHeuristicsQuestionText() {
  return Pick("Wybrane są heurystyki - poszukiwanie może być czasochłonne. Czy kontynuować?",
              "Search by heuristics is selected - such search may be time-consuming. Do you want to continue?",
              "Вибрано пошук за евристиками - такий пошук може тривати довго. Бажаєте продовжити?");
}

// ---- the dialog ----

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  SetModalDialogFrame(this);
  const auto label = [&](int number) { return m_controls.Add(number, new QLabel(this)); };
  const auto edit = [&](int number, int width) {
    auto* field = m_controls.Add(number, new QLineEdit(this));
    if (width > 0) field->setMaximumWidth(width);
    return field;
  };
  const auto check = [&](int number) { return m_controls.Add(number, new QCheckBox(this)); };

  auto* layout = new QVBoxLayout(this);
  auto* text = new QGridLayout;
  text->addWidget(label(720), 0, 0, 2, 1);
  edit(710, 0)->setMaxLength(kMaxSearchTextChars);
  text->addWidget(Control(710), 0, 1, 1, 2);
  text->addWidget(check(730), 1, 1);
  text->addWidget(check(735), 1, 2);
  layout->addLayout(text);

  // Ranges: the label, then from/to of the main (or white) count, then the
  // black counterpart to its right.
  auto* ranges = new QGridLayout;
  int row = 0;
  const auto rangeRow = [&](int labelId, int fromLabel, int fromEdit, int toLabel, int toEdit, int column) {
    if (labelId != 0) ranges->addWidget(label(labelId), row, 0);
    ranges->addWidget(label(fromLabel), row, column);
    ranges->addWidget(edit(fromEdit, 50), row, column + 1);
    ranges->addWidget(label(toLabel), row, column + 2);
    ranges->addWidget(edit(toEdit, 50), row, column + 3);
  };
  rangeRow(740, 742, 744, 746, 748, 1);
  const int mainRows[][2] = {{750, kMatPieces}, {770, kMatWhitePieces}, {760, kMatFigures}, {780, kMatWhiteFigures},
                             {790, kMatMajorFigures}, {800, kMatWhiteMajorFigures}, {805, kMatPawns},
                             {810, kMatWhitePawns}};
  for (const auto& [labelId, category] : mainRows) {
    ++row;
    const TRangeFields& f = kRangeFields[category];
    rangeRow(labelId, f.fromLabel, f.fromEdit, f.toLabel, f.toEdit, 1);
    const int black = category == kMatWhitePieces          ? kMatBlackPieces
                      : category == kMatWhiteFigures       ? kMatBlackFigures
                      : category == kMatWhiteMajorFigures  ? kMatBlackMajorFigures
                      : category == kMatWhitePawns         ? kMatBlackPawns
                                                           : -1;
    if (black >= 0) {
      const TRangeFields& b = kRangeFields[black];
      rangeRow(0, b.fromLabel, b.fromEdit, b.toLabel, b.toEdit, 5);
    }
  }
  layout->addLayout(ranges);
  layout->addWidget(check(815));
  layout->addWidget(check(816));

  auto* lower = new QGridLayout;
  lower->addWidget(label(820), 0, 0);
  edit(825, 0)->setMaxLength(kMaxSearchTextChars);
  lower->addWidget(Control(825), 0, 1, 1, 2);
  lower->addWidget(label(830), 1, 0);
  for (int number : {835, 836}) {
    auto* combo = m_controls.Add(number, new QComboBox(this));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(kMaxTagChars);
    lower->addWidget(combo, 1, number == 835 ? 1 : 2);
  }
  lower->addWidget(label(840), 2, 0);
  lower->addWidget(check(842), 2, 1);
  auto* heuristic = m_controls.Add(845, new QComboBox(this));
  heuristic->setEditable(true);
  heuristic->setInsertPolicy(QComboBox::NoInsert);
  lower->addWidget(heuristic, 3, 0, 1, 3);
  lower->addWidget(check(855), 4, 0, 1, 3);
  layout->addLayout(lower);
  layout->addWidget(label(850));

  auto* buttons = new QHBoxLayout;
  auto* reset = m_controls.Add(817, new QPushButton(this));
  auto* ok = m_controls.Add(1, new QPushButton(QStringLiteral("&OK"), this));
  auto* stop = m_controls.Add(2, new QPushButton(this));
  ok->setDefault(true);
  buttons->addWidget(reset);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(stop);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(stop, &QPushButton::clicked, this, [this] { OnStop(); });
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });

  ApplyLanguage();
  ShowStoredCriteria();
  g_openDialog = this;
  SetFindProgressHook([](double fraction, int found) {
    if (g_openDialog != nullptr) g_openDialog->ShowProgress(fraction, found);
  });
}

FindDialog::~FindDialog() {
  if (g_openDialog == this) {
    g_openDialog = nullptr;
    SetFindProgressHook(nullptr);
  }
}

QWidget* FindDialog::Control(int number) const {
  return m_controls.Find(number);
}

void FindDialog::ApplyLanguage() {
  setWindowTitle(Q(Pick("Znajdź", "Find", "Знайти")));
  SetControlTexts(m_controls, kLabels, LanguageId.load());
  const QString from = Q(Pick("od", "from", "від")), to = Q(Pick("do", "to", "до"));
  static_cast<QLabel*>(Control(742))->setText(from);
  static_cast<QLabel*>(Control(746))->setText(to);
  for (const TRangeFields& f : kRangeFields) {
    static_cast<QLabel*>(Control(f.fromLabel))->setText(from);
    static_cast<QLabel*>(Control(f.toLabel))->setText(to);
  }
}

void FindDialog::ShowStoredCriteria() {
  const TFindCriteria& c = StoredFindCriteria();
  const auto text = [this](int number, const std::string& value) {
    static_cast<QLineEdit*>(Control(number))->setText(Q(value));
  };
  const auto number = [&](int id, int value, int start) {
    text(id, value == start ? std::string() : std::to_string(value));
  };
  const auto check = [this](int id, bool value) { static_cast<QCheckBox*>(Control(id))->setChecked(value); };
  text(710, c.searchText);
  text(825, c.fenField);
  check(730, c.caseSensitive);
  check(735, c.regularExpression);
  check(815, c.blackKingOnEdgeOnly);
  check(816, c.unsolvedOnly);
  check(855, c.forcedSafeModeOnly);
  check(842, false);
  number(744, c.movesFrom, kFindMovesFromStart);
  number(748, c.movesTo, kFindMovesToStart);
  const auto& start = StartMaterialRanges();
  for (int i = 0; i < kMaterialCategoryCount; ++i) {
    number(kRangeFields[i].fromEdit, c.material[i].from, start[i].from);
    number(kRangeFields[i].toEdit, c.material[i].to, start[i].to);
  }

  // Tags of the collection; the stored ones selected by their beginnings.
  const std::set<std::string> tags = UsedTags().Tags();
  auto stored = c.tags.begin();
  for (int id : {835, 836}) {
    auto* combo = static_cast<QComboBox*>(Control(id));
    combo->clear();
    for (const std::string& tag : tags) combo->addItem(Q(tag));
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    if (stored != c.tags.end()) {
      const int index = combo->findText(Q(*stored), Qt::MatchStartsWith);
      if (index >= 0) combo->setCurrentIndex(index);
      ++stored;
    }
  }
  auto* heuristic = static_cast<QComboBox*>(Control(845));
  heuristic->clear();
  for (const THeuristicChoice& choice : FindHeuristicChoices())
    heuristic->addItem(Q(choice.text), QVariant::fromValue<uint32_t>(choice.value));
  heuristic->setCurrentIndex(-1);
  heuristic->setEditText(QString());
  static_cast<QLabel*>(Control(850))->clear();
}

std::string FindDialog::FieldText(int number) const {
  return static_cast<QLineEdit*>(Control(number))->text().toStdString();
}

void FindDialog::OnOk() {
  if (m_searchRunning) return;
  try {
    if (ReadAndSearch()) accept();
  } catch (...) {
    ReportFieldFailure();
  }
}

bool FindDialog::ReadAndSearch() {
  TFindCriteria& c = StoredFindCriteria();
  const auto inform = [](const std::string& text) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(), text);
    return false;
  };
  const auto checked = [this](int id) { return static_cast<QCheckBox*>(Control(id))->isChecked(); };
  const auto number = [this](int id, int32_t defaultValue) {
    return ParseTrimmedInt(static_cast<QLineEdit*>(Control(id))->text().toStdWString(), defaultValue);
  };

  c.searchText = FieldText(710);
  c.fenField = TrimSpaces(FieldText(825));
  if (!c.fenField.empty() && !IsValidFEN(c.fenField)) return inform(FindDialogImproperFenText());
  c.caseSensitive = checked(730);
  c.regularExpression = checked(735);

  const int32_t movesFrom = number(744, kFindMovesFromStart), movesTo = number(748, kFindMovesToStart);
  c.movesFrom = static_cast<int16_t>(movesFrom);
  c.movesTo = static_cast<int16_t>(movesTo);
  if (movesFrom < 1 || movesFrom > movesTo || movesTo > kFindMovesToStart)
    return inform(FindDialogImproperMovesText(movesTo > kFindMovesToStart));

  const auto& start = StartMaterialRanges();
  for (int i = 0; i < kMaterialCategoryCount; ++i) {
    const int32_t from = number(kRangeFields[i].fromEdit, start[i].from);
    const int32_t to = number(kRangeFields[i].toEdit, start[i].to);
    if (from < start[i].from || from > to || to > start[i].to) return inform(FindDialogImproperRangeText(i));
    c.material[i] = {static_cast<uint8_t>(from), static_cast<uint8_t>(to)};
  }
  c.blackKingOnEdgeOnly = checked(815);
  c.unsolvedOnly = checked(816);
  c.forcedSafeModeOnly = checked(855);

  std::set<std::string> tags;
  for (int id : {835, 836}) {
    const std::wstring typed = static_cast<QComboBox*>(Control(id))->currentText().left(kMaxTagChars).toStdWString();
    const std::wstring tag = TrimCharW(typed, L' ');
    if (!tag.empty()) tags.insert(ToNarrowString(tag));
  }
  c.tags = tags;

  auto* heuristic = static_cast<QComboBox*>(Control(845));
  uint32_t value = 0;
  const int index = heuristic->currentIndex();
  if (index >= 0 && heuristic->itemText(index) == heuristic->currentText())
    value = heuristic->itemData(index).value<uint32_t>();
  else
    value = HeuristicValueOfTypedName(heuristic->currentText().toStdString());
  const THeuristicCriterion criterion = HeuristicCriterionOfValue(value);
  c.heuristicMask = criterion.mask;
  c.expectedVerifyHeuristics = criterion.verifyHeuristics;
  c.expectedEdgeStrictness = criterion.edgeStrictness;
  c.includeRelaxed = false;
  c.similarPositionsOnly = false;

  if (c.heuristicMask != 0 || c.forcedSafeModeOnly) {
    if (IsAnySolveRunning()) return inform(FindDialogSolveRunningText());
    const TPromptAnswer answer = AskUser(TPromptKind::Question, Pick("Pytanie", "Question", "Питання"),
                                         FindDialogHeuristicsQuestionText(), TPromptAnswer::Cancel);
    if (answer != TPromptAnswer::Ok && answer != TPromptAnswer::Yes) return false;
    c.includeRelaxed = checked(842);
    Control(1)->setEnabled(false);
  }

  // The search itself; its failures become the error text that the next
  // find command shows.
  FindSearchRunning() = true;
  m_searchRunning = true;
  std::wstring searchText = ToWideString(c.searchText);
  TrimSearchTextIfFEN(searchText);
  c.searchText = ToNarrowString(searchText);
  TFindCriteria criteria = c;
  try {
    SearchProblems(criteria);
  } catch (const std::regex_error& error) {
    FindResults().errorText = IllegalRegularExpressionText(error.what());
  } catch (...) {
    FindResults().errorText = SearchFailedText();
  }
  FindSearchRunning() = false;
  m_searchRunning = false;
  Control(1)->setEnabled(true);
  return true;
}

void FindDialog::OnStop() {
  if (m_searchRunning) {
    FindSearchRunning() = false;
    return;
  }
  QDialog::reject();
}

void FindDialog::reject() { OnStop(); }

void FindDialog::OnReset() {
  try {
    StoredFindCriteria() = TFindCriteria();
    ShowStoredCriteria();
  } catch (...) {
    ReportFieldFailure();
  }
}

void FindDialog::ShowProgress(double fraction, int found) {
  static_cast<QLabel*>(Control(850))->setText(Q(FindProgressText(fraction, found)));
  Control(850)->repaint();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---- entry points ----

bool ShowFindDialog(QWidget* owner) {
  FindDialog dialog(owner);
  return dialog.exec() == QDialog::Accepted;
}

bool RunFindCommand(int commandId, QWidget* owner) {
  try {
    switch (commandId) {
      case kCmdFindProblem:
      case kAccFindProblem:
        if (ShowFindDialog(owner)) FindProblem(true, false, false);
        return true;
      case kCmdFindNext:
      case kAccFindNext:
        FindProblem(false, false, false);
        return true;
      case kCmdFindPrevious:
      case kAccFindPrevious:
        FindProblem(false, true, false);
        return true;
      case kCmdFindSimilarPositions:
        FindSimilarPositions();
        FindProblem(true, false, true);
        return true;
      default:
        return false;
    }
  } catch (...) {
    ReportFieldFailure();
    return true;
  }
}
