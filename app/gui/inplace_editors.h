// The small editors that open over the main window to change the current
// problem's texts in place: the description line (control 500), the comment
// of a variant move (505), the variant-name field (504) and the check box
// that switches the progress display to remaining moves (502).
//
// The description and the comment are written into the problem at every
// keystroke; closing keeps them (one undo step for the whole edit) or puts
// back the text from before the edit. Return keeps, Escape and the loss of
// the focus drop. Only the GUI thread uses these classes; no entry throws.
//
// Entry points for the window (command ids of app/core/command_ids.h):
//   325 edit description, a click on the description  ShowDescriptionEditor()
//   290 comment of the selected variant move           SetSelectedVariantMove(ref), ShowCommentEditor()
//   176 comment of the last played move                EditCommentOfLastMove()
//   (RunCommand does these three)
//   271 / 276 / 277 / 280 / 279 go to the variant commands, which open the
//   variant-name field through ShowVariantNameField(mode)
//   window start-up                                    CreateRemainingMovesCheckbox()
//   navigation's closeEditors hook                     CloseDescriptionEditor(false), CloseCommentEditor(false)
// Return and Escape pressed in any of these controls go to the key handler
// (ProblemFields installs the one that commits or closes every open field).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/problem_fields_model.h"
#include "app/core/window_geometry.h"

// What the editors need of the window. The defaults suit a window without
// the feature, so tests override only what they check.
class TInPlaceEditorsHost {
 public:
  virtual ~TInPlaceEditorsHost() = default;
  // The widget the controls are children of (the drawn client area).
  virtual QWidget* ClientArea() = 0;
  // Rectangles of the window's layout in client coordinates.
  virtual TShellRect DescriptionLineRect() { return TShellRect::InitRect(120, 0, 595, 30); }
  virtual TShellRect DescriptionAreaRect() { return TShellRect::InitRect(0, 0, 625, 30); }
  virtual TShellRect VariantAreaRect() { return TShellRect::InitRect(430, 130, 625, 467); }
  virtual TShellRect TagLineRect() { return TShellRect::InitRect(430, 440, 625, 460); }
  // The problem-number part of the title strip.
  virtual TShellRect ProblemNumberBoxRect() { return TShellRect::InitRect(31, 0, 61, 30); }
  // Asks to save the current problem's changes before the problem selector
  // opens; 0 lets it open.
  virtual int PromptSaveChanges() { return 0; }
  virtual void RedrawDescriptionArea() { RedrawMainWindow(); }
  virtual void RedrawMainWindow() {}
  virtual void RefreshUIState() {}
  // Commits the variant-name field: its mode, its text and, for rename, the
  // variant's present name; true closes the field.
  virtual bool CommitVariantName(TVariantFieldMode mode, const std::string& text, const std::string& renamedName) {
    (void)mode;
    (void)text;
    (void)renamedName;
    return true;
  }
  // The variant "rename" renames when no variant move is selected (the one
  // the played line follows furthest); empty: none.
  virtual std::string FollowedVariantName() { return std::string(); }
};

class InPlaceEditors : public QObject {
  Q_OBJECT

 public:
  explicit InPlaceEditors(TInPlaceEditorsHost& host, QObject* parent = nullptr);
  ~InPlaceEditors() override;

  // Carries out 325, 290 (with the selected variant move) and 176; false
  // for any other id.
  bool RunCommand(int command);

  // ---- description (500) ----
  void ShowDescriptionEditor();
  // Keeps (cancel false: one undo step when the text changed) or puts back
  // the text from before the edit; closes the editor. Nothing when closed.
  void CloseDescriptionEditor(bool cancel);
  bool IsDescriptionEditorOpen() const { return !m_description.isNull(); }
  QLineEdit* DescriptionEditor() const { return m_description.data(); }

  // ---- move comment (505) ----
  void SetSelectedVariantMove(std::optional<TVariantMoveRef> ref) { m_selectedMove = std::move(ref); }
  const std::optional<TVariantMoveRef>& SelectedVariantMove() const { return m_selectedMove; }
  void ShowCommentEditor();
  // Selects the variant move of the last played move and opens the comment
  // editor; an information box when that move lies outside every variant.
  void EditCommentOfLastMove();
  // As CloseDescriptionEditor for the comment; tells the user when a "]"
  // was dropped while typing.
  void CloseCommentEditor(bool cancel);
  bool IsCommentEditorOpen() const { return !m_comment.isNull(); }
  QLineEdit* CommentEditor() const { return m_comment.data(); }
  bool DroppedBracket() const { return m_droppedBracket; }

  // ---- variant name (504) ----
  void ShowVariantNameField(TVariantFieldMode mode);
  // Hands the typed name to the host; closes the field when it accepts.
  void CommitVariantNameField();
  void CloseVariantNameField();
  bool IsVariantNameFieldOpen() const { return !m_variantName.isNull(); }
  QComboBox* VariantNameField() const { return m_variantName.data(); }
  TVariantFieldMode VariantFieldMode() const { return m_variantMode; }

  // ---- remaining-moves check box (502) ----
  void CreateRemainingMovesCheckbox();
  QCheckBox* RemainingMovesCheckbox() const { return m_remainingMoves.data(); }
  bool RemainingMovesFlag() const { return m_remainingMovesFlag; }
  // Shown while solving, hidden otherwise (the refresh calls it).
  void ShowRemainingMovesCheckbox(bool show);

  // Any of the description, comment and variant-name editors is open (the
  // window's shortcuts are then left to the editor).
  bool IsAnyEditorOpen() const;

  // Return or Escape in a control; true when handled. The default handler
  // commits the variant-name field and keeps the texts on Return and closes
  // everything, dropping the texts, on Escape.
  using TKeyHandler = std::function<bool(int key)>;
  void SetKeyHandler(TKeyHandler handler) { m_keyHandler = std::move(handler); }
  bool HandleKey(int key);

  // Watches a field: Return and Escape go to HandleKey; the loss of the focus
  // (to a widget outside the field) calls onFocusLost after the event.
  void WatchField(QWidget* field, std::function<void()> onFocusLost);
  // While a message box of a commit is open the fields stay open although
  // the box has the focus.
  class TFocusLossPause {
   public:
    explicit TFocusLossPause(InPlaceEditors& editors) : m_editors(editors) { ++m_editors.m_focusLossPaused; }
    ~TFocusLossPause() { --m_editors.m_focusLossPaused; }
    TFocusLossPause(const TFocusLossPause&) = delete;
    TFocusLossPause& operator=(const TFocusLossPause&) = delete;

   private:
    InPlaceEditors& m_editors;
  };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnDescriptionEditChange();
  void OnCommentEditChange();
  QLineEdit* MakeLineEdit(const TShellRect& rect, const std::string& text);

  TInPlaceEditorsHost& m_host;
  QPointer<QLineEdit> m_description;
  QPointer<QLineEdit> m_comment;
  QPointer<QComboBox> m_variantName;
  QPointer<QCheckBox> m_remainingMoves;
  std::string m_descriptionBefore;
  std::string m_commentBefore;
  TVariantMap m_variantsBefore;
  std::optional<TVariantMoveRef> m_selectedMove;
  std::optional<TVariantMoveRef> m_editedMove;  // the move whose comment the open editor changes
  TVariantFieldMode m_variantMode = TVariantFieldMode::SaveAs;
  std::string m_renamedName;  // the variant the open rename field renames
  bool m_droppedBracket = false;
  bool m_remainingMovesFlag = false;
  TKeyHandler m_keyHandler;
  int m_focusLossPaused = 0;
  struct TWatched {
    QPointer<QWidget> field;
    std::function<void()> onFocusLost;
  };
  std::vector<TWatched> m_watched;
};

// Shows "Operation failed:" and the caught error in the interface language
// (only inside a catch clause).
void ReportFieldFailure() noexcept;

// Whether the focus is in the field: the widget, its children or the view
// of its open list (focus moving among them is no loss of focus).
bool FocusWithin(QWidget* field);
