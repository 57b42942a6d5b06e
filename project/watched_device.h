#pragma once
// A read-only device that passes on what another device reads, telling each
// piece to an observer as it goes, and that fails the read once it is asked
// to stop: a load on a worker shows its progress, hashes the file as it reads
// it, and ends early when its window closes.

#include <QByteArrayView>
#include <QIODevice>
#include <functional>

namespace project {

// What a read tells and asks as it goes; every part may be empty.
struct read_watch {
  // Each piece as it is read, with the bytes read so far.
  std::function<void(QByteArrayView piece, qint64 so_far)> piece;
  // True when the read is to end: the next read fails with "the load was stopped".
  std::function<bool()> stop;
};

class watched_device : public QIODevice {
 public:
  // Reads from `source`, which stays open and outlives this device.
  watched_device(QIODevice& source, read_watch watch);
  bool isSequential() const override { return source_.isSequential(); }

 protected:
  qint64 readData(char* data, qint64 max_size) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice& source_;
  read_watch watch_;
  qint64 so_far_ = 0;
};

}  // namespace project
