#pragma once
// A project that a command follows along its network (check, network): read
// from FILE, or from standard input for "-", with its network evaluated
// under the file's supply and own limit, or under --limit over the file's.

#include <QIODevice>
#include <QString>
#include <optional>

#include "calc/network.h"
#include "common/result.h"
#include "project/project_reader.h"

namespace cli {

struct followed_project {
  project::project_data data;  // its rows are empty when they were not kept
  calc::network net;
};

// Whether the rows stay in the project once the network is evaluated.
enum class project_rows { keep, free };

// Reads `file` ("-": `in`) and evaluates its network, with `own_limit` as the
// project's own limit when there is one. The failure is the text that says
// why the file could not be read.
result<followed_project, QString> follow_project(const QString& file, QIODevice& in,
                                                 std::optional<double> own_limit,
                                                 project_rows rows);

}  // namespace cli
