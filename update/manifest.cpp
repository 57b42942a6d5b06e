#include "update/manifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace update {

result<manifest_entry, QString> parse_manifest(const QByteArray& body) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError)
    return failed{QStringLiteral("the manifest is not JSON")};
  if (!doc.isObject()) return failed{QStringLiteral("the manifest is not a JSON object")};
  const QJsonValue entry = doc.object().value(QStringLiteral("tridano"));
  if (!entry.isObject())
    return failed{QStringLiteral("the manifest has no entry for this program")};
  const QJsonObject o = entry.toObject();
  const QJsonValue version = o.value(QStringLiteral("version"));
  const QJsonValue url = o.value(QStringLiteral("url"));
  const QJsonValue signature = o.value(QStringLiteral("signature"));
  if (!version.isString() || !url.isString() || !signature.isString())
    return failed{QStringLiteral("the manifest entry is incomplete")};
  return manifest_entry{version.toString(), url.toString(), signature.toString().toUtf8()};
}

}  // namespace update
