#include "common/atomic_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

#include "common/file_name.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// What the file device says went wrong, or the system's own words for
// `error` where the device has none ("Unknown error" tells the user nothing).
QString reason_of(const QFileDevice& file, int error) {
  const bool said = file.error() != QFileDevice::NoError && !file.errorString().isEmpty() &&
                    file.errorString() != QStringLiteral("Unknown error");
  if (said) return file.errorString();
  if (error != 0) return qt_error_string(error);
  return QStringLiteral("the data could not be written");
}

// Collects what the writer writes and hands it to the file in large pieces,
// checking every one: the file is opened unbuffered, so a full disk shows in
// the write that meets it, not in a flush that nobody looks at. The first
// failure is kept; every write after it is refused.
class checked_writer : public QIODevice {
 public:
  explicit checked_writer(QFileDevice& file) : file_(file) {}

  // Hands over what is still held; false once any write has failed.
  bool drain() {
    if (!failure_.isEmpty()) return false;
    const bool written = put(held_.constData(), held_.size());
    held_.clear();
    return written;
  }

  const QString& failure() const { return failure_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }

  qint64 writeData(const char* data, qint64 size) override {
    if (!failure_.isEmpty()) return -1;
    if (held_.size() + size > piece) {
      if (!drain()) return -1;
      if (size >= piece) return put(data, size) ? size : -1;
    }
    held_.append(data, size);
    return size;
  }

 private:
  static constexpr qint64 piece = 256 * 1024;

  // Writes all `size` bytes or keeps the reason why not. A write that the
  // disk takes only in part is followed by one that tells why.
  bool put(const char* data, qint64 size) {
    while (size > 0) {
      errno = 0;
      const qint64 done = file_.write(data, size);
      const int error = errno;
      if (done <= 0) {
        failure_ = reason_of(file_, error);
        setErrorString(failure_);
        return false;
      }
      data += done;
      size -= done;
    }
    return true;
  }

  QFileDevice& file_;
  QByteArray held_;
  QString failure_;
};

#ifdef Q_OS_UNIX
// Syncs the folder that holds `path`, so that the rename itself survives a
// power cut. 0 or the system's error number.
int sync_folder(const QString& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}
#endif

}  // namespace

result<done, QString> write_atomically(
    const QString& path, const std::function<result<done, QString>(QIODevice&)>& write) {
  const QFileInfo target(path);
  const QString name = target.fileName();
  const auto fail = [&](const QString& reason) {
    return failed{QStringLiteral("cannot write %1: %2").arg(name, reason)};
  };
  if (auto named = representable_path(path); !named) return fail(named.error());
  // The rename would put a regular file in the place of a named pipe or a
  // device (a folder the save file refuses itself).
  if (target.exists() && !target.isFile() && !target.isDir())
    return fail(QStringLiteral("%1 is not a regular file").arg(name));

  // On every failure below the save file is dropped without a commit, and
  // it removes its temporary file then.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(reason_of(file, errno));
  checked_writer out(file);
  out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  const result<done, QString> written = write(out);
  if (!out.failure().isEmpty()) {
    file.cancelWriting();
    return fail(out.failure());
  }
  if (!written) {
    file.cancelWriting();
    return fail(written.error());
  }
  if (!out.drain()) {
    file.cancelWriting();
    return fail(out.failure());
  }
#ifdef Q_OS_UNIX
  // The content is on the disk before the name points at it.
  if (::fsync(file.handle()) != 0) {
    const int error = errno;
    file.cancelWriting();
    return fail(qt_error_string(error));
  }
#endif
  errno = 0;
  if (!file.commit()) return fail(reason_of(file, errno));
#ifdef Q_OS_UNIX
  if (const int error = sync_folder(path); error != 0) return fail(qt_error_string(error));
#endif
  return done{};
}

result<done, QString> write_atomically(const QString& path, const QByteArray& bytes) {
  return write_atomically(path, [&](QIODevice& out) -> result<done, QString> {
    if (out.write(bytes) != bytes.size()) return failed{out.errorString()};
    return done{};
  });
}
