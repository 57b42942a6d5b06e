#include "report/schedule.h"

#include "calc/network.h"
#include "calc/number.h"
#include "calc/stage_columns.h"
#include "common/atomic_file.h"
#include "report/design_data.h"
#include "report/report.h"

namespace report {

namespace {

const QString load_unit_heading = QStringLiteral("Load unit");

// "100.0 kW" -> the figure "100.0" and the unit "kW"; anything else stays whole.
std::pair<sheet_cell, sheet_cell> split_load(const QString& load) {
  const qsizetype blank = load.lastIndexOf(QLatin1Char(' '));
  if (blank > 0) {
    const sheet_cell figure = figure_cell(load.left(blank));
    if (figure.number) return {figure, text_cell(load.mid(blank + 1))};
  }
  return {text_cell(load), text_cell(QString())};
}

// Columns whose cells are names or descriptions, never figures.
bool text_column(calc::cell c) {
  return c == calc::cell::from || c == calc::cell::to || c == calc::cell::phase ||
         c == calc::cell::cable;
}

// The rating columns after the shown cells: Iz of one run, the loading and
// the verdict, as the design report gives them.
void append_rating(std::vector<sheet_cell>& cells, const stage_rating& rated) {
  if (!rated.rating) {
    cells.push_back(text_cell(QString()));
    cells.push_back(text_cell(QString()));
    cells.push_back(text_cell(QStringLiteral("no rating: ") + rated.no_rating));
    return;
  }
  cells.push_back(figure_cell(calc::fixed_text(rated.rating->rating_a, 1)));
  cells.push_back(figure_cell(calc::fixed_text(rated.rating->loading * 100, 0)));
  cells.push_back(text_cell(rated.rating->carries_current ? QStringLiteral("ok")
                                                          : QStringLiteral("over rating")));
}

sheet stage_sheet(const std::vector<calc::stage_record>& stages,
                  const calc::installation_conditions& defaults) {
  sheet s;
  s.name = QStringLiteral("Stages");
  for (const calc::stage_column& column : calc::stage_columns()) {
    s.headings << column.heading;
    if (column.shows == calc::cell::load) s.headings << load_unit_heading;
  }
  s.headings << QStringLiteral("Iz (A)") << QStringLiteral("Loading (%)")
             << QStringLiteral("Rating");
  const calc::rating_tables tables;
  s.rows.reserve(stages.size());
  for (const calc::stage_record& stage : stages) {
    const QStringList& row = stage.cells();
    std::vector<sheet_cell> cells;
    cells.reserve(static_cast<std::size_t>(s.headings.size()));
    for (const calc::stage_column& column : calc::stage_columns()) {
      const calc::cell c = column.shows;
      const QString text = calc::cell_text(row, c);
      if (c == calc::cell::load) {
        auto [figure, unit] = split_load(text);
        cells.push_back(figure);
        cells.push_back(unit);
      } else {
        cells.push_back(text_column(c) ? text_cell(text) : figure_cell(text));
      }
    }
    append_rating(cells, rate_stage(stage, tables, defaults));
    s.rows.push_back(std::move(cells));
  }
  return s;
}

sheet point_sheet(const std::vector<QStringList>& rows) {
  sheet s;
  s.name = QStringLiteral("Points");
  s.headings = {QStringLiteral("Point"),      QStringLiteral("VD (%)"), QStringLiteral("VD (V)"),
                QStringLiteral("Length (m)"), QStringLiteral("Row"),    QStringLiteral("Path")};
  const calc::network net = calc::evaluate_network(rows);
  for (const int p : calc::worst_first(net)) {
    const calc::network_point& point = net.points[static_cast<std::size_t>(p)];
    s.rows.push_back(
        {text_cell(net.name_of(point)), figure_cell(calc::fixed_text(point.percent, 2)),
         // volts of several voltage levels are not added: no figure
         point.one_level ? figure_cell(calc::fixed_text(point.volts, 2)) : text_cell(QString()),
         figure_cell(calc::fixed_text(point.length, 1)),
         figure_cell(QString::number(point.row + 1)), text_cell(path_text(net, p))});
  }
  return s;
}

}  // namespace

std::vector<sheet> cable_schedule(const std::vector<QStringList>& rows) {
  return cable_schedule(calc::records_of(rows), calc::installation_conditions{});
}

std::vector<sheet> cable_schedule(const std::vector<calc::stage_record>& stages,
                                  const calc::installation_conditions& defaults) {
  return {stage_sheet(stages, defaults), point_sheet(calc::cells_of(stages))};
}

result<done, QString> write_schedule(const QString& path, const std::vector<QStringList>& rows) {
  return write_schedule(path, calc::records_of(rows), calc::installation_conditions{});
}

result<done, QString> write_schedule(const QString& path,
                                     const std::vector<calc::stage_record>& stages,
                                     const calc::installation_conditions& defaults) {
  const std::vector<sheet> sheets = cable_schedule(stages, defaults);
  QByteArray bytes;
  if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
    bytes = render_csv(sheets);
  } else {
    result<QByteArray, QString> xlsx = render_xlsx(sheets);
    if (!xlsx) return failed{xlsx.error()};
    bytes = std::move(xlsx).value();
  }
  return write_atomically(path, bytes);
}

}  // namespace report
