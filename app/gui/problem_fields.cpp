#include "app/gui/problem_fields.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/core/command_ids.h"
#include "app/core/navigation.h"
#include "app/core/problem_fields_model.h"
#include "app/core/view_state.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"

namespace {

QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

// A drop-down combo box of the window: its edit line at the rectangle's top
// (at most `lineHeight` high), its list reaching down to the rectangle's bottom.
void PlaceCombo(QComboBox* combo, const TShellRect& rect, int lineHeight) {
  const int height = std::min(lineHeight, rect.bottom - rect.top);
  combo->setGeometry(rect.left, rect.top, rect.right - rect.left, height);
  const int itemHeight = std::max(1, combo->fontMetrics().height() + 2);
  combo->setMaxVisibleItems(std::max(1, (rect.bottom - rect.top - height) / itemHeight));
}

// The problem selector: a choice from its open list is final, a step with
// the arrow keys in the closed field only browses; a list closed without a
// choice is a cancel.
class SelectorCombo : public QComboBox {
 public:
  SelectorCombo(QWidget* parent, std::function<void()> onCancel) : QComboBox(parent), m_onCancel(std::move(onCancel)) {}

  // True once for a choice made in the list that just closed.
  bool TakeListChoice() {
    const bool choice = m_listClosing;
    m_listClosing = false;
    return choice;
  }

  void hidePopup() override {
    const bool wasOpen = view()->isVisible();
    QComboBox::hidePopup();
    if (!wasOpen) return;
    m_listClosing = true;  // a choice is signalled right after this
    QPointer<SelectorCombo> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self.isNull() || !self->m_listClosing) return;
      self->m_listClosing = false;  // nothing was chosen
      if (self->m_onCancel) self->m_onCancel();
    });
  }

 private:
  std::function<void()> m_onCancel;
  bool m_listClosing = false;
};

}  // namespace

ProblemFields::ProblemFields(TInPlaceEditorsHost& host, InPlaceEditors& editors, QObject* parent)
    : QObject(parent), m_host(host), m_editors(editors) {
  m_editors.SetKeyHandler([this](int key) { return HandleKey(key); });
}

ProblemFields::~ProblemFields() {
  m_editors.SetKeyHandler(nullptr);
  delete m_selector.data();
  delete m_tagField.data();
  if (ViewState().problemSelectorOpen) ViewState().problemSelectorOpen = false;
}

QComboBox* ProblemFields::MakeCombo(const char* name, bool selector) {
  QComboBox* combo = selector ? new SelectorCombo(m_host.ClientArea(), [this] { CloseProblemNumberField(); })
                              : new QComboBox(m_host.ClientArea());
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  combo->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  return combo;
}

bool ProblemFields::RunCommand(int command) {
  switch (command) {
    case kCmdSelectProblemNumber:
    case kAccSelectProblemNumber:
      CloseProblemNumberField();
      ShowProblemSelector(false);
      return true;
    case kCmdSelectProblemFromList:
    case kAccSelectProblemFromList:
      CloseProblemNumberField();
      ShowProblemSelector(true);
      return true;
    case kCmdAddTag: ShowTagField(false); return true;
    case kCmdRemoveTag: ShowTagField(true); return true;
    default: return false;
  }
}

void ProblemFields::CloseAllFields() {
  CloseProblemNumberField();
  CloseTagField();
  m_editors.CloseVariantNameField();
}

// ---- problem selector ----

void ProblemFields::ShowProblemSelector(bool list) {
  try {
    if (IsProblemSelectorOpen() || m_host.PromptSaveChanges() != 0) return;
    QComboBox* combo = MakeCombo("problemSelector", true);
    const TShellRect box = m_host.ProblemNumberBoxRect();
    PlaceCombo(combo, ProblemSelectorRect(box, list, GetHighestProblemId()), std::max(20, box.bottom - box.top));
    m_selector = combo;
    m_listMode = list;
    {
      const QSignalBlocker block(combo);
      const int32_t current = ViewState().currentId;
      int currentIndex = -1;
      for (const std::string& item : ProblemSelectorItems(list)) {
        if (LeadingNumber(item) == current && current >= 0) currentIndex = combo->count();
        combo->addItem(ToQt(item));
      }
      combo->setCurrentIndex(currentIndex);
    }
    connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) { OnProblemListSelection(index, false); });
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
      OnProblemListSelection(index, static_cast<SelectorCombo*>(combo)->TakeListChoice());
    });
    m_editors.WatchField(combo, [this] { CloseProblemNumberField(); });
    combo->show();
    combo->setFocus(Qt::OtherFocusReason);
    ViewState().problemSelectorOpen = true;
  } catch (...) {
    ReportFieldFailure();
  }
}

void ProblemFields::GoToTypedProblemNumber() {
  try {
    if (!IsProblemSelectorOpen()) return;
    const int32_t number = LeadingNumber(TypedNumberText(FromQt(m_selector->currentText())));
    if (!OpenCollection().Contains(number)) return;
    GoToProblem(number, true, true, true);
    CloseProblemNumberField();
    CloseTagField();
    m_editors.CloseVariantNameField();
  } catch (...) {
    ReportFieldFailure();
  }
}

void ProblemFields::OnProblemListSelection(int index, bool final) {
  try {
    if (!IsProblemSelectorOpen() || index < 0 || index >= m_selector->count()) return;
    const int32_t number = LeadingNumber(ListItemText(FromQt(m_selector->itemText(index))));
    if (!OpenCollection().Contains(number)) return;
    GoToProblem(number, true, true, true);
    if (final) CloseProblemNumberField();
  } catch (...) {
    ReportFieldFailure();
  }
}

void ProblemFields::CloseProblemNumberField() {
  try {
    if (!IsProblemSelectorOpen()) return;
    QComboBox* combo = m_selector.data();
    m_selector = nullptr;
    combo->hidePopup();
    combo->hide();
    combo->deleteLater();
    TViewState& view = ViewState();
    view.problemSelectorOpen = false;
    if (view.shownBoard != nullptr) SetAsCurrentPosition(view.shownBoard, false, false);
  } catch (...) {
    ReportFieldFailure();
  }
}

// ---- tag field ----

void ProblemFields::ShowTagField(bool removing) {
  try {
    if (IsTagFieldOpen() || CurrentProblem() == nullptr) return;
    QComboBox* combo = MakeCombo("tagField", false);
    const TShellRect variants = m_host.VariantAreaRect();
    const TShellRect field = FieldRect(variants.left, m_host.TagLineRect().top, m_host.DescriptionAreaRect().right);
    PlaceCombo(combo, TShellRect::InitRect(field.left, field.top, field.right, field.top + 170), 20);
    m_tagField = combo;
    if (!FillTagField(removing)) {
      m_tagField = nullptr;
      delete combo;
      return;
    }
    m_editors.WatchField(combo, [this] { CloseTagField(); });
    combo->show();
    combo->setFocus(Qt::OtherFocusReason);
  } catch (...) {
    ReportFieldFailure();
  }
}

bool ProblemFields::FillTagField(bool removing) {
  m_tagRemoving = removing;
  const auto problem = CurrentProblem();
  if (problem == nullptr) return false;
  const std::vector<std::string> items = TagFieldItems(ViewState().knownTags, problem->m_setTags, removing);
  if (removing && items.empty()) {
    ShowUserMessage(TPromptKind::Information, InformationCaptionText(), NoTagsAssignedText());
    return false;
  }
  for (const std::string& item : items) m_tagField->addItem(ToQt(item));
  m_tagField->setCurrentIndex(-1);
  m_tagField->setEditText(ToQt(removing ? SelectTagToRemoveText() : SelectOrEnterTagText()));
  m_tagField->lineEdit()->selectAll();
  return true;
}

void ProblemFields::CommitTagField() {
  try {
    if (!IsTagFieldOpen()) return;
    const auto problem = CurrentProblem();
    if (problem == nullptr) return;
    const std::string tag = FirstCharacters(FromQt(m_tagField->currentText()), 512);
    if (tag.empty()) return;  // nothing typed: the field waits
    std::set<std::string>& known = ViewState().knownTags;
    const TTagCommit decision = DecideTagCommit(tag, known, m_tagRemoving);
    if (decision == TTagCommit::RefuseUnknown) {
      InPlaceEditors::TFocusLossPause pause(m_editors);
      ShowUserMessage(TPromptKind::Information, InformationCaptionText(), SelectTagToDeleteText());
      return;
    }
    if (decision != TTagCommit::AddAtOnce) {
      const std::string question =
          decision == TTagCommit::AskRemove ? ConfirmTagRemovalText(tag) : ConfirmNewTagText(tag);
      TPromptAnswer answer = TPromptAnswer::No;
      {
        InPlaceEditors::TFocusLossPause pause(m_editors);
        answer = AskUser(TPromptKind::Question, QuestionCaptionTextOfFields(), question, TPromptAnswer::No);
      }
      if (answer != TPromptAnswer::Yes && answer != TPromptAnswer::Ok) return;
    }
    PushUndoState(problem->StartPosition(), true);
    if (m_tagRemoving) RemoveTagFromProblem(*problem, tag, OpenCollection(), known);
    else AddTagToProblem(*problem, tag, known);
    CloseTagField();
    m_host.RedrawMainWindow();
    m_host.RefreshUIState();
  } catch (...) {
    ReportFieldFailure();
  }
}

void ProblemFields::CloseTagField() {
  if (!IsTagFieldOpen()) return;
  QComboBox* combo = m_tagField.data();
  m_tagField = nullptr;
  combo->hidePopup();
  combo->hide();
  combo->deleteLater();
}

// ---- keys ----

bool ProblemFields::HandleKey(int key) {
  try {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (IsProblemSelectorOpen()) GoToTypedProblemNumber();
      if (IsTagFieldOpen()) CommitTagField();
      if (m_editors.IsVariantNameFieldOpen()) m_editors.CommitVariantNameField();
      m_editors.CloseDescriptionEditor(false);
      m_editors.CloseCommentEditor(false);
      return true;
    }
    if (key == Qt::Key_Escape) {
      m_editors.CloseDescriptionEditor(true);
      m_editors.CloseCommentEditor(true);
      CloseProblemNumberField();
      CloseTagField();
      m_editors.CloseVariantNameField();
      return true;
    }
  } catch (...) {
    ReportFieldFailure();
    return true;
  }
  return false;
}
