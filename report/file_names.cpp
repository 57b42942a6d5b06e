// The names the save dialogs propose for the exports; apart from the
// writers, which the program may load only when they are first needed.
#include <QTextBoundaryFinder>

#include "report/design_report.h"
#include "report/report.h"
#include "report/schedule.h"

namespace report {

QString proposed_file_name(const QString& prefix, const QString& name, const QString& suffix) {
  qsizetype room = proposed_name_limit - prefix.toUtf8().size() - suffix.toUtf8().size();
  if (name.toUtf8().size() <= room) return prefix + name + suffix;
  // Whole characters (graphemes) of the name while they fit.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
  qsizetype kept = 0;
  for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
    const qsizetype bytes = QStringView(name).mid(kept, end - kept).toUtf8().size();
    if (bytes > room) break;
    room -= bytes;
    kept = end;
  }
  return prefix + name.left(kept) + suffix;
}

QString default_report_name(const QString& project_name) {
  return proposed_file_name(QStringLiteral("Voltage Drop "), project_name, QStringLiteral(".pdf"));
}

QString default_design_report_name(const QString& project_name) {
  return proposed_file_name(QStringLiteral("Design Report "), project_name, QStringLiteral(".pdf"));
}

QString default_schedule_name(const QString& project_name, const QString& suffix) {
  return proposed_file_name(QStringLiteral("Cable Schedule "), project_name, suffix);
}

}  // namespace report
