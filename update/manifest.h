#pragma once
// The update manifest: a JSON object whose member "tridano" announces the
// newest version, the archive's address and the archive's minisign signature.

#include <QByteArray>
#include <QString>

#include "common/result.h"

namespace update {

struct manifest_entry {
  QString version;       // as received, not yet checked as a version
  QString url;           // the archive's address, exactly as given
  QByteArray signature;  // the text of the .minisig file
};

// The "tridano" entry of `body`; a failure unless the body is a JSON object
// whose "tridano" object has the texts "version", "url" and "signature".
result<manifest_entry, QString> parse_manifest(const QByteArray& body);

}  // namespace update
