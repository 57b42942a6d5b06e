#pragma once
// The project file (".tdn"): the stage rows plus the project name and the
// panel's six main choices, as a JSON document with a fixed layout.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "calc/totals.h"
#include "common/result.h"

namespace project {

// The seven texts saved beside the rows, in file order.
struct project_context {
  QString project_name;
  QString p_unit = QStringLiteral("kW");
  QString phase = QStringLiteral("3-Phase");
  QString material = QStringLiteral("Copper");
  QString core_type = QStringLiteral("Multi-Core");
  QString insulation = QStringLiteral("XLPE");
  QString formation = QStringLiteral("Flat");
};

// A document that passed every check: safe to apply to the window as a whole.
struct project_data {
  // Present when the document is an object with "project_context"; members
  // missing from the file hold their defaults.
  std::optional<project_context> context;
  std::vector<QStringList> rows;  // cells as texts, in file order
  calc::totals_line totals;       // the totals these rows give
};

// The platform's text line ending: "\r\n" on Windows, "\n" elsewhere.
QByteArray platform_line_end();

// The project file's bytes: fixed layout, ASCII only, `line_end` between lines
// and none after the last brace.
QByteArray write_project(const project_context& context, const std::vector<QStringList>& rows,
                         const QByteArray& line_end = platform_line_end());

// Parses and checks a whole document before anything is handed out: strict
// UTF-8 without a byte-order mark; an object with "table_data" (and optionally
// "project_context", an object of texts) or an array of rows; every row an
// array of at least 13 texts or numbers; totals that can be formed. The
// reason names the place of a fault: line and column, or row and cell.
// Integers keep every digit; other numbers become their number text.
result<project_data, QString> read_project(const QByteArray& bytes);

// Reads a file and checks it as read_project does.
result<project_data, QString> load_project_file(const QString& path);

// Writes the file atomically: on failure the previous file stays as it was.
result<bool, QString> save_project_file(const QString& path, const project_context& context,
                                        const std::vector<QStringList>& rows);

// The texts the window and the command line show around a project file.
inline const QString file_type_label = QStringLiteral("Tridano");
inline const QString file_pattern = QStringLiteral("*.tdn");
inline const QString file_filter = QStringLiteral("Tridano (*.tdn)");  // the dialogs' one file type
inline const QString default_suffix = QStringLiteral("tdn");  // the save dialog's extension
inline const QString success_title = QStringLiteral("Success");
inline const QString success_text = QStringLiteral("Project and settings saved successfully");
inline const QString error_title = QStringLiteral("Error");

// The name the save dialog proposes: "{name}.tdn", or "Project.tdn" for an empty name.
QString proposed_file_name(const QString& project_name);
// True when the path, in lower case, ends with ".tdn" (how a command-line argument is recognised).
bool is_project_path(const QString& path);
// "Tridano - {file}" with the path's last component.
QString window_title(const QString& path);
// "Could not load data: {reason}" and "Could not save project: {reason}".
QString load_failure_text(const QString& reason);
QString save_failure_text(const QString& reason);

}  // namespace project
