#pragma once
// The process's peak resident memory in KiB, for the benchmarks that compare
// a load's memory with the file's size; 0 where the system does not tell.

#include <QByteArray>
#include <QFile>
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

inline long peak_kib() {
#ifdef Q_OS_LINUX
  // The high-water mark of this process's own memory: unlike getrusage's,
  // it does not start from the parent's when the process is started.
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
    }
  }
#endif
#ifdef Q_OS_UNIX
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
#else
  return 0;
#endif
}
