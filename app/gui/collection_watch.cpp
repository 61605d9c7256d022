#include "app/gui/collection_watch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "app/core/file_commands.h"
#include "engine/search/user_prompt.h"

CollectionWatch::CollectionWatch(TFileCommandHost& host, QObject* parent, int pollMilliseconds)
    : QObject(parent), m_host(host), m_watcher(new QFileSystemWatcher(this)), m_poll(new QTimer(this)) {
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { ScheduleCheck(); });
  connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { ScheduleCheck(); });
  connect(m_poll, &QTimer::timeout, this, [this] { CheckNow(); });
  if (pollMilliseconds > 0) m_poll->start(pollMilliseconds);
  Rearm();
}

void CollectionWatch::Rearm() {
  try {
    const QString folder =
        IsCollectionWatched() && !WatchedFileName().empty() ? QString::fromStdString(WatchedFolder()) : QString();
    const QString file = folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromStdString(WatchedFileName()));
    // A file replaced by rename drops out of the system watch: add it again.
    if (folder == m_folder && file == m_file && (file.isEmpty() || m_watcher->files().contains(file) ||
                                                 !QFileInfo::exists(file))) {
      return;
    }
    if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
    if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
    m_folder = folder;
    m_file = file;
    if (!folder.isEmpty()) m_watcher->addPath(folder);  // a refused watch leaves the poll
    if (!file.isEmpty() && QFileInfo::exists(file)) m_watcher->addPath(file);
  } catch (...) {
    LogCaughtError("Change watch of the open file");
  }
}

void CollectionWatch::ScheduleCheck() {
  if (m_checkQueued) return;
  m_checkQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_checkQueued = false;
    CheckNow();
  });
}

bool CollectionWatch::CheckNow() {
  bool reacted = false;
  try {
    Rearm();
    reacted = OnCollectionFolderChanged(m_host);
    Rearm();
  } catch (...) {
    LogCaughtError("Change watch of the open file");
  }
  return reacted;
}
