#include "project/project_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <limits>

#include "common/atomic_file.h"
#include "common/file_name.h"
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace project {
namespace {

// The most bytes a project file may have: what the memory of this computer
// could hold at all (the rows take at least as much as their text).
qint64 largest_loadable_size() {
  qint64 limit = std::numeric_limits<qsizetype>::max();
#if defined(Q_OS_UNIX)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0 && pages < limit / page_size) limit = qint64{pages} * page_size;
#elif defined(Q_OS_WIN)
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  if (GlobalMemoryStatusEx(&status) && status.ullTotalPhys < static_cast<DWORDLONG>(limit))
    limit = static_cast<qint64>(status.ullTotalPhys);
#endif
  return limit;
}

QString too_large(const QString& name, qint64 size) {
  return QStringLiteral("%1 holds %2 bytes, more than this computer's memory could take")
      .arg(name)
      .arg(size);
}

#ifdef Q_OS_UNIX
// Why an entry of the file system that is not a regular file cannot be loaded.
QString not_a_file(const QString& name, mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("%1 is a folder, not a file").arg(name);
  if (S_ISFIFO(mode)) return QStringLiteral("%1 is a named pipe, not a file").arg(name);
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("%1 is a device, not a file").arg(name);
  if (S_ISSOCK(mode)) return QStringLiteral("%1 is a socket, not a file").arg(name);
  return QStringLiteral("%1 is not a regular file").arg(name);
}

// Opens a regular file for reading without ever waiting in open: the path
// is looked at first, and opened without blocking so that an entry replaced
// by a pipe in between cannot hang the load; the open file is checked again.
result<done, QString> open_regular_file(QFile& file, const QString& path, const QString& name) {
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode))
    return failed{not_a_file(name, info.st_mode)};
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failed{QStringLiteral("cannot open %1: %2").arg(name, qt_error_string(errno))};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const QString why =
        S_ISREG(info.st_mode) ? qt_error_string(errno) : not_a_file(name, info.st_mode);
    ::close(fd);
    return failed{why};
  }
  if (info.st_size > largest_loadable_size()) {
    ::close(fd);
    return failed{too_large(name, info.st_size)};
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return failed{QStringLiteral("cannot open %1: %2").arg(name, file.errorString())};
  }
  return done{};
}
#else
result<done, QString> open_regular_file(QFile& file, const QString& path, const QString& name) {
  const QFileInfo info(path);
  if (info.isDir()) return failed{QStringLiteral("%1 is a folder, not a file").arg(name)};
  if (info.exists() && !info.isFile())
    return failed{QStringLiteral("%1 is not a regular file").arg(name)};
  if (info.size() > largest_loadable_size()) return failed{too_large(name, info.size())};
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return failed{QStringLiteral("cannot open %1: %2").arg(name, file.errorString())};
  return done{};
}
#endif

}  // namespace

result<project_data, QString> load_project_file(const QString& path,
                                                const std::vector<QStringList>& shown) {
  return load_project_file(path, shown, read_watch{});
}

result<project_data, QString> load_project_file(const QString& path,
                                                const std::vector<QStringList>& shown,
                                                const read_watch& watch) {
  const QString name = QFileInfo(path).fileName();
  if (auto named = representable_path(path); !named)
    return failed{QStringLiteral("cannot open %1: %2").arg(name, named.error())};
  QFile file;
  auto opened = open_regular_file(file, path, name);
  if (!opened) return failed{opened.error()};
  watched_device watched(file, watch);
  return read_project(watched, shown);
}

result<done, QString> save_atomically(
    const QString& path, const std::function<result<done, QString>(QIODevice&)>& write) {
  return write_atomically(path, write);
}

result<done, QString> save_project_file(const QString& path, const project_context& context,
                                        const std::vector<QStringList>& rows) {
  return save_atomically(path, [&](QIODevice& out) { return write_project(out, context, rows); });
}

result<done, QString> save_project_stages(const QString& path, const project_context& context,
                                          const std::vector<calc::stage_record>& stages) {
  return save_atomically(
      path, [&](QIODevice& out) { return write_project_stages(out, context, stages); });
}

}  // namespace project
