#include "project/file_signature.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <algorithm>
#include <memory>

namespace project {

namespace {

// The content is hashed in blocks of this size, whatever the pieces read.
constexpr qsizetype block_size = qsizetype{1} << 16;

}  // namespace

content_hash::content_hash() : block_(block_size, Qt::Uninitialized) {}

void content_hash::take_block(const char* block, qsizetype size) {
  hash_ = qHashBits(block, static_cast<std::size_t>(size), hash_);
}

void content_hash::add(QByteArrayView piece) {
  total_ += piece.size();
  const char* at = piece.data();
  qsizetype left = piece.size();
  if (filled_ > 0) {
    const qsizetype n = std::min(left, block_size - filled_);
    std::copy_n(at, n, block_.data() + filled_);
    filled_ += n;
    at += n;
    left -= n;
    if (filled_ < block_size) return;
    take_block(block_.constData(), block_size);
    filled_ = 0;
  }
  for (; left >= block_size; at += block_size, left -= block_size) take_block(at, block_size);
  std::copy_n(at, left, block_.data());
  filled_ = left;
}

QByteArray content_hash::result() const {
  const std::size_t last = qHashBits(block_.constData(), static_cast<std::size_t>(filled_), hash_);
  QByteArray out;
  out.append(reinterpret_cast<const char*>(&last), sizeof last);
  out.append(reinterpret_cast<const char*>(&total_), sizeof total_);
  return out;
}

file_signature stamp_of(const QString& path) {
  const QFileInfo info(path);
  file_signature stamp;
  if (!info.exists() || !info.isFile()) return stamp;
  stamp.size = info.size();
  stamp.modified_ms = info.lastModified().toMSecsSinceEpoch();
  return stamp;
}

result<file_signature, QString> signature_of(const QString& path,
                                             const std::function<bool()>& stop) {
  file_signature signature = stamp_of(path);
  QFile file(path);
  if (signature.size < 0 || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return failed{QStringLiteral("cannot open %1").arg(QFileInfo(path).fileName())};
  constexpr qint64 piece_size = qint64{1} << 18;
  const auto buffer = std::make_unique<char[]>(piece_size);
  content_hash hash;
  for (;;) {
    if (stop && stop()) return failed{QStringLiteral("stopped")};
    const qint64 n = file.read(buffer.get(), piece_size);
    if (n < 0) return failed{file.errorString()};
    if (n == 0) break;
    hash.add(QByteArrayView(buffer.get(), n));
  }
  signature.hash = hash.result();
  return signature;
}

}  // namespace project
