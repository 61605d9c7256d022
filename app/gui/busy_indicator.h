// The window's sign that work runs: while at least one busy operation (a
// solve) runs, the window icon turns through eight frames every 100 ms; when
// the last one ends it shows the idle picture, or the paused picture while a
// solve is paused. The notification-area icon, when one is given, follows.
// The pictures are drawn here.
//
// SetBusyIndicator may be called from any thread: the counts change at once
// under a lock that is never held while waiting for the window, and the icon
// change is queued to the window's thread.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <mutex>

class QWidget;
class TrayIcon;

enum class TBusyPicture { Idle, Busy, Paused };

class BusyIndicator : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFrameCount = 8;
  static constexpr int kFrameIntervalMs = 100;

  explicit BusyIndicator(QWidget* window, QObject* parent = nullptr);

  // The notification-area icon that follows the activity (may be null).
  void SetTray(TrayIcon* tray);

  // Any thread. 1 a busy operation starts; 0 one ends; -1 a solve pauses (one
  // paused more, one busy fewer); 2 a paused solve resumes (one paused fewer,
  // one busy more). Other values above 1 act as 1, below 0 as 0.
  void SetBusyIndicator(int mode);

  int BusyCount() const;
  int PausedCount() const;
  // The picture shown (window's thread).
  TBusyPicture Picture() const { return m_picture; }
  int Frame() const { return m_frame; }
  bool IsAnimating() const { return m_timer.isActive(); }

  // The picture of a state; busyFrame (0..7) picks the busy frame.
  static QPixmap DrawPicture(TBusyPicture picture, int busyFrame, int size = 32);

 private:
  void ApplyPicture(TBusyPicture picture);
  void NextFrame();

  QPointer<QWidget> m_window;
  QPointer<TrayIcon> m_tray;
  QTimer m_timer;
  mutable std::mutex m_lock;
  int m_busy = 0;    // under m_lock
  int m_paused = 0;  // under m_lock
  TBusyPicture m_picture = TBusyPicture::Idle;
  unsigned m_counter = 0;
  int m_frame = 0;
};
