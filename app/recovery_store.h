#pragma once
// The window's recovery file: the work not yet written to a project file,
// kept in a folder of the user's data so that a crash or a power cut loses
// none of it. Each window keeps a file of its own, held by a lock while the
// window lives; a file whose lock no living window holds is an earlier
// window's work, to be offered at the next start. Writes and removals run
// in order on a thread the store owns; the destructor finishes them and
// joins it. Handing a write over costs the caller's thread a constant time:
// the rows come as a snapshot of the list, read, written and let go on the
// store's thread.

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "calc/stage_list.h"
#include "project/project_context.h"

// The name the program gives itself (QCoreApplication's application name),
// which names its folder in the user's data.
inline const QString program_name = QStringLiteral("Tridano");
// The recovery folder in the user's data folder, as QStandardPaths gives it
// for the application's names as they stand.
QString user_recovery_folder();

class recovery_store {
 public:
  // Uses `folder` (made when missing) for this window's file and lock.
  explicit recovery_store(const QString& folder);
  recovery_store(const recovery_store&) = delete;
  recovery_store& operator=(const recovery_store&) = delete;
  // Finishes the writes handed over and joins the thread.
  ~recovery_store();

  // An earlier window's recovery file, held by its lock until it is let go.
  struct orphan {
    QString path;
    QDateTime written;
    std::shared_ptr<QLockFile> lock;
  };
  // The newest file of a window that has ended; none when there is none.
  std::optional<orphan> find_orphan() const;
  // Removes an orphan's file and lock.
  static void discard(orphan& found);

  // Replaces this window's file with the project of these rows, on the
  // store's thread; a later save or removal that comes first makes it moot.
  // `replaced`: an earlier window's file whose work these rows hold; it is
  // discarded once this window's file is written (or the work has gone to a
  // project file and this window's file is removed), and kept if the write
  // fails, so that the work is in one of the two files all along.
  void save(project::project_context context, calc::stage_list::shared_rows rows,
            std::optional<orphan> replaced = std::nullopt);
  // Removes this window's file, on the store's thread, after what came before.
  void remove();
  // This window's file.
  const QString& path() const { return path_; }

 private:
  struct job {
    bool remove = false;
    project::project_context context;
    calc::stage_list::shared_rows rows;
    std::optional<orphan> replaced = {};
  };
  // Takes the job to do next, and lets the one it makes moot go on the
  // store's thread.
  void hand_over(job next);
  void run();
  void perform(job& next);

  QString folder_;
  QString path_;
  QLockFile lock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<job> pending_;
  std::vector<job> moot_;  // let go on the store's thread
  bool closing_ = false;
  std::thread thread_;
};
