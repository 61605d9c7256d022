#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <set>

#include "app/gui/tray_icon.h"

namespace {

QImage Picture(TTrayActivity activity, int frame) {
  return TrayIcon::DrawActivityPicture(activity, frame).toImage();
}

}  // namespace

TEST(TrayIcon, MinimiseGoesToTheTrayAsTheSettingSays) {
  EXPECT_FALSE(TrayIcon::ShouldMinimizeToTray(0, false));
  EXPECT_FALSE(TrayIcon::ShouldMinimizeToTray(0, true));
  EXPECT_TRUE(TrayIcon::ShouldMinimizeToTray(1, false));
  EXPECT_TRUE(TrayIcon::ShouldMinimizeToTray(1, true));
  EXPECT_FALSE(TrayIcon::ShouldMinimizeToTray(2, false));
  EXPECT_TRUE(TrayIcon::ShouldMinimizeToTray(2, true));
  EXPECT_TRUE(TrayIcon::ShouldMinimizeToTray(255, true));
}

TEST(TrayIcon, ActivityPicturesDifferAndBusyFramesTurn) {
  const QImage idle = Picture(TTrayActivity::Idle, 0);
  ASSERT_EQ(idle.size(), QSize(32, 32));
  EXPECT_EQ(idle.pixelColor(0, 0).alpha(), 0);      // transparent corner
  EXPECT_EQ(idle.pixelColor(16, 30).alpha(), 255);  // drawn body
  EXPECT_NE(idle, Picture(TTrayActivity::Paused, 0));
  std::set<QByteArray> frames;
  for (int frame = 0; frame < TrayIcon::kBusyFrameCount; ++frame) {
    const QImage busy = Picture(TTrayActivity::Busy, frame);
    EXPECT_NE(busy, idle);
    frames.insert(QByteArray(reinterpret_cast<const char*>(busy.constBits()), busy.sizeInBytes()));
  }
  EXPECT_EQ(frames.size(), size_t(TrayIcon::kBusyFrameCount));  // eight distinct frames
  EXPECT_EQ(Picture(TTrayActivity::Busy, 8), Picture(TTrayActivity::Busy, 0));  // the turn repeats
}

TEST(TrayIcon, BusyAnimatesUntilAnotherActivity) {
  QWidget window;
  TrayIcon tray(&window);
  EXPECT_EQ(tray.Activity(), TTrayActivity::Idle);
  tray.SetActivity(TTrayActivity::Busy);
  const int before = tray.BusyFrame();
  QTRY_VERIFY_WITH_TIMEOUT(tray.BusyFrame() != before, 2000);
  tray.SetActivity(TTrayActivity::Paused);
  EXPECT_EQ(tray.BusyFrame(), 0);
  QTest::qWait(3 * TrayIcon::kBusyFrameIntervalMs);
  EXPECT_EQ(tray.BusyFrame(), 0);
  EXPECT_FALSE(tray.IsIconShown());  // shown only when the window goes to the tray
}

TEST(TrayIcon, ClicksAndContextRequestsOpenTheMenuAboveTheCursor) {
  QWidget window;
  TrayIcon tray(&window);
  QMenu* menu = tray.Menu();
  const QPoint cursor(300, 500);
  for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context}) {
    EXPECT_TRUE(tray.OnActivated(reason, cursor));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), QPoint(cursor.x(), cursor.y() - menu->sizeHint().height()));  // bottom at the cursor
    menu->hide();
  }
  // A double or middle click opens nothing and leaves the window as it was.
  for (const auto reason : {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
    EXPECT_FALSE(tray.OnActivated(reason, cursor));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(window.isVisible());
  }
  // The menu's first item brings the window back.
  ASSERT_FALSE(menu->actions().isEmpty());
  menu->actions().first()->trigger();
  EXPECT_TRUE(window.isVisible());
}
