#include "project/project_texts.h"

#include <QFileInfo>

namespace project {

QString proposed_file_name(const QString& project_name) {
  return (project_name.isEmpty() ? QStringLiteral("Project") : project_name) + file_suffix;
}

bool is_project_path(const QString& path) { return path.toLower().endsWith(file_suffix); }

QString window_title(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("Tridano");
  return QStringLiteral("Tridano - %1").arg(QFileInfo(path).fileName());
}

QString load_failure_text(const QString& reason) {
  return QStringLiteral("Could not load data: %1").arg(reason);
}

QString save_failure_text(const QString& reason) {
  return QStringLiteral("Could not save project: %1").arg(reason);
}

}  // namespace project
