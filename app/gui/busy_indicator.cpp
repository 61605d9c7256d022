#include "app/gui/busy_indicator.h"

#include <QPainter>
#include <QThread>
#include <QWidget>
#include <cmath>

#include "app/gui/tray_icon.h"

BusyIndicator::BusyIndicator(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {
  m_timer.setInterval(kFrameIntervalMs);
  connect(&m_timer, &QTimer::timeout, this, [this] { NextFrame(); });
  if (m_window != nullptr) m_window->setWindowIcon(QIcon(DrawPicture(TBusyPicture::Idle, 0)));
}

void BusyIndicator::SetTray(TrayIcon* tray) {
  m_tray = tray;
  if (m_tray != nullptr)
    m_tray->SetActivity(m_picture == TBusyPicture::Busy     ? TTrayActivity::Busy
                        : m_picture == TBusyPicture::Paused ? TTrayActivity::Paused
                                                            : TTrayActivity::Idle);
}

void BusyIndicator::SetBusyIndicator(int mode) {
  if (mode > 1 && mode != 2) mode = 1;
  if (mode < 0 && mode != -1) mode = 0;
  bool changed = false;
  TBusyPicture picture = TBusyPicture::Idle;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (mode == 2 && m_paused > 0) --m_paused;
    if (mode == -1) ++m_paused;
    if (mode == 1 || mode == 2) {
      changed = ++m_busy == 1;
      picture = TBusyPicture::Busy;
    } else {
      changed = m_busy == 1;
      if (m_busy > 0) --m_busy;
      picture = m_paused > 0 ? TBusyPicture::Paused : TBusyPicture::Idle;
    }
  }
  if (!changed) return;
  if (QThread::currentThread() == thread()) {
    ApplyPicture(picture);
  } else {
    QMetaObject::invokeMethod(this, [this, picture] { ApplyPicture(picture); }, Qt::QueuedConnection);
  }
}

int BusyIndicator::BusyCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_busy;
}

int BusyIndicator::PausedCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_paused;
}

void BusyIndicator::ApplyPicture(TBusyPicture picture) {
  // Queued changes may arrive after a later one took effect: the counts decide.
  {
    std::lock_guard<std::mutex> guard(m_lock);
    picture = m_busy > 0 ? TBusyPicture::Busy : m_paused > 0 ? TBusyPicture::Paused : TBusyPicture::Idle;
  }
  m_picture = picture;
  if (picture == TBusyPicture::Busy) {
    if (!m_timer.isActive()) m_timer.start();
  } else {
    m_timer.stop();
  }
  if (m_window != nullptr) m_window->setWindowIcon(QIcon(DrawPicture(picture, m_frame)));
  if (m_tray != nullptr)
    m_tray->SetActivity(picture == TBusyPicture::Busy     ? TTrayActivity::Busy
                        : picture == TBusyPicture::Paused ? TTrayActivity::Paused
                                                          : TTrayActivity::Idle);
}

void BusyIndicator::NextFrame() {
  m_frame = static_cast<int>(m_counter & 7u);
  ++m_counter;
  if (m_window != nullptr) m_window->setWindowIcon(QIcon(DrawPicture(TBusyPicture::Busy, m_frame)));
}

QPixmap BusyIndicator::DrawPicture(TBusyPicture picture, int busyFrame, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  // A small board of four squares under every picture.
  const QColor light(0xEE, 0xD8, 0xB0), dark(0xB0, 0x80, 0x50);
  painter.fillRect(QRectF(0, 0, s / 2, s / 2), light);
  painter.fillRect(QRectF(s / 2, 0, s / 2, s / 2), dark);
  painter.fillRect(QRectF(0, s / 2, s / 2, s / 2), dark);
  painter.fillRect(QRectF(s / 2, s / 2, s / 2, s / 2), light);
  const QPointF centre(s / 2, s / 2);
  if (picture == TBusyPicture::Busy) {
    // Eight dots on a ring; the frame's dot is lit.
    const double radius = s * 0.34, dot = s * 0.09;
    for (int i = 0; i < kFrameCount; ++i) {
      const double angle = (i * 45.0 - 90.0) * M_PI / 180.0;
      const QPointF at(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
      painter.setPen(Qt::NoPen);
      painter.setBrush(i == (busyFrame & 7) ? QColor(0xD0, 0x20, 0x20) : QColor(0x30, 0x30, 0x30));
      painter.drawEllipse(at, dot, dot);
    }
  } else if (picture == TBusyPicture::Paused) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x40, 0xC0));
    painter.drawRect(QRectF(s * 0.28, s * 0.22, s * 0.15, s * 0.56));
    painter.drawRect(QRectF(s * 0.57, s * 0.22, s * 0.15, s * 0.56));
  } else {
    // A king's head and cross.
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), s * 0.06));
    painter.setBrush(QColor(0xF8, 0xF8, 0xF8));
    painter.drawEllipse(QPointF(s / 2, s * 0.62), s * 0.22, s * 0.22);
    painter.drawLine(QPointF(s / 2, s * 0.12), QPointF(s / 2, s * 0.36));
    painter.drawLine(QPointF(s * 0.38, s * 0.22), QPointF(s * 0.62, s * 0.22));
  }
  return pixmap;
}
