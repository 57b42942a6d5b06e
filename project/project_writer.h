#pragma once
// Writing a project document: the fixed layout, ASCII only.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <vector>

#include "calc/stage_record.h"
#include "common/result.h"
#include "project/project_context.h"

namespace project {

// The platform's text line ending: "\r\n" on Windows, "\n" elsewhere.
QByteArray platform_line_end();

// How many threads beside the caller's format a large table by default.
unsigned default_helper_threads();

// Writes the project file's bytes to the device: fixed layout, ASCII only,
// `line_end` between lines and none after the last brace. Rows given as
// cells alone hold no extra data, and neither does the context's: the file
// holds "project_context" and "table_data" alone. Large tables are
// formatted by up to `helper_threads` more threads while the pieces already
// done are written; the bytes are the same for any number. Stops at the first
// write the device refuses and fails with the device's reason.
result<done, QString> write_project(QIODevice& out, const project_context& context,
                                    const std::vector<QStringList>& rows,
                                    const QByteArray& line_end = platform_line_end(),
                                    unsigned helper_threads = default_helper_threads());

// The same bytes in memory.
QByteArray write_project(const project_context& context, const std::vector<QStringList>& rows,
                         const QByteArray& line_end = platform_line_end());

// Writes the project of these stages as write_project writes their cells. A
// project whose context or stages hold extra data carries, after
// "table_data", "format_version" and that data (see extra_data.h); without
// any, the bytes are those of write_project.
result<done, QString> write_project_stages(QIODevice& out, const project_context& context,
                                           const std::vector<calc::stage_record>& stages,
                                           const QByteArray& line_end = platform_line_end(),
                                           unsigned helper_threads = default_helper_threads());
QByteArray write_project_stages(const project_context& context,
                                const std::vector<calc::stage_record>& stages,
                                const QByteArray& line_end = platform_line_end());

}  // namespace project
