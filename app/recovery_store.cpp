#include "app/recovery_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>
#include <utility>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "common/atomic_file.h"
#include "project/project_writer.h"

namespace {

const QString file_prefix = QStringLiteral("recovery-");
const QString file_suffix = QStringLiteral(".tdn");
const QString lock_suffix = QStringLiteral(".lock");

// The name of this window's files: the process and the moment it started,
// so that a later process with the same number never takes an earlier file.
QString own_name() {
  return file_prefix + QStringLiteral("%1-%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(QDateTime::currentMSecsSinceEpoch());
}

QString lock_of(const QString& recovery_path) {
  return recovery_path.chopped(file_suffix.size()) + lock_suffix;
}

// Makes the calling thread one that gives way to the window's. A thread of
// the same standing that the UI thread wakes may be run on the UI thread's
// processor at once, ahead of it: the UI thread then waits, in handing a
// write over, for the store's copy of every row (2.7 ms at 100,000 rows, seen
// in app_bench). A batch thread (Linux) does not take the processor from the
// thread that woke it; on Windows the thread runs below the window's.
void give_way_to_the_window() {
#if defined(Q_OS_LINUX)
  const sched_param no_priority{};
  (void)pthread_setschedparam(pthread_self(), SCHED_BATCH, &no_priority);
#elif defined(Q_OS_WIN)
  (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
}

}  // namespace

QString user_recovery_folder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("recovery"));
}

recovery_store::recovery_store(const QString& folder)
    : folder_(folder),
      path_(QDir(folder).filePath(own_name() + file_suffix)),
      lock_(lock_of(path_)) {
  QDir().mkpath(folder_);
  // A window lives as long as it likes: its lock is never stale by age.
  lock_.setStaleLockTime(0);
  (void)lock_.tryLock(0);
  thread_ = std::thread([this] { run(); });
}

recovery_store::~recovery_store() {
  {
    std::lock_guard guard(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::optional<recovery_store::orphan> recovery_store::find_orphan() const {
  const QFileInfoList files = QDir(folder_).entryInfoList(
      {file_prefix + QLatin1Char('*') + file_suffix}, QDir::Files, QDir::Time);
  for (const QFileInfo& file : files) {
    if (file.absoluteFilePath() == QFileInfo(path_).absoluteFilePath()) continue;
    auto lock = std::make_shared<QLockFile>(lock_of(file.absoluteFilePath()));
    // Held by a living window: its work, not an orphan. A lock whose owner
    // has ended is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) continue;
    return orphan{file.absoluteFilePath(), file.lastModified(), std::move(lock)};
  }
  return std::nullopt;
}

void recovery_store::discard(orphan& found) {
  QFile::remove(found.path);
  if (found.lock) found.lock->unlock();  // removes the lock file
  found.lock.reset();
}

void recovery_store::save(project::project_context context, calc::stage_list::shared_rows rows,
                          std::optional<orphan> replaced) {
  hand_over(job{false, std::move(context), std::move(rows), std::move(replaced)});
}

void recovery_store::remove() { hand_over(job{true, {}, {}}); }

void recovery_store::hand_over(job next) {
  {
    std::lock_guard guard(mutex_);
    if (pending_) {
      // The job that makes it moot holds the same work: the earlier file it
      // replaces waits for that one.
      if (pending_->replaced && !next.replaced)
        next.replaced = std::exchange(pending_->replaced, {});
      // The rows of a moot job may be the last of a table: freed over there.
      moot_.push_back(std::move(*pending_));
    }
    pending_ = std::move(next);
  }
  wake_.notify_all();
}

void recovery_store::run() {
  give_way_to_the_window();
  std::unique_lock guard(mutex_);
  for (;;) {
    wake_.wait(guard, [this] { return closing_ || pending_ || !moot_.empty(); });
    std::vector<job> moot = std::exchange(moot_, {});
    if (!pending_ && moot.empty()) return;  // closing, with everything written
    std::optional<job> next = std::exchange(pending_, std::nullopt);
    guard.unlock();
    moot.clear();
    if (next) perform(*next);
    next.reset();  // the rows' last references go here, off the UI thread
    guard.lock();
  }
}

void recovery_store::perform(job& next) {
  if (next.remove) {
    QFile::remove(path_);
    if (next.replaced) discard(*next.replaced);
    return;
  }
  // The records share their cells with the table's rows; the snapshot goes
  // at once, so that the table's next change finds its rows its own again.
  std::vector<calc::stage_record> stages;
  stages.reserve(next.rows->size());
  for (const calc::stage_list_row& row : *next.rows) stages.push_back(row.stage);
  next.rows.reset();
  // A failed write leaves the last good file; the next change tries again.
  // The earlier file it was to replace stays, and is let go: the next start
  // offers it again.
  const bool written = bool(write_atomically(path_, [&next, &stages](QIODevice& out) {
    return project::write_project_stages(out, next.context, stages);
  }));
  if (written && next.replaced) discard(*next.replaced);
}
