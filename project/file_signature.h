#pragma once
// What tells a file from a changed one without reading it twice: its size,
// its modification time and a hash of its content.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <functional>

#include "common/result.h"

namespace project {

struct file_signature {
  qint64 size = -1;
  qint64 modified_ms = 0;  // since the epoch, UTC
  QByteArray hash;
  friend bool operator==(const file_signature&, const file_signature&) = default;
};

// The content hash of a signature, fed piece by piece as a file is read.
// It tells this run of the program whether a file's content changed since
// it was read, and is kept nowhere else; so it is a fast hash, not a
// cryptographic one, whose value does not depend on how the reads cut the
// content into pieces.
class content_hash {
 public:
  content_hash();
  void add(QByteArrayView piece);
  QByteArray result() const;

 private:
  void take_block(const char* block, qsizetype size);

  QByteArray block_;  // the content not yet hashed, less than a block
  qsizetype filled_ = 0;
  std::size_t hash_ = 0;
  qint64 total_ = 0;
};

// The size and modification time of the file at `path`, the hash left
// empty; a size of -1 when there is no such file.
file_signature stamp_of(const QString& path);

// The whole signature: the stamp, and the hash of the content read once.
// Fails when the file cannot be read, or when `stop` says to end.
result<file_signature, QString> signature_of(const QString& path,
                                             const std::function<bool()>& stop = {});

}  // namespace project
