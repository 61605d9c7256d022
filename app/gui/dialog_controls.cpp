#include "app/gui/dialog_controls.h"

#include <QAbstractButton>
#include <QLabel>

#include "app/core/ui_language.h"

void SetModalDialogFrame(QDialog* dialog) {
  dialog->setModal(true);
  dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

QWidget* TDialogControls::Find(int number) const {
  const auto found = m_controls.find(number);
  return found == m_controls.end() ? nullptr : found->second;
}

QString ControlCaption(const TControlText& text, int languageId) {
  return QString::fromUtf8(SelectLanguageText(languageId, text.polish, text.english, text.ukrainian));
}

void SetControlTexts(const TDialogControls& controls, const TControlText* texts, size_t count, int languageId) {
  for (size_t i = 0; i < count; ++i) {
    const QString caption = ControlCaption(texts[i], languageId);
    QWidget* control = controls.Find(texts[i].number);
    if (auto* label = qobject_cast<QLabel*>(control))
      label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
      button->setText(caption);
  }
}
