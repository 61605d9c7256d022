#include "app/gui/save_register_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gui/file_dialogs.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

SaveRegisterDialog::SaveRegisterDialog(QWidget* parent) : QDialog(parent) {
  SetModalDialogFrame(this);
  auto* label = m_controls.Add(1711, new QLabel(this));
  auto* size = m_controls.Add(1700, new QLineEdit(QString::fromLatin1(kSaveRegisterDefaultSize), this));
  auto* unit = m_controls.Add(1710, new QLabel(QStringLiteral("MB"), this));
  auto* compress = m_controls.Add(1715, new QCheckBox(this));
  auto* ok = m_controls.Add(1, new QPushButton(QStringLiteral("&OK"), this));
  auto* cancel = m_controls.Add(2, new QPushButton(this));
  compress->setChecked(false);
  size->setMaximumWidth(80);
  ok->setDefault(true);

  auto* layout = new QGridLayout(this);
  layout->addWidget(label, 0, 0, 1, 3);
  layout->addWidget(size, 1, 1);
  layout->addWidget(unit, 1, 2);
  layout->addWidget(compress, 2, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 3, 0, 1, 3);

  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  ApplyLanguage(LanguageId.load());
}

QWidget* SaveRegisterDialog::Control(int number) const {
  return m_controls.Find(number);
}

void SaveRegisterDialog::ApplyLanguage(int languageId) {
  setWindowTitle(Q(SaveRegisterCaption(languageId)));
  static_cast<QLabel*>(Control(1711))->setText(Q(SaveRegisterSizeLabel(languageId)));
  static_cast<QCheckBox*>(Control(1715))->setText(Q(SaveRegisterCompressLabel(languageId)));
  static_cast<QPushButton*>(Control(2))->setText(Q(SaveRegisterCancelText(languageId)));
}

void SaveRegisterDialog::OnOk() {
  try {
    const bool compress = static_cast<QCheckBox*>(Control(1715))->isChecked();
    const std::optional<int32_t> size =
        ParseSaveRegisterSize(static_cast<QLineEdit*>(Control(1700))->text().toStdString());
    if (!size) {
      const int languageId = LanguageId.load();
      ShowUserMessage(TPromptKind::Information, SaveRegisterInformationCaption(languageId),
                      SaveRegisterInvalidValue(languageId));
      return;
    }
    m_request = TSaveRegisterRequest{*size, compress};
    SetLastSaveRegisterRequest(*m_request);
    accept();
  } catch (...) {
    LogCaughtError("Save register dialog");
  }
}

std::optional<TSaveRegisterRequest> ShowSaveRegisterDialog(QWidget* owner) {
  SaveRegisterDialog dialog(owner);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Request();
}

std::string GuiSaveRegisterHost::ShowSaveFileDialog(const std::string& extension) {
  return ::ShowSaveFileDialog(m_owner, extension);
}
