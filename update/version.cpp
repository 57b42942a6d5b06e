#include "update/version.h"

#include <QStringList>
#include <algorithm>

namespace update {
namespace {

// The numbers of a version text, each as its digits without leading zeros,
// so numbers of any length compare exactly.
bool split_version(const QString& text, QStringList& numbers) {
  if (text.isEmpty()) return false;
  for (const QString& part : text.split(QLatin1Char('.'))) {
    if (part.isEmpty()) return false;
    for (QChar c : part)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    qsizetype first = 0;
    while (first + 1 < part.size() && part[first] == QLatin1Char('0')) ++first;
    numbers.append(part.mid(first));
  }
  return true;
}

int compare_numbers(const QString& a, const QString& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = QString::compare(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

result<int, QString> compare_versions(const QString& a, const QString& b) {
  QStringList na, nb;
  if (!split_version(a, na)) return failed{QStringLiteral("\"%1\" is not a version").arg(a)};
  if (!split_version(b, nb)) return failed{QStringLiteral("\"%1\" is not a version").arg(b)};
  const qsizetype n = std::max(na.size(), nb.size());
  const QString zero = QStringLiteral("0");
  for (qsizetype i = 0; i < n; ++i) {
    const int c = compare_numbers(i < na.size() ? na[i] : zero, i < nb.size() ? nb[i] : zero);
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace update
