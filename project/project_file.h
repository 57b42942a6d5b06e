#pragma once
// The project file (".tdn") on disk: loading and atomic saving. The document
// itself is read and written by project_reader and project_writer.

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "common/result.h"
#include "project/project_context.h"
#include "project/project_reader.h"
#include "project/project_texts.h"
#include "project/project_writer.h"
#include "project/watched_device.h"

namespace project {

// Reads a file and checks it as read_project does. Refused at once, before
// any byte is read and without waiting: a path that is not a regular file
// (a folder, a named pipe, a device, a socket) and a file larger than this
// computer's memory. Rows equal to those of `shown` share them (see read_project).
result<project_data, QString> load_project_file(const QString& path,
                                                const std::vector<QStringList>& shown = {});
// The same, telling `watch` each piece as it is read; a stop the watch asks
// for fails the load with "the load was stopped".
result<project_data, QString> load_project_file(const QString& path,
                                                const std::vector<QStringList>& shown,
                                                const read_watch& watch);

// Writes the project file atomically: on failure the previous file stays as it was.
result<done, QString> save_project_file(const QString& path, const project_context& context,
                                        const std::vector<QStringList>& rows);

// The same for the project of these stages, written as write_project_stages
// writes them.
result<done, QString> save_project_stages(const QString& path, const project_context& context,
                                          const std::vector<calc::stage_record>& stages);

// Replaces the file at `path` with what `write` writes, or leaves it as it
// was when `write` or the replacing fails. The reason names the file.
result<done, QString> save_atomically(
    const QString& path, const std::function<result<done, QString>(QIODevice&)>& write);

}  // namespace project
