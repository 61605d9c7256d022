#include "app/gui/tray_icon.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <exception>

#include "app/core/command_ids.h"
#include "app/gui/main_menu.h"
#include "app/gui/main_window.h"
#include "app/gui/window_utilities_gui.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "problems/options_file.h"

namespace {

// A pawn on a dark square: the program's own mark.
void DrawPawn(QPainter& painter, double size) {
  const double u = size / 32.0;
  painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.2 * u));
  painter.setBrush(QColor(0xF4, 0xF0, 0xE6));
  painter.drawEllipse(QPointF(16 * u, 10 * u), 4.5 * u, 4.5 * u);
  QPainterPath body;
  body.moveTo(12 * u, 15 * u);
  body.lineTo(20 * u, 15 * u);
  body.lineTo(23 * u, 25 * u);
  body.lineTo(9 * u, 25 * u);
  body.closeSubpath();
  painter.drawPath(body);
  painter.drawRoundedRect(QRectF(7 * u, 24 * u, 18 * u, 4 * u), 1.5 * u, 1.5 * u);
}

}  // namespace

TrayIcon::TrayIcon(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {
  BuildPopupMenu(&m_menu, kMenuTray, LanguageId.load(), [this](int command) { RunTrayCommand(command); });
  // The interface language may have changed since the menu was last shown.
  connect(&m_menu, &QMenu::aboutToShow, this, [this] { ApplyLanguage(LanguageId.load()); });
  // The menu opens from the activation (not as the icon's own context menu,
  // which would open it a second time); "Show program" brings the window back.
  connect(&m_icon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) { OnActivated(reason, QCursor::pos()); });
  m_busyTimer.setInterval(kBusyFrameIntervalMs);
  connect(&m_busyTimer, &QTimer::timeout, this, [this] {
    m_busyFrame = (m_busyFrame + 1) % kBusyFrameCount;
    UpdatePicture();
  });
  UpdatePicture();
  if (m_window != nullptr) m_window->installEventFilter(this);
}

TrayIcon::~TrayIcon() {
  if (m_window != nullptr) m_window->removeEventFilter(this);
}

QPixmap TrayIcon::DrawActivityPicture(TTrayActivity activity, int busyFrame, int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const double u = size / 32.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x3A, 0x5A, 0x8C));
  painter.drawRoundedRect(QRectF(1 * u, 1 * u, 30 * u, 30 * u), 5 * u, 5 * u);
  DrawPawn(painter, size);
  if (activity == TTrayActivity::Busy) {
    // One bright segment of a ring, moved by an eighth of a turn per frame.
    const int frame = ((busyFrame % kBusyFrameCount) + kBusyFrameCount) % kBusyFrameCount;
    const QRectF ring(3 * u, 3 * u, 26 * u, 26 * u);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x9A, 0xB4, 0xD8), 2.5 * u));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(0x22, 0xCC, 0x22), 3.5 * u, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, (90 - 45 * frame) * 16, -45 * 16);
  } else if (activity == TTrayActivity::Paused) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xB0, 0x00));
    painter.drawRect(QRectF(19 * u, 18 * u, 4 * u, 11 * u));
    painter.drawRect(QRectF(25 * u, 18 * u, 4 * u, 11 * u));
  }
  return picture;
}

bool TrayIcon::ShouldMinimizeToTray(uint8_t setting, bool ctrlHeld) {
  if (setting == 0) return false;
  return setting == 1 || ctrlHeld;
}

void TrayIcon::SetActivity(TTrayActivity activity) {
  m_activity = activity;
  if (activity == TTrayActivity::Busy) {
    if (!m_busyTimer.isActive()) m_busyTimer.start();
  } else {
    m_busyTimer.stop();
    m_busyFrame = 0;
  }
  UpdatePicture();
}

void TrayIcon::UpdatePicture() { m_icon.setIcon(QIcon(DrawActivityPicture(m_activity, m_busyFrame))); }

bool TrayIcon::MinimizeToTrayIcon() {
  if (!m_icon.isVisible()) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
      ShowUserMessage(TPromptKind::Information, "", "Unable to Set Tray Icon");
      return false;
    }
    m_icon.show();
  }
  if (m_window != nullptr) {
    m_window->showMinimized();
    m_window->hide();
  }
  return true;
}

void TrayIcon::RestoreWindow() {
  if (m_window == nullptr) return;
  m_window->showNormal();
  m_window->raise();
  m_window->activateWindow();
}

void TrayIcon::ApplyLanguage(int languageId) { ApplyPopupMenuLanguage(&m_menu, kMenuTray, languageId); }

bool TrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason, const QPoint& cursor) {
  try {
    return ShowTrayMenu(&m_menu, reason, cursor);
  } catch (const std::exception& error) {
    ShowUserMessage(TPromptKind::Error, MainWindow::ErrorCaptionText(), MainWindow::OperationFailedText(error.what()));
  } catch (...) {
    ShowUserMessage(TPromptKind::Error, MainWindow::ErrorCaptionText(), MainWindow::ErrorCaptionText());
  }
  return false;
}

void TrayIcon::RunTrayCommand(int command) {
  try {
    if (command == kCmdTrayShowProgram) RestoreWindow();
    else if (command == kCmdTrayCloseProgram && m_window != nullptr) m_window->close();
  } catch (const std::exception& error) {
    ShowUserMessage(TPromptKind::Error, MainWindow::ErrorCaptionText(), MainWindow::OperationFailedText(error.what()));
  } catch (...) {
    ShowUserMessage(TPromptKind::Error, MainWindow::ErrorCaptionText(), MainWindow::ErrorCaptionText());
  }
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized() &&
      m_window->isVisible()) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool ctrlHeld = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    if (!(change->oldState() & Qt::WindowMinimized) &&
        ShouldMinimizeToTray(ProblemSettings().MinimizeToTray.load(), ctrlHeld)) {
      // Hidden after the state change is through, not inside it.
      QTimer::singleShot(0, this, [this] {
        try {
          MinimizeToTrayIcon();
        } catch (const std::exception& error) {
          ShowUserMessage(TPromptKind::Error, MainWindow::ErrorCaptionText(),
                          MainWindow::OperationFailedText(error.what()));
        }
      });
    }
  }
  return QObject::eventFilter(watched, event);
}
