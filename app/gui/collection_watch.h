// The watch on the open collection's file: a folder watch (QFileSystemWatcher)
// and a one-second poll both lead to OnCollectionFolderChanged, which compares
// the file's last-write time with the recorded one and, when another program
// changed the file, warns or asks to reload. Lives on the GUI thread: the
// watcher's signals and the timer arrive there, so no widget is touched from
// another thread.
#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;
class TFileCommandHost;

class CollectionWatch : public QObject {
  Q_OBJECT

 public:
  // The host answers the watch's questions about running work and reloads
  // through the window; it outlives the watch.
  CollectionWatch(TFileCommandHost& host, QObject* parent = nullptr, int pollMilliseconds = 1000);

  // Follows the open collection's current folder and file (after an open, a
  // save under another name or a reload).
  void Rearm();
  // One check now; true when the user was told or asked. Never throws.
  bool CheckNow();
  // The folder the system watch covers now ("" for none).
  QString WatchedFolderPath() const { return m_folder; }

 private:
  void ScheduleCheck();

  TFileCommandHost& m_host;
  QFileSystemWatcher* m_watcher = nullptr;
  QTimer* m_poll = nullptr;
  QString m_folder;
  QString m_file;
  bool m_checkQueued = false;
};
