#include "app/gui/gui_prompt.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

namespace {

QMessageBox::Icon IconOf(TPromptKind kind) {
  switch (kind) {
    case TPromptKind::Warning: return QMessageBox::Warning;
    case TPromptKind::Error: return QMessageBox::Critical;
    case TPromptKind::Question: return QMessageBox::Question;
    default: return QMessageBox::Information;
  }
}

QMessageBox::StandardButton ButtonOf(TPromptAnswer answer) {
  switch (answer) {
    case TPromptAnswer::Yes: return QMessageBox::Yes;
    case TPromptAnswer::No: return QMessageBox::No;
    case TPromptAnswer::Cancel: return QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

TPromptAnswer AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Yes: return TPromptAnswer::Yes;
    case QMessageBox::No: return TPromptAnswer::No;
    case QMessageBox::Cancel: return TPromptAnswer::Cancel;
    default: return TPromptAnswer::Ok;
  }
}

bool IsGuiThread() { return QCoreApplication::instance() && QThread::currentThread() == qApp->thread(); }

}  // namespace

GuiPrompt::GuiPrompt(QWidget* owner) : m_owner(owner) {}

TPromptAnswer GuiPrompt::ShowBox(TPromptKind kind, const std::string& title, const std::string& text,
                                 TPromptAnswer defaultAnswer) {
  try {
    if (m_box) return m_box(kind, title, text, defaultAnswer);
    return ShowMessageBox(kind, title, text, defaultAnswer);
  } catch (...) {
    LogCaughtError("Message box failed");
    return defaultAnswer;
  }
}

TPromptAnswer GuiPrompt::ShowMessageBox(TPromptKind kind, const std::string& title, const std::string& text,
                                        TPromptAnswer defaultAnswer) {
  QMessageBox box(IconOf(kind), QString::fromStdString(title), QString::fromStdString(text), QMessageBox::NoButton,
                  m_owner.data());
  box.setTextFormat(Qt::PlainText);  // texts from files and the network are never markup
  if (kind == TPromptKind::Question) {
    box.setStandardButtons(defaultAnswer == TPromptAnswer::Cancel
                               ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                               : QMessageBox::Yes | QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  box.setDefaultButton(ButtonOf(defaultAnswer));
  const int button = box.exec();
  return AnswerOf(button);
}

TPromptAnswer GuiPrompt::Ask(TPromptKind kind, const std::string& title, const std::string& text,
                             TPromptAnswer defaultAnswer) {
  if (QCoreApplication::instance() == nullptr) return defaultAnswer;
  if (IsGuiThread()) return ShowBox(kind, title, text, defaultAnswer);
  // Another thread: the box is shown on the GUI thread, which never waits for
  // a solving thread, so this wait ends when the user answers.
  if (QAbstractEventDispatcher::instance(qApp->thread()) == nullptr) return defaultAnswer;
  TPromptAnswer answer = defaultAnswer;
  const bool delivered = QMetaObject::invokeMethod(
      this, [&] { answer = ShowBox(kind, title, text, defaultAnswer); }, Qt::BlockingQueuedConnection);
  return delivered ? answer : defaultAnswer;
}

void GuiPrompt::RequestRepaint() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (m_owner) m_owner->update();
      },
      Qt::QueuedConnection);
}
