#include "report/report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>

#include "calc/row_values.h"
#include "calc/stage_columns.h"
#include "common/atomic_file.h"
#include "common/support_folder.h"
#include "report/flow.h"
#include "report/header_footer.h"

#ifndef TRIDANO_FOOTER_WEB_ADDRESS
#error "TRIDANO_FOOTER_WEB_ADDRESS must be set by the build"
#endif

namespace report {

namespace {

constexpr double points_per_cm = 72 / 2.54;
constexpr double a4_width = 21.0 * points_per_cm;   // 595.2756
constexpr double a4_height = 29.7 * points_per_cm;  // 841.8898

constexpr double footer_gap = 5;
constexpr double print_dpi = 300;

const paragraph_style heading_2{font_face::bold, 14, 18, 6};
const paragraph_style heading_3{font_face::bold, 12, 15, 4};
const paragraph_style body{font_face::regular, 10, 12, 0};

// A stage row's printed cells: the cells of the shown columns through
// row_value, so whole numbers print as plain integers; a short row leaves the
// cells it does not reach empty.
QStringList printed_cells(const QStringList& row) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(calc::stage_columns().size()));
  for (const calc::stage_column& column : calc::stage_columns())
    out.append(calc::row_value(calc::cell_text(row, column.shows)).text);
  return out;
}

}  // namespace

// A Unicode font (regular or bold face): Windows' Segoe UI or Arial, else the
// DejaVu Sans that an installation brings in _internal, else this machine's
// DejaVu Sans; empty when there is none.
QString unicode_font(bool bold) {
  QStringList candidates;
  const QString windows = QDir::fromNativeSeparators(qEnvironmentVariable("WINDIR"));
  if (!windows.isEmpty()) {
    candidates << windows + (bold ? QStringLiteral("/Fonts/segoeuib.ttf")
                                  : QStringLiteral("/Fonts/segoeui.ttf"))
               << windows + (bold ? QStringLiteral("/Fonts/arialbd.ttf")
                                  : QStringLiteral("/Fonts/arial.ttf"));
  }
  const QString program_dir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  if (has_support_folder(program_dir)) {
    candidates << asset_path(
        program_dir, QString(),
        bold ? QStringLiteral("DejaVuSans-Bold.ttf") : QStringLiteral("DejaVuSans.ttf"));
  }
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/local/share/fonts/"}) {
    candidates << QString::fromLatin1(dir) + (bold ? QStringLiteral("DejaVuSans-Bold.ttf")
                                                   : QStringLiteral("DejaVuSans.ttf"));
  }
  for (const QString& c : candidates) {
    if (QFile::exists(c)) return c;
  }
  return {};
}

const QString FOOTER_WEB_ADDRESS = QStringLiteral(TRIDANO_FOOTER_WEB_ADDRESS);

const QStringList& column_headings() {
  static const QStringList headings = [] {
    QStringList out;
    for (const calc::stage_column& column : calc::stage_columns()) out << column.printed_heading;
    return out;
  }();
  return headings;
}

const std::vector<double>& column_widths() {
  static const std::vector<double> widths = [] {
    std::vector<double> pt;
    for (const calc::stage_column& column : calc::stage_columns())
      pt.push_back(column.printed_width_cm * points_per_cm);
    return pt;
  }();
  return widths;
}

QString one_file_name(QString name) {
  const QString refused = QStringLiteral("/\\:*?\"<>|");
  for (QChar& c : name) {
    if (refused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f) c = u'_';
  }
  return name;
}

result<QByteArray, QString> render_report(const report_input& input) {
  unicode_font_paths fonts{input.unicode_font_path, input.unicode_bold_font_path};
  if (fonts.regular.isEmpty()) fonts.regular = unicode_font(false);
  if (fonts.bold.isEmpty() && input.unicode_font_path.isEmpty()) fonts.bold = unicode_font(true);
  pdf_document doc(fonts);
  if (!doc.ok()) return failed{doc.error()};

  table stages;
  stages.column_widths.assign(column_widths().begin(), column_widths().end());
  stages.header = column_headings();
  stages.rows.reserve(input.rows.size());
  for (const QStringList& row : input.rows) stages.rows.push_back(printed_cells(row));

  std::vector<flow_element> flow;
  flow.emplace_back(paragraph{QStringLiteral("Voltage Drop Calculation Summary"), heading_2});
  flow.emplace_back(spacer{20});
  flow.emplace_back(std::move(stages));
  flow.emplace_back(spacer{30});
  flow.emplace_back(paragraph{input.totals_text, heading_3});
  flow.emplace_back(paragraph{
      QStringLiteral(
          "Calculations are based on max operating temperature (70°C for PVC / 90°C for XLPE)."),
      body, 6.5});

  // The logo is embedded with the pixels its box needs in print, not more.
  const int logo_pixels = static_cast<int>(std::ceil(logo_box / 72 * print_dpi));
  const report_doc decoration{input.project_name, input.clock,
                              doc.load_png(input.logo_path, logo_pixels),
                              QStringLiteral("Voltage Drop Calculations"), QString()};
  // The flow ends a visible gap above the footer rule, so that a table's
  // border or a line of text never runs into it.
  const page_frame a4{a4_width, a4_height, 40, 40, 90, footer_rule_y + footer_gap};
  lay_out(doc, a4, flow, [&](canvas& c) { add_header_footer(c, decoration); });
  return doc.bytes();
}

result<done, QString> write_report(const QString& path, const report_input& input) {
  result<QByteArray, QString> pdf = render_report(input);
  if (!pdf) return failed{pdf.error()};
  // Written beside the target and renamed over it: a failure leaves any
  // earlier file as it was and no partial one behind.
  return write_atomically(path, *pdf);
}

}  // namespace report
