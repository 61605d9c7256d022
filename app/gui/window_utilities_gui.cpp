#include "app/gui/window_utilities_gui.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QThread>

#include "app/core/fen_check.h"
#include "app/core/view_state.h"
#include "app/gui/window_utils.h"

bool ToggleProgressArea(QWidget* window, bool toggle) {
  const std::optional<int> height = ToggleProgressAreaState(toggle);
  if (height) FitMainWindow(window, *height - kProgressAreaSmallHeight);
  return true;
}

void RefitProgressArea(QWidget* window) {
  if (ViewState().progressAreaLarge) ToggleProgressArea(window, false);
}

TTextMeasure TextMeasureOf(const QFontMetrics& metrics) {
  return [metrics](const std::wstring& text) { return metrics.horizontalAdvance(QString::fromStdWString(text)); };
}

void DrawOpenFrame(QPainter& painter, const TShellRect& rect, const QBrush& brush) {
  const int width = rect.right - rect.left + 1;
  const int height = rect.bottom - rect.top + 1;
  if (width <= 0 || height <= 0) return;
  painter.fillRect(rect.left, rect.top, width, 1, brush);        // top
  painter.fillRect(rect.left, rect.top, 1, height, brush);       // left
  painter.fillRect(rect.right, rect.top, 1, height, brush);      // right
}

QPoint TrayMenuPosition(const QPoint& cursor, const QSize& menuSize) {
  return QPoint(cursor.x(), cursor.y() - menuSize.height());
}

bool ShowTrayMenu(QMenu* menu, QSystemTrayIcon::ActivationReason reason, const QPoint& cursor) {
  if (menu == nullptr) return false;
  if (reason != QSystemTrayIcon::Context && reason != QSystemTrayIcon::Trigger) return false;
  menu->popup(TrayMenuPosition(cursor, menu->sizeHint()));
  return true;
}

void OnPrecalcProgress(uint16_t mateLength, double percent, uint8_t blackPass, int16_t minLength) {
  ReportPrecalcProgress(mateLength, percent, blackPass != 0, minLength);
  if (qApp != nullptr && QThread::currentThread() == qApp->thread()) PumpWindowMessages();
}

void RunCheckFenCodesCommand(QWidget* owner, const std::function<std::string()>& choose) {
  const std::string path =
      choose ? choose()
             : QFileDialog::getOpenFileName(owner, QString(), QString(), QStringLiteral("* (*)")).toStdString();
  if (path.empty()) return;
  CheckFenCodesOfFile(path);
}
