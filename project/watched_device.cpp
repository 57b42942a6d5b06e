#include "project/watched_device.h"

#include <utility>

namespace project {

watched_device::watched_device(QIODevice& source, read_watch watch)
    : source_(source), watch_(std::move(watch)) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 watched_device::readData(char* data, qint64 max_size) {
  if (watch_.stop && watch_.stop()) {
    setErrorString(QStringLiteral("the load was stopped"));
    return -1;
  }
  const qint64 n = source_.read(data, max_size);
  if (n < 0) {
    setErrorString(source_.errorString());
    return -1;
  }
  so_far_ += n;
  if (n > 0 && watch_.piece) watch_.piece(QByteArrayView(data, n), so_far_);
  return n;
}

}  // namespace project
