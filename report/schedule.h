#pragma once
// The cable schedule: the stage table and the points of its network as
// spreadsheet sheets, every figure a number with the decimals the table shows.

#include <QString>
#include <QStringList>
#include <vector>

#include "calc/installation.h"
#include "calc/network.h"
#include "calc/stage_record.h"
#include "report/spreadsheet.h"

namespace report {

// "Transformer > MDB > Pump": the source and the points along the path to
// points[point]; a path of more than `limit` characters keeps its source and
// the points nearest its end, "Transformer > … > SDB-9 > Pump".
inline constexpr qsizetype path_text_limit = 1000;
QString path_text(const calc::network& net, int point, qsizetype limit = path_text_limit);

// "Stages": every shown cell of every row, in list order, the load split into
// its figure and its unit, then Iz, the loading and the rating's verdict; "Points": each point of
// the network, worst first, with its path and its drop.
std::vector<sheet> cable_schedule(const std::vector<QStringList>& rows);
// The same for placed stages, each rated under its own conditions, else the
// project's `defaults`.
std::vector<sheet> cable_schedule(const std::vector<calc::stage_record>& stages,
                                  const calc::installation_conditions& defaults);

// "Cable Schedule {project}.xlsx" (or ".csv"), the project name cut short as
// the report's name is.
QString default_schedule_name(const QString& project_name, const QString& suffix);

// Writes the schedule to `path` atomically, as XLSX or, for a path ending in
// ".csv" in any letter case, as CSV.
result<done, QString> write_schedule(const QString& path, const std::vector<QStringList>& rows);
result<done, QString> write_schedule(const QString& path,
                                     const std::vector<calc::stage_record>& stages,
                                     const calc::installation_conditions& defaults);

}  // namespace report
