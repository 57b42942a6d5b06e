#pragma once
// The PDF report of the stage table: A4 portrait, the table of stages with
// the totals line and the cable-temperature note, under a page header (logo,
// title, project name, date) and above a page footer on every page.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "common/result.h"

namespace report {

// The maker's web address printed at the foot of every page, a constant of
// the build.
extern const QString FOOTER_WEB_ADDRESS;

// The report's own column headings and widths in points, one per shown
// column of the stage table, as the column registry gives them.
const QStringList& column_headings();
const std::vector<double>& column_widths();

struct report_input {
  std::vector<QStringList> rows;  // the stage rows in list order, as texts
  QString project_name;           // empty: "General Project"
  QString totals_text;            // the totals line's text, printed as it is
  QString logo_path;              // a PNG; missing or unreadable: no logo
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };  // read per page
  // TrueType fonts for texts that WinAnsi cannot show; empty: one this
  // machine has (Segoe UI or Arial on Windows, DejaVu Sans elsewhere).
  QString unicode_font_path;
  QString unicode_bold_font_path;
};

// The longest file name, in UTF-8 bytes, that the file systems in use take
// (255 bytes; 255 UTF-16 units on Windows, which such a name never exceeds).
inline constexpr qsizetype file_name_limit = 255;
// What the atomic save adds to a name for its temporary file beside it,
// ".XXXXXX", where the system has no unnamed temporary files (Windows among
// them).
inline constexpr qsizetype save_suffix_length = 7;
// The longest name proposed for a report: its temporary file's name must fit too.
inline constexpr qsizetype proposed_name_limit = file_name_limit - save_suffix_length;

// prefix + name + suffix, with the name cut short at a whole character where
// the whole would pass proposed_name_limit.
QString proposed_file_name(const QString& prefix, const QString& name, const QString& suffix);

// "Voltage Drop {project}.pdf": the name the save dialog and tridano-cli
// report propose, with the project name cut short at a whole character where
// the whole name would pass proposed_name_limit.
QString default_report_name(const QString& project_name);

// The name kept to one file in the current folder: a project name read from
// a file must not steer an output into another folder, so path separators
// and control characters become underscores; so do the characters Windows
// refuses in a name, of which ':' would write into a hidden stream of
// another file there.
QString one_file_name(QString name);

// A Unicode font (regular or bold face): Windows' Segoe UI or Arial, else the
// DejaVu Sans that an installation brings in _internal, else this machine's
// DejaVu Sans; empty when there is none.
QString unicode_font(bool bold);

// Lays the report out and writes it to `path` atomically: the file appears,
// or replaces the one there, only once it is complete and on the disk. The
// failure reads "cannot write {file}: {reason}".
result<done, QString> write_report(const QString& path, const report_input& input);

// The finished report's bytes, without touching the disk.
result<QByteArray, QString> render_report(const report_input& input);

}  // namespace report
