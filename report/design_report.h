#pragma once
// The design report: a PDF an engineer can hand over with a design. A4
// portrait; a title block and the summary verdict on the first page, then the
// stage schedule with each stage's current rating, the points with their
// limits and verdicts, the drop profile of the worst path, the rows that
// cannot be followed and the basis of the figures; column headings on every
// page of a table and "Page x of y" on every page.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/result.h"

namespace report {

// What the first page names the design by; an empty text prints as "-".
struct title_block {
  QString project_name;  // empty: "General Project"
  QString client;
  QString project_number;
  QString revision;
  QString author;
  QString checker;
  QString date;
};

// One stage as the schedule prints it; a figure left out prints as "-".
struct design_stage {
  QString from, to, cable;
  int runs = 1;
  std::optional<double> length_m;
  std::optional<double> current_a;  // Ib, all runs together
  std::optional<double> rating_a;   // Iz of one run under the stage's conditions
  QString no_rating;                // why the stage has no rating, when it has none
  std::optional<double> loading;    // Ib per run / Iz
  bool over_rating = false;         // the rating does not carry the current
  std::optional<double> drop_percent;
  std::optional<double> cumulative_percent;  // at its To point; none when it cannot be followed
};

// One point of the network as the points table prints it.
struct design_point {
  QString name;
  QString path;  // "Transformer > MDB > Pump"
  double own_percent = 0;
  double cumulative_percent = 0;
  std::optional<double> voltage_v;  // at the point; none where its path's voltage is mixed
  double limit_percent = 0;
  bool within = true;
};

struct unfollowed_row {
  int row = 0;  // 1-based, as the table numbers it
  QString from, to, reason;
};

// One step of the worst path's profile: length from the source, drop there.
struct design_profile_step {
  double length_m = 0;
  double percent = 0;
  QString name;
};

struct design_input {
  title_block title;
  std::vector<design_stage> stages;  // in list order
  std::vector<design_point> points;  // worst first
  std::vector<unfollowed_row> unfollowed;
  std::vector<design_profile_step> profile;  // the worst path, source first; empty: none
  double profile_limit_percent = 0;
  // The basis: the drop method, the rating tables and factors, the limits,
  // the temperature note; each a paragraph as it is.
  QStringList method, ratings, limits;
  QString temperature_note;

  QString logo_path;    // a PNG; missing or unreadable: no logo
  QString footer_text;  // the user's own footer; empty: the build's own lines
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  // As report_input's: fonts for texts WinAnsi cannot show; empty: found here.
  QString unicode_font_path;
  QString unicode_bold_font_path;
};

// "All 14 points within their limits; 2 stages over their rating", or
// "3 of 14 points over their limits; no stage over its rating", and so on.
QString summary_verdict(const design_input& input);

// "Design Report {project}.pdf", cut short as the report's name is.
QString default_design_report_name(const QString& project_name);

// The finished design report's bytes, without touching the disk.
result<QByteArray, QString> render_design_report(const design_input& input);

// Lays the design report out and writes it to `path` atomically, as
// write_report does.
result<done, QString> write_design_report(const QString& path, const design_input& input);

}  // namespace report
