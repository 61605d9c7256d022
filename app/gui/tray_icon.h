// The notification-area (tray) icon into which the main window can be
// minimised, with the tray menu ("Show program", "Close program"), which a
// click or a context request on the icon opens, and the activity pictures it
// shows: idle, paused, and busy as eight frames turning
// every 100 ms. The pictures are drawn here.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdint>

class QWidget;

enum class TTrayActivity { Idle, Busy, Paused };

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  static constexpr int kBusyFrameCount = 8;
  static constexpr int kBusyFrameIntervalMs = 100;

  // Watches the window's minimise; the icon is added at the first minimise
  // to the tray. Only the GUI thread uses it.
  explicit TrayIcon(QWidget* window, QObject* parent = nullptr);
  ~TrayIcon() override;

  // The picture of an activity; busyFrame (0..7) picks the busy frame.
  static QPixmap DrawActivityPicture(TTrayActivity activity, int busyFrame, int size = 32);

  // Whether a minimise goes to the tray: MinimizeToTray 1 always, another
  // non-zero value with Ctrl held, 0 never.
  static bool ShouldMinimizeToTray(uint8_t setting, bool ctrlHeld);

  // Shows the activity; Busy turns its frames until another one is set.
  void SetActivity(TTrayActivity activity);
  TTrayActivity Activity() const { return m_activity; }
  int BusyFrame() const { return m_busyFrame; }

  // Adds the icon when it is not there yet, then minimises and hides the
  // window. When the platform has no notification area: "Unable to Set Tray
  // Icon", and the window stays as it was; returns false.
  bool MinimizeToTrayIcon();
  // Brings the window back ("Show program").
  void RestoreWindow();
  bool IsIconShown() const { return m_icon.isVisible(); }

  // The tray menu's texts in a language (also done each time the menu opens).
  void ApplyLanguage(int languageId);

  // The icon's activation: a context request or a click opens the tray menu
  // with its bottom edge at the cursor; other activations do nothing. True
  // when the menu opened.
  bool OnActivated(QSystemTrayIcon::ActivationReason reason, const QPoint& cursor);
  QMenu* Menu() { return &m_menu; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RunTrayCommand(int command);
  void UpdatePicture();

  QWidget* m_window;
  QSystemTrayIcon m_icon;
  QMenu m_menu;
  QTimer m_busyTimer;
  TTrayActivity m_activity = TTrayActivity::Idle;
  int m_busyFrame = 0;
};
