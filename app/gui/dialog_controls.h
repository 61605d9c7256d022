// Pieces every dialog of the window shares: the modal frame, the controls
// kept by resource number (each named after its number so that tests and
// the dialog's own code find it), and captions in the three languages.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <map>
#include <utility>

// Modal, with a title bar holding only the system menu and the close box.
void SetModalDialogFrame(QDialog* dialog);

// A dialog's controls by resource number; a control is named the prefix
// followed by its number ("ctl1700").
class TDialogControls {
 public:
  explicit TDialogControls(QString namePrefix = QStringLiteral("ctl")) : m_sNamePrefix(std::move(namePrefix)) {}

  template <class TWidget>
  TWidget* Add(int number, TWidget* widget) {
    widget->setObjectName(m_sNamePrefix + QString::number(number));
    m_controls[number] = widget;
    return widget;
  }
  // The control with this number, or nullptr.
  QWidget* Find(int number) const;
  const std::map<int, QWidget*>& All() const { return m_controls; }

 private:
  QString m_sNamePrefix;
  std::map<int, QWidget*> m_controls;
};

// A control's caption in the three languages.
struct TControlText {
  int number;
  const char* polish;
  const char* english;
  const char* ukrainian;
};

// The caption in the language `languageId` selects.
QString ControlCaption(const TControlText& text, int languageId);

// Gives every label or button of `texts` its caption in the language
// `languageId` selects; numbers without such a control are passed over.
void SetControlTexts(const TDialogControls& controls, const TControlText* texts, size_t count, int languageId);

template <size_t N>
void SetControlTexts(const TDialogControls& controls, const TControlText (&texts)[N], int languageId) {
  SetControlTexts(controls, texts, N, languageId);
}
