#pragma once
// Replacing a file whole: the new content is written beside it, checked,
// synced to the disk and renamed over it, so that a failure at any step (a
// full disk, an unplugged medium) leaves the old file exactly as it was.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

#include "common/result.h"

// Replaces the file at `path` with what `write` writes into the device it is
// given. On any failure (of `write`, of a write or of the flush, the sync or
// the rename) the file at `path` is left byte for byte as it was, no
// temporary file stays behind, and the error reads "cannot write {file}:
// {reason}" with the system's reason. A target that exists and is not a
// regular file (a named pipe, a device) is refused, and so is a path whose
// name this system cannot represent (file_name.h).
result<done, QString> write_atomically(
    const QString& path, const std::function<result<done, QString>(QIODevice&)>& write);

// The same for bytes at hand: write_atomically("a.pdf", pdf).
result<done, QString> write_atomically(const QString& path, const QByteArray& bytes);
