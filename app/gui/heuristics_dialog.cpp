#include "app/gui/heuristics_dialog.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QButtonGroup>
#include <QFont>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/ui_language.h"
#include "app/gui/window_utils.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "problems/problem.h"

using namespace heurdlg;

namespace {

// Dialog units of the layout to pixels.
constexpr double kUnitX = 1.9;
constexpr double kUnitY = 1.7;

QPointer<QWidget>& Owner() {
  static QPointer<QWidget> owner;
  return owner;
}

HeuristicsDialog::TSortIndicationsHandler& SortIndicationsHandler() {
  static HeuristicsDialog::TSortIndicationsHandler handler;
  return handler;
}

THeuristicsDialogRunner& DialogRunner() {
  static THeuristicsDialogRunner runner;
  return runner;
}

// A dialog asked for by another thread, and its answer. The asking thread
// files the request in the relay's queue under a lock and wakes the relay
// with a posted event; the GUI thread takes the requests under the same lock,
// so everything the asking thread wrote before is seen by the dialog, and
// the promise carries the dialog's writes back to the waiting thread.
struct TDialogRequest {
  TChessboard* position = nullptr;
  uint8_t mode = 0;
  void* moveList = nullptr;
  std::promise<int> promise;
  std::atomic<bool> answered{false};
  void Answer(int value) {
    if (!answered.exchange(true)) promise.set_value(value);
  }
};

int ShowDialogOnGuiThread(TChessboard* position, uint8_t mode, void* moveList);

// Lives on the GUI thread; shows the dialogs of the filed requests.
class THeuristicsPromptRelay : public QObject {
 public:
  static constexpr QEvent::Type kWake = QEvent::User;

  void File(const std::shared_ptr<TDialogRequest>& request) {
    QEvent* wake = nullptr;
    {
      // The wake event is made under the lock too, so the GUI thread, which
      // takes the lock before it looks at an event, sees it complete.
      std::lock_guard<std::mutex> guard(m_mutex);
      m_queue.push_back(request);
      wake = new QEvent(kWake);
    }
    QCoreApplication::postEvent(this, wake);
  }
  // Takes a request back that was not shown (the asking thread gives up).
  bool Withdraw(const std::shared_ptr<TDialogRequest>& request) {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
      if (*it == request) {
        m_queue.erase(it);
        return true;
      }
    return false;
  }

 protected:
  bool event(QEvent* event) override;

 private:
  std::mutex m_mutex;
  std::vector<std::shared_ptr<TDialogRequest>> m_queue;
};

// The relay, made once by the first thread that needs it and handed to the
// GUI thread.
// Recursive: moving the new relay to the GUI thread delivers an event to it
// on the making thread while that thread holds the lock.
std::recursive_mutex& RelayLock() {
  static std::recursive_mutex lock;
  return lock;
}

THeuristicsPromptRelay* Relay() {
  static THeuristicsPromptRelay* relay = nullptr;
  std::lock_guard<std::recursive_mutex> guard(RelayLock());
  if (relay == nullptr) {
    relay = new THeuristicsPromptRelay;
    if (QThread::currentThread() != qApp->thread()) relay->moveToThread(qApp->thread());
  }
  return relay;
}

bool THeuristicsPromptRelay::event(QEvent* event) {
  { std::lock_guard<std::recursive_mutex> made(RelayLock()); }  // orders the relay's making before its use here
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    wake = event->type() == kWake;
  }
  if (!wake) return QObject::event(event);
  for (;;) {
    std::shared_ptr<TDialogRequest> request;
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      if (m_queue.empty()) break;
      request = m_queue.front();
      m_queue.erase(m_queue.begin());
    }
    request->Answer(ShowDialogOnGuiThread(request->position, request->mode, request->moveList));
  }
  return true;
}

bool IsGuiThread() { return QCoreApplication::instance() != nullptr && QThread::currentThread() == qApp->thread(); }

// Only inside a catch clause: the failure in the interface language.
void ReportFailure() noexcept {
  try {
    const int language = LanguageId.load();
    ShowUserMessage(TPromptKind::Warning,
                    SelectLanguageText(language, "Wystąpił błąd", "An error has occurred", "Сталася помилка"),
                    SelectLanguageText(language, "Operacja nie powiodła się:\n", "Operation failed:\n",
                                       "Операція не вдалася:\n") +
                        CaughtErrorText());
  } catch (...) {
    LogCaughtError("Heuristics dialog");
  }
}

TProblem* ProblemOf(const TChessboard* position) { return position != nullptr ? position->m_pProblem : nullptr; }

}  // namespace

HeuristicsDialog::HeuristicsDialog(TChessboard* position, uint8_t mode, void* moveList, QWidget* parent)
    : QDialog(parent), m_pPosition(position), m_nMode(mode), m_pMoveList(moveList) {
  setModal(true);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  move(parent != nullptr ? parent->pos() + QPoint(static_cast<int>(20 * kUnitX), static_cast<int>(20 * kUnitY))
                         : QPoint(static_cast<int>(20 * kUnitX), static_cast<int>(20 * kUnitY)));
  setFixedSize(static_cast<int>(580 * kUnitX), static_cast<int>(420 * kUnitY));
  QFont small = font();
  small.setPixelSize(11);  // the layout is measured for a small dialog font
  setFont(small);
  NoteHeuristicsDialogOpened(ProblemOf(position));
  setWindowTitle(QString::fromStdString(HeuristicsDialogCaption(LanguageId.load())));
  BuildControls();
  ShowForm(FillHeuristicsForm(position, mode, moveList));
  for (int control : HeuristicsTooltipControls())
    if (QWidget* widget = Control(control))
      CreateToolTip(this, TShellRect{}, QString::fromStdString(HeuristicsTooltipText(control)), widget);
}

HeuristicsDialog::~HeuristicsDialog() = default;

void HeuristicsDialog::SetSortIndicationsHandler(TSortIndicationsHandler handler) {
  SortIndicationsHandler() = std::move(handler);
}

QRect HeuristicsDialog::Place(int x, int y, int w, int h) const {
  return QRect(static_cast<int>(x * kUnitX), static_cast<int>(y * kUnitY), static_cast<int>(w * kUnitX),
               static_cast<int>(h * kUnitY));
}

void HeuristicsDialog::Check(int control, const char* text, int x, int y, int w, int h) {
  auto* box = m_controls.Add(control, new QCheckBox(QString::fromUtf8(text), this));
  box->setGeometry(Place(x, y, w, h));
}

void HeuristicsDialog::Radio(int control, const char* text, int x, int y, int w, int h, QButtonGroup* group) {
  auto* button = m_controls.Add(control, new QRadioButton(QString::fromUtf8(text), this));
  button->setGeometry(Place(x, y, w, h));
  group->addButton(button, control);
}

void HeuristicsDialog::Static(int control, const char* text, int x, int y, int w, int h) {
  auto* label = m_controls.Add(control, new QLabel(QString::fromUtf8(text), this));
  label->setGeometry(Place(x, y, w, h));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void HeuristicsDialog::Edit(int control, int x, int y, int w, int h) {
  auto* edit = m_controls.Add(control, new QLineEdit(this));
  edit->setGeometry(Place(x, y, w, h));
}

void HeuristicsDialog::BuildControls() {
  // Frames first, so that the controls they frame lie above them.
  auto* relaxFrame =
      m_controls.Add(kRelaxGroup, new QGroupBox(QStringLiteral("Dynamically relax edge/ext.edge heuristics"), this));
  relaxFrame->setGeometry(Place(221, 10, 192, 102));
  auto* ffmFrame = m_controls.Add(kFFMGroup, new QGroupBox(this));
  ffmFrame->setGeometry(Place(3, 346, 570, 61));

  auto* cornerGroup = new QButtonGroup(this);
  auto* promotedGroup = new QButtonGroup(this);
  auto* stageGroup = new QButtonGroup(this);
  auto* otherGroup = new QButtonGroup(this);

  Check(kDontLetKingMove, "Don't let bl.king move (unless immed.mate)", 10, 10, 150, 12);
  Check(kAllowExc, "allow exc", 162, 10, 40, 12);
  Check(kKeepOnEdge, "Don't let bl.king out of the edge", 10, 23, 123, 12);
  Check(kEdgeInclCorners, "incl.b2/b7/g2/g7", 133, 23, 69, 12);
  Static(kExtEdgeLabel, "Don't let bl.king", 10, 38, 52, 19);
  Check(kOutOfExtEdge, "out of ext.edge", 62, 36, 66, 12);
  Check(kMoveUnlessOnEdge, "move unless on the edge", 128, 36, 91, 12);
  Check(kNearCorner, "Keep king near corner, max.", 10, 49, 100, 12);
  Edit(kCornerDistance, 110, 49, 10, 12);
  Radio(kCornerSquares, "squares", 122, 49, 37, 12, cornerGroup);
  Radio(kCornerMoves, "moves away", 159, 49, 50, 12, cornerGroup);
  Check(kAssertSurrounded, "Assert black king surrounded", 10, 62, 110, 12);
  Check(kAssertStrict, "strict (max 2 free sqrs)", 120, 62, 85, 12);
  Check(kRelaxAdvancedPawn, "on advanced pawn", 226, 25, 170, 12);
  Static(kRelaxCapturesLabel, "on figure(s) captured", 226, 40, 105, 19);
  Edit(kRelaxCaptures, 300, 39, 20, 12);
  Static(kRelaxOffLabel, "(0 = off)", 322, 40, 25, 19);
  Check(kRelaxCountsPawns, "also pawn(s)", 355, 39, 50, 12);
  Static(kDeferLabel, "defer check", 226, 55, 100, 19);
  Edit(kDeferMoves, 300, 54, 20, 12);
  Static(kDeferMovesLabel, "moves", 323, 55, 25, 19);
  Check(kRelaxExtEdgeOnly, "applicable for ext.edge version ONLY", 226, 68, 164, 12);
  Check(kSkipDeferCheck, "skip defer check if balance change impossible", 226, 81, 164, 12);
  Check(kAutoDynRelax, "let program automatically dyn.relax heuristics", 226, 97, 165, 12);
  Check(kSweepingRook, "Sweeping white rook", 10, 78, 190, 12);
  Check(kDontRecede, "Don't recede black king", 10, 91, 90, 12);
  Check(kKingsNear, "Are kings near?", 105, 91, 90, 12);
  Check(kSaveQueenRook, "Save queen/rook", 10, 104, 180, 12);
  Check(kDontLoseFigures, "Don't lose any figures", 10, 117, 180, 12);
  Check(kDontLoseInclPawns, "including pawns", 190, 117, 70, 12);
  Check(kDontLoseInclPromotable, "including promotable pawns", 260, 117, 120, 12);
  Check(kMainDiagonal, "Don't leave main diagonal (wh.bishop)", 10, 130, 175, 12);
  Static(kMainDiagonalLabel, "Black piece not let leave main diagonal: ", 190, 131, 130, 12);
  Edit(kMainDiagonalField, 325, 129, 14, 12);
  Check(kDontLetPromoted, "Don't let promoted", 10, 150, 70, 12);
  Radio(kPromotedQueen, "queen", 80, 150, 32, 12, promotedGroup);
  Radio(kPromotedAny, "any figure move", 113, 150, 65, 12, promotedGroup);
  Check(kPromotedStrict, "strict (less exceptions)", 190, 150, 100, 12);
  Check(kQueenCheckTwice, "Don't let black queen check twice", 10, 163, 180, 12);
  Check(kDontLetUnblock, "Don't let unblock figure", 10, 176, 180, 12);
  for (int i = 0; i < 8; ++i) Edit(kDLFUFirstField + i, 190 + 18 * i, 174, 14, 12);
  Check(kDLFUApplyDynamically, "let program apply this heuristics dynamically", 190, 187, 167, 12);
  Check(kReductionGlobReg, "Try reduce pos.to global reg. (endgame tablebase)", 10, 195, 180, 12);
  Check(kThreeMovesToMate, "Check position on 3 moves to mate", 10, 208, 190, 12);
  Check(kSingleQueenMate, "Single queen mate", 10, 221, 80, 12);
  Static(kSingleQueenSquares, "", 190, 221, 50, 12);
  Check(kSkipWorstMoves, "Skip worst wh.moves", 105, 221, 180, 12);
  Check(kOneColour, "One color play possible", 10, 234, 95, 12);
  Check(kKeyWhiteFigure, "Key white figure", 10, 248, 180, 12);
  Edit(kKeyWhiteFigureField, 190, 248, 20, 12);
  Check(kKeyLine, "Key line (vertical)", 10, 261, 180, 12);
  Edit(kKeyLineField, 190, 261, 20, 12);
  Check(kKeyDiagonal, "Key diagonal", 10, 274, 180, 12);
  Edit(kKeyDiagonalField1, 190, 274, 20, 12);
  Edit(kKeyDiagonalField2, 215, 274, 20, 12);
  Check(kZugzwang, "Zugzwang position to return to", 10, 287, 180, 12);
  Static(kZugzwangLabel, "after", 190, 289, 30, 12);
  Edit(kZugzwangField, 220, 288, 50, 12);
  Check(kCaptureKnight, "Capture black knight", 10, 300, 180, 12);
  Check(kSeaSnake, "Sea snake", 10, 313, 180, 12);
  Static(1364, "approach", 190, 315, 35, 12);
  Static(1368, "turn back", 245, 315, 32, 12);
  Static(1373, "pendulum", 190, 330, 35, 12);
  Static(1374, "-", 241, 330, 4, 12);
  Static(1369, "only after", 297, 330, 35, 12);
  Edit(kSeaSnakeApproach, 225, 313, 15, 12);
  Edit(kSeaSnakeTurnBack, 277, 313, 15, 12);
  Edit(kSeaSnakePendulum1, 225, 328, 15, 12);
  Edit(kSeaSnakePendulum2, 245, 328, 15, 12);
  Edit(kSeaSnakeOnlyAfter, 332, 328, 35, 12);
  Check(kFindForcedMate, "First run FindForcedMate", 10, 350, 90, 12);
  static const char* const kStageTexts[8] = {"check+excps", "threat #1", "#1+", "#2", "#2+", "#3", "#4", "#5"};
  static const int kStageX[8] = {190, 240, 280, 304, 324, 348, 368, 388};
  static const int kStageW[8] = {50, 40, 24, 20, 24, 20, 20, 20};
  for (int i = 0; i < 8; ++i) Radio(kFFMStageButtons[i], kStageTexts[i], kStageX[i], 350, kStageW[i], 12, stageGroup);
  Check(kFFMKingZoneCaptures, "add captures of fig.in bl.king neighborh.in FFM #2/#2+...", 190, 362, 190, 12);
  Static(kFFMOtherLabel, "FFM with other heuristics", 21, 376, 100, 12);
  Radio(kFFMNo, "No", 189, 376, 22, 12, otherGroup);
  Radio(kFFMYes, "Yes", 211, 376, 25, 12, otherGroup);
  Radio(kFFMPartially, "Partially", 237, 376, 38, 12, otherGroup);
  Radio(kFFMPartiallyInitial, "Partially + initial pass with edge heur.", 276, 377, 140, 10, otherGroup);
  Static(kFFMRelaxLabel, "Let relax FFM", 21, 392, 80, 12);
  Edit(kFFMRelaxations, 190, 390, 15, 12);
  Static(kFFMRelaxLabel2, "time(s) and", 210, 392, 40, 12);
  Check(kFFMCycleTwice, "run the whole FFM cycle twice (first with all other heuristics on)", 251, 391, 260, 12);
  Check(kLetRelax, "Let relax heuristics", 430, 15, 70, 12);
  auto* show = m_controls.Add(kShow, new QPushButton(QStringLiteral("Show"), this));
  show->setGeometry(Place(510, 16, 22, 10));
  show->setAutoDefault(false);
  Check(kPassWithout, "Let program run pass 2 (without heuristics)", 430, 27, 151, 12);
  Check(kFallback, "Enable heur.fallback", 430, 39, 75, 12);
  Static(kDepthLabel, "Depth for quicker mate\n(empty for default)", 430, 51, 80, 25);
  Edit(kDepthField, 510, 52, 15, 12);
  auto* sort = m_controls.Add(kSortIndications, new QPushButton(QStringLiteral("Sort indications..."), this));
  sort->setGeometry(Place(430, 80, 80, 14));
  sort->setAutoDefault(false);
  auto* ok = m_controls.Add(kOk, new QPushButton(QStringLiteral("&OK"), this));
  ok->setGeometry(Place(430, 100, 30, 14));
  ok->setDefault(true);
  auto* cancel = m_controls.Add(kCancel, new QPushButton(QStringLiteral("&Cancel"), this));
  cancel->setGeometry(Place(430, 120, 50, 14));
  cancel->setAutoDefault(false);
  Static(kModeCaption, "", 400, 333, 180, 12);

  connect(ok, &QPushButton::clicked, this, &HeuristicsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &HeuristicsDialog::reject);
  connect(show, &QPushButton::clicked, this, [this] { OnShowPasses(); });
  connect(sort, &QPushButton::clicked, this, [this] { OnSortIndications(); });
}

QWidget* HeuristicsDialog::Control(int control) const {
  return m_controls.Find(control);
}

THeuristicsForm HeuristicsDialog::ReadForm() const {
  THeuristicsForm form;
  for (const auto& [control, widget] : m_controls.All()) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (button->isCheckable()) form.Check(control, button->isChecked());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      form.SetText(control, edit->text().toStdString());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (control == kSingleQueenSquares || control == kModeCaption) form.SetText(control, label->text().toStdString());
    }
    if (!widget->isEnabled()) form.disabled.insert(control);
  }
  return form;
}

void HeuristicsDialog::ShowForm(const THeuristicsForm& form) {
  for (const auto& [control, widget] : m_controls.All()) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (button->isCheckable() && form.Checked(control)) button->setChecked(true);
      if (button->isCheckable() && !form.Checked(control) && qobject_cast<QCheckBox*>(button) != nullptr)
        button->setChecked(false);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      edit->setText(QString::fromStdString(form.Text(control)));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (form.texts.count(control) != 0) label->setText(QString::fromStdString(form.Text(control)));
    }
    if (form.disabled.count(control) != 0) widget->setEnabled(false);
  }
}

void HeuristicsDialog::accept() {
  try {
    NoteHeuristicsDialogAnswered(ProblemOf(m_pPosition));
    if (ValidateAndApplyHeuristics(m_pPosition, ReadForm(), PromptMessageSink())) QDialog::accept();
  } catch (...) {
    ReportFailure();
  }
}

void HeuristicsDialog::reject() {
  try {
    NoteHeuristicsDialogAnswered(ProblemOf(m_pPosition));
  } catch (...) {
    ReportFailure();
  }
  QDialog::reject();
}

void HeuristicsDialog::OnShowPasses() {
  try {
    std::string text;
    if (!BuildRelaxationPreview(m_pPosition, ReadForm(), m_nMode, m_pMoveList, PromptMessageSink(), &text)) return;
    ShowUserMessage(TPromptKind::Information, HeuristicsInformationCaption(LanguageId.load()), text);
  } catch (...) {
    ReportFailure();
  }
}

void HeuristicsDialog::OnSortIndications() {
  try {
    if (SortIndicationsHandler()) SortIndicationsHandler()(parentWidget(), m_pPosition);
  } catch (...) {
    ReportFailure();
  }
}

void SetHeuristicsDialogOwner(QWidget* owner) { Owner() = owner; }

void SetHeuristicsDialogRunner(THeuristicsDialogRunner runner) { DialogRunner() = std::move(runner); }

namespace {

// On the GUI thread: the dialog, run by the test runner or modally.
int RunDialogOnGuiThread(QWidget* owner, TChessboard* position, uint8_t mode, void* moveList) {
  HeuristicsDialog dialog(position, mode, moveList, owner);
  const int result = DialogRunner() ? DialogRunner()(dialog) : dialog.exec();
  return result == QDialog::Accepted || result == kPromptAccepted ? kPromptAccepted : kPromptCancelled;
}

int ShowDialogOnGuiThread(TChessboard* position, uint8_t mode, void* moveList) {
  return ShowHeuristicsDialog(Owner().data(), position, mode, moveList);
}

}  // namespace

int ShowHeuristicsDialog(QWidget* owner, TChessboard* position, uint8_t mode, void* moveList) {
  try {
    return RunDialogOnGuiThread(owner, position, mode, moveList);
  } catch (...) {
    ReportFailure();
    return kPromptCancelled;
  }
}

int PromptHeuristicsCallback(TChessboard* position, uint8_t mode, void* moveList) {
  // While a solving thread's prompt holds the flag, the GUI thread keeps
  // handling events (that prompt's dialog among them) instead of sleeping.
  std::function<void()> waitStep;
  if (IsGuiThread()) waitStep = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 100); };
  return RunHeuristicsPrompt(position, [&]() -> int {
    if (QCoreApplication::instance() == nullptr) return kPromptCancelled;
    if (IsGuiThread()) return ShowHeuristicsDialog(Owner().data(), position, mode, moveList);
    if (QAbstractEventDispatcher::instance(qApp->thread()) == nullptr) return kPromptCancelled;
    // The solving thread waits here; the GUI thread never waits on it.
    auto request = std::make_shared<TDialogRequest>();
    request->position = position;
    request->mode = mode;
    request->moveList = moveList;
    std::future<int> answer = request->promise.get_future();
    THeuristicsPromptRelay* relay = Relay();
    relay->File(request);
    while (answer.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
      // The event loop is gone before the request was taken: no dialog.
      if ((QCoreApplication::instance() == nullptr || QCoreApplication::closingDown()) && relay->Withdraw(request))
        return kPromptCancelled;
    }
    return answer.get();
  }, waitStep);
}
