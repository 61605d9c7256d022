#include "app/gui/inplace_editors.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "app/core/command_ids.h"
#include "app/core/progress_receiver.h"
#include "app/core/view_state.h"
#include "app/gui/main_window.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"

namespace {

QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

void SetRect(QWidget* widget, const TShellRect& rect) {
  widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

}  // namespace

void ReportFieldFailure() noexcept {
  try {
    const std::string message = CaughtErrorText();
    ShowUserMessage(TPromptKind::Error, MainWindow::ErrorCaptionText(), MainWindow::OperationFailedText(message));
  } catch (...) {
    // Nothing more can be told.
  }
}

bool FocusWithin(QWidget* field) {
  if (field == nullptr) return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return false;
  if (focus == field || field->isAncestorOf(focus)) return true;
  if (auto* combo = qobject_cast<QComboBox*>(field)) {
    QWidget* view = combo->view();
    if (view != nullptr && (focus == view || view->isAncestorOf(focus) || view->window() == focus->window()))
      return true;
  }
  return false;
}

InPlaceEditors::InPlaceEditors(TInPlaceEditorsHost& host, QObject* parent) : QObject(parent), m_host(host) {}

InPlaceEditors::~InPlaceEditors() {
  for (QPointer<QWidget> widget : {QPointer<QWidget>(m_description), QPointer<QWidget>(m_comment),
                                   QPointer<QWidget>(m_variantName), QPointer<QWidget>(m_remainingMoves)})
    delete widget.data();
}

QLineEdit* InPlaceEditors::MakeLineEdit(const TShellRect& rect, const std::string& text) {
  auto* edit = new QLineEdit(m_host.ClientArea());
  SetRect(edit, rect);
  edit->setText(ToQt(text));
  return edit;
}

bool InPlaceEditors::RunCommand(int command) {
  switch (command) {
    case kCmdEditDescription: ShowDescriptionEditor(); return true;
    case kCmdEditMoveComment: ShowCommentEditor(); return true;
    case kCmdCommentLastMove: EditCommentOfLastMove(); return true;
    default: return false;
  }
}

// ---- description ----

void InPlaceEditors::ShowDescriptionEditor() {
  try {
    if (IsDescriptionEditorOpen()) return;
    const auto problem = CurrentProblem();
    if (problem == nullptr) return;
    m_descriptionBefore = problem->m_sDescription;
    QLineEdit* edit = MakeLineEdit(DescriptionEditorRect(m_host.DescriptionLineRect()), m_descriptionBefore);
    edit->setObjectName(QStringLiteral("descriptionEditor"));
    m_description = edit;
    connect(edit, &QLineEdit::textChanged, this, [this] { OnDescriptionEditChange(); });
    WatchField(edit, [this] { CloseDescriptionEditor(true); });
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
  } catch (...) {
    ReportFieldFailure();
  }
}

void InPlaceEditors::OnDescriptionEditChange() {
  try {
    if (!IsDescriptionEditorOpen()) return;
    const auto problem = CurrentProblem();
    if (problem == nullptr) return;
    problem->m_sDescription = FromQt(m_description->text());
    m_host.RedrawDescriptionArea();
  } catch (...) {
    ReportFieldFailure();
  }
}

void InPlaceEditors::CloseDescriptionEditor(bool cancel) {
  try {
    if (!IsDescriptionEditorOpen()) return;
    QLineEdit* edit = m_description.data();
    m_description = nullptr;  // closed before its window goes, so a focus change finds it closed
    edit->hide();
    edit->deleteLater();
    const auto problem = CurrentProblem();
    if (problem != nullptr) {
      if (cancel) {
        problem->m_sDescription = m_descriptionBefore;
      } else if (problem->m_sDescription != m_descriptionBefore) {
        PushUndoState(problem->StartPosition(), true, m_descriptionBefore);
        m_host.RefreshUIState();
      }
    }
    m_host.RedrawMainWindow();
  } catch (...) {
    ReportFieldFailure();
  }
}

// ---- move comment ----

void InPlaceEditors::ShowCommentEditor() {
  try {
    if (IsCommentEditorOpen() || !m_selectedMove) return;
    const auto problem = CurrentProblem();
    if (problem == nullptr) return;
    const TVariantMove* move = FindVariantMove(problem->m_mapVariants, *m_selectedMove);
    if (move == nullptr) return;
    m_commentBefore = move->comment;
    m_variantsBefore = problem->m_mapVariants;
    m_editedMove = m_selectedMove;
    m_droppedBracket = false;
    QLineEdit* edit = MakeLineEdit(CommentEditorRect(), m_commentBefore);
    edit->setObjectName(QStringLiteral("commentEditor"));
    m_comment = edit;
    connect(edit, &QLineEdit::textChanged, this, [this] { OnCommentEditChange(); });
    WatchField(edit, [this] { CloseCommentEditor(true); });
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
  } catch (...) {
    ReportFieldFailure();
  }
}

void InPlaceEditors::OnCommentEditChange() {
  try {
    m_droppedBracket = false;
    if (!IsCommentEditorOpen() || !m_editedMove) return;
    std::string text = FromQt(m_comment->text());
    const auto problem = CurrentProblem();
    if (problem == nullptr) return;
    TVariantMove* move = FindVariantMove(problem->m_mapVariants, *m_editedMove);
    if (move == nullptr) return;
    m_droppedBracket = DropCommentBrackets(text);
    move->comment = text;
    m_host.RedrawDescriptionArea();
  } catch (...) {
    ReportFieldFailure();
  }
}

void InPlaceEditors::CloseCommentEditor(bool cancel) {
  try {
    if (!IsCommentEditorOpen()) return;
    QLineEdit* edit = m_comment.data();
    m_comment = nullptr;
    edit->hide();
    edit->deleteLater();
    const auto problem = CurrentProblem();
    if (problem != nullptr && m_editedMove) {
      if (cancel) {
        if (TVariantMove* move = FindVariantMove(problem->m_mapVariants, *m_editedMove)) move->comment = m_commentBefore;
      } else if (!AreNamedMapsEqual(problem->m_mapVariants, m_variantsBefore)) {
        PushUndoState(problem->StartPosition(), true, std::nullopt, m_variantsBefore);
        m_host.RefreshUIState();
      }
    }
    m_editedMove.reset();
    m_host.RedrawMainWindow();
    if (m_droppedBracket) {
      m_droppedBracket = false;
      ShowUserMessage(TPromptKind::Information, InformationCaptionText(), CommentBracketText());
    }
  } catch (...) {
    ReportFieldFailure();
  }
}

void InPlaceEditors::EditCommentOfLastMove() {
  try {
    const auto problem = CurrentProblem();
    if (problem == nullptr) return;
    bool outside = false;
    const auto target =
        LastMoveCommentTarget(*problem, ViewState().shownBoard, GetRedoList(problem->m_nId), &outside);
    if (!target) {
      if (outside) ShowUserMessage(TPromptKind::Information, InformationCaptionText(), CommentsOutsideVariantsText());
      return;
    }
    m_selectedMove = target;
    ShowCommentEditor();
  } catch (...) {
    ReportFieldFailure();
  }
}

// ---- variant name ----

void InPlaceEditors::ShowVariantNameField(TVariantFieldMode mode) {
  try {
    if (IsVariantNameFieldOpen()) return;
    const auto problem = CurrentProblem();
    if (problem == nullptr) return;
    m_variantMode = mode;
    auto* combo = new QComboBox(m_host.ClientArea());
    combo->setObjectName(QStringLiteral("variantNameField"));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const TShellRect variants = m_host.VariantAreaRect();
    SetRect(combo, FieldRect(variants.left, variants.top, m_host.DescriptionAreaRect().right));
    m_variantName = combo;
    for (const std::string& name : VariantNameFieldItems(problem->m_mapVariants, mode, LanguageId.load()))
      combo->addItem(ToQt(name));
    std::string text = SelectOrEnterNameText();
    m_renamedName.clear();
    if (mode == TVariantFieldMode::Rename) {
      m_renamedName = m_selectedMove && problem->m_mapVariants.count(m_selectedMove->variant) != 0
                          ? m_selectedMove->variant
                          : m_host.FollowedVariantName();
      if (!m_renamedName.empty()) text = m_renamedName;
    }
    combo->setCurrentIndex(-1);
    combo->setEditText(ToQt(text));
    combo->lineEdit()->selectAll();
    WatchField(combo, [this] { CloseVariantNameField(); });
    combo->show();
    combo->setFocus(Qt::OtherFocusReason);
  } catch (...) {
    ReportFieldFailure();
  }
}

void InPlaceEditors::CommitVariantNameField() {
  try {
    if (!IsVariantNameFieldOpen()) return;
    const std::string name = FromQt(m_variantName->currentText());
    bool accepted = false;
    {
      TFocusLossPause pause(*this);
      accepted = m_host.CommitVariantName(m_variantMode, name, m_renamedName);
    }
    if (accepted) CloseVariantNameField();
  } catch (...) {
    ReportFieldFailure();
  }
}

void InPlaceEditors::CloseVariantNameField() {
  if (!IsVariantNameFieldOpen()) return;
  QComboBox* combo = m_variantName.data();
  m_variantName = nullptr;
  combo->hide();
  combo->deleteLater();
}

// ---- remaining-moves check box ----

void InPlaceEditors::CreateRemainingMovesCheckbox() {
  try {
    if (!m_remainingMoves.isNull()) return;
    auto* box = new QCheckBox(m_host.ClientArea());
    box->setObjectName(QStringLiteral("remainingMovesCheckbox"));
    box->setGeometry(610, 494, 9, 10);
    connect(box, &QCheckBox::toggled, this, [this](bool checked) {
      m_remainingMovesFlag = checked;
      SetNumberLabels(checked);  // the progress line numbers its moves by the plies left
    });
    m_remainingMoves = box;
    box->show();
  } catch (...) {
    ReportFieldFailure();
  }
}

void InPlaceEditors::ShowRemainingMovesCheckbox(bool show) {
  if (!m_remainingMoves.isNull()) m_remainingMoves->setVisible(show);
}

// ---- keys and focus ----

bool InPlaceEditors::IsAnyEditorOpen() const {
  return IsDescriptionEditorOpen() || IsCommentEditorOpen() || IsVariantNameFieldOpen();
}

bool InPlaceEditors::HandleKey(int key) {
  try {
    if (m_keyHandler) return m_keyHandler(key);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      CommitVariantNameField();
      CloseDescriptionEditor(false);
      CloseCommentEditor(false);
      return true;
    }
    if (key == Qt::Key_Escape) {
      CloseDescriptionEditor(true);
      CloseCommentEditor(true);
      CloseVariantNameField();
      return true;
    }
  } catch (...) {
    ReportFieldFailure();
    return true;
  }
  return false;
}

void InPlaceEditors::WatchField(QWidget* field, std::function<void()> onFocusLost) {
  field->installEventFilter(this);
  if (auto* combo = qobject_cast<QComboBox*>(field)) {
    if (combo->lineEdit() != nullptr) combo->lineEdit()->installEventFilter(this);
  }
  m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(), [](const TWatched& w) { return w.field.isNull(); }),
                  m_watched.end());
  m_watched.push_back({field, std::move(onFocusLost)});
}

bool InPlaceEditors::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusOut) return QObject::eventFilter(watched, event);
  // The field the object belongs to (the field itself or the line edit of a combo box).
  for (const TWatched& entry : m_watched) {
    QWidget* field = entry.field.data();
    if (field == nullptr) continue;
    if (watched != field && !field->isAncestorOf(qobject_cast<QWidget*>(watched))) continue;
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        if (auto* combo = qobject_cast<QComboBox*>(field); combo != nullptr && combo->view()->isVisible()) {
          return false;  // the open list takes its own keys
        }
        HandleKey(key);
        return true;
      }
      return false;
    }
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
    // Decided once the focus has settled: a move within the field loses nothing.
    QPointer<QWidget> guard(field);
    std::function<void()> onFocusLost = entry.onFocusLost;
    QTimer::singleShot(0, this, [this, guard, onFocusLost] {
      try {
        if (guard.isNull() || !guard->isVisible() || m_focusLossPaused > 0 || FocusWithin(guard.data())) return;
        onFocusLost();
      } catch (...) {
        ReportFieldFailure();
      }
    });
    return false;
  }
  return QObject::eventFilter(watched, event);
}
