// The window's answer to the engine's messages and questions: message boxes
// shown on the GUI thread, whichever thread asks.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "engine/search/user_prompt.h"

class GuiPrompt : public QObject, public IUserPrompt {
  Q_OBJECT

 public:
  // Boxes are owned by `owner` (may be null); the repaint request calls
  // owner->update() on the GUI thread.
  explicit GuiPrompt(QWidget* owner);

  // A thread other than the GUI thread waits until the user has answered;
  // the GUI thread itself shows the box at once. While the event loop is
  // not running (shutdown), the default answer is given.
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text,
                    TPromptAnswer defaultAnswer) override;
  void RequestRepaint() override;
  // The window that owns the boxes from now on (null before it exists).
  void SetOwner(QWidget* owner) { m_owner = owner; }

  // Replaces the message box (tests); called on the GUI thread.
  using TBox = std::function<TPromptAnswer(TPromptKind, const std::string& title, const std::string& text,
                                           TPromptAnswer defaultAnswer)>;
  void SetBox(TBox box) { m_box = std::move(box); }

 private:
  // Never throws: a failing box is logged and gives the default answer.
  TPromptAnswer ShowBox(TPromptKind kind, const std::string& title, const std::string& text,
                        TPromptAnswer defaultAnswer);
  TPromptAnswer ShowMessageBox(TPromptKind kind, const std::string& title, const std::string& text,
                               TPromptAnswer defaultAnswer);

  QPointer<QWidget> m_owner;
  TBox m_box;
};
