#pragma once
// The texts the window and the command line show around a project file, and
// the one rule of its extension.

#include <QString>

#include "common/message.h"

namespace project {

// A project file's extension, with its point.
inline const QString file_suffix = QStringLiteral(".tdn");
// The dialogs' one file type.
inline const QString file_type_label = QStringLiteral("Tridano");
inline const QString file_pattern = QLatin1Char('*') + file_suffix;

using ::error_title;
using ::success_title;
inline const QString success_text = QStringLiteral("Project and settings saved successfully");

// The name the save dialog proposes: "{name}.tdn", or "Project.tdn" for an empty name.
QString proposed_file_name(const QString& project_name);
// True when the path ends with ".tdn" in any letter case (how a command-line
// argument is recognised).
bool is_project_path(const QString& path);
// "Tridano - {file}" with the path's last component; "Tridano" for no path.
QString window_title(const QString& path);
// "Could not load data: {reason}" and "Could not save project: {reason}".
QString load_failure_text(const QString& reason);
QString save_failure_text(const QString& reason);

}  // namespace project
