#include "report/design_report.h"

#include <algorithm>
#include <cmath>

#include "calc/axis_ticks.h"
#include "calc/number.h"
#include "common/atomic_file.h"
#include "report/flow.h"
#include "report/header_footer.h"
#include "report/report.h"

namespace report {

namespace {

constexpr double points_per_cm = 72 / 2.54;
constexpr double a4_width = 21.0 * points_per_cm;
constexpr double a4_height = 29.7 * points_per_cm;
constexpr double footer_gap = 5;
constexpr double print_dpi = 300;

const paragraph_style heading_3{font_face::bold, 12, 15, 4};
const paragraph_style verdict_style{font_face::bold, 11, 14, 4};
const paragraph_style body{font_face::regular, 9, 11.5, 3};

const QString none_text = QStringLiteral("-");

QString or_none(const QString& text) { return text.trimmed().isEmpty() ? none_text : text; }

QString figure(double value, int decimals) {
  return std::isfinite(value) ? calc::fixed_text(value, decimals) : none_text;
}

QString figure(const std::optional<double>& value, int decimals) {
  return value ? figure(*value, decimals) : none_text;
}

QString count_of(qsizetype n, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(n).arg(QLatin1StringView(n == 1 ? one : many));
}

// A cell's text as the stage schedule's check column gives it.
QString stage_check(const design_stage& s) {
  if (!s.rating_a) return QStringLiteral("no rating");
  return s.over_rating ? QStringLiteral("OVER RATING") : QStringLiteral("ok");
}

table stage_table(const design_input& in) {
  table t;
  t.column_widths = {22, 52, 52, 70, 24, 36, 38, 38, 40, 34, 40, 69};
  t.header = {
      QStringLiteral("No."),    QStringLiteral("From"),        QStringLiteral("To"),
      QStringLiteral("Cable"),  QStringLiteral("Runs"),        QStringLiteral("Length (m)"),
      QStringLiteral("Ib (A)"), QStringLiteral("Iz (A)"),      QStringLiteral("Loading (%)"),
      QStringLiteral("VD (%)"), QStringLiteral("Cum. VD (%)"), QStringLiteral("Rating")};
  t.repeat_header = true;
  t.rows.reserve(in.stages.size());
  t.marked.reserve(in.stages.size());
  int number = 0;
  for (const design_stage& s : in.stages) {
    // The loading as a per cent figure; written out, since GCC's optimiser
    // cannot tell that a conditionally made optional is always set when read.
    const QString loading = s.loading ? figure(*s.loading * 100, 0) : none_text;
    t.rows.push_back({QString::number(++number), s.from, s.to, s.cable.trimmed(),
                      QString::number(s.runs), figure(s.length_m, 1), figure(s.current_a, 2),
                      figure(s.rating_a, 1), loading, figure(s.drop_percent, 2),
                      figure(s.cumulative_percent, 2), stage_check(s)});
    t.marked.push_back(s.over_rating);
  }
  return t;
}

table point_table(const design_input& in) {
  table t;
  t.column_widths = {70, 225, 42, 42, 48, 40, 48};
  t.header = {QStringLiteral("Point"),       QStringLiteral("Path"),
              QStringLiteral("Own VD (%)"),  QStringLiteral("Cum. VD (%)"),
              QStringLiteral("Voltage (V)"), QStringLiteral("Limit (%)"),
              QStringLiteral("Verdict")};
  t.repeat_header = true;
  t.rows.reserve(in.points.size());
  for (const design_point& p : in.points) {
    t.rows.push_back({p.name, p.path, calc::fixed_text(p.own_percent, 2),
                      calc::fixed_text(p.cumulative_percent, 2), figure(p.voltage_v, 1),
                      calc::fixed_text(p.limit_percent, 2),
                      p.within ? QStringLiteral("Within") : QStringLiteral("OVER LIMIT")});
    t.marked.push_back(!p.within);
  }
  return t;
}

table unfollowed_table(const design_input& in) {
  table t;
  t.column_widths = {30, 80, 80, 325};
  t.header = {QStringLiteral("Row"), QStringLiteral("From"), QStringLiteral("To"),
              QStringLiteral("Reason")};
  t.repeat_header = true;
  for (const unfollowed_row& r : in.unfollowed)
    t.rows.push_back({QString::number(r.row), r.from, r.to, r.reason});
  return t;
}

// A text drawn at most `room` wide: smaller down to `smallest`, then cut.
void fitted_text(canvas& c, double x, double y, const QString& text, font_face face, double size,
                 double smallest, double room, align how = align::left) {
  const encoded_text enc = c.document().encode(text, face);
  if (!enc.font) return;
  const double s = pdf_document::size_to_fit(enc, size, smallest, room);
  c.draw_string(x, y, pdf_document::leading_part(enc, s, room), s, how);
}

constexpr double profile_height = 240;
constexpr std::size_t labelled_points = 12;  // a longer path names only its end
const rgb accent{0x1f / 255.0, 0x6a / 255.0, 0xa5 / 255.0};
const rgb over_red{231 / 255.0, 76 / 255.0, 60 / 255.0};
const rgb grid_grey{0.88, 0.88, 0.88};

bool drawn(const design_profile_step& s) {
  return std::isfinite(s.length_m) && std::isfinite(s.percent);
}

// Where the profile lies on the page and how its figures map onto it.
struct profile_plot {
  double left, right, top, bottom;  // the plot's edges on the page
  double max_length, max_percent;   // the figures at its right and top edges

  double x(double length) const { return left + length / max_length * (right - left); }
  double y(double percent) const { return bottom + percent / max_percent * (top - bottom); }
};

profile_plot plot_of(const design_input& in, double left, double top, double width) {
  const double limit = in.profile_limit_percent;
  double max_length = 0, max_percent = std::isfinite(limit) ? limit : 0;
  for (const design_profile_step& s : in.profile) {
    if (std::isfinite(s.length_m)) max_length = std::max(max_length, s.length_m);
    if (std::isfinite(s.percent)) max_percent = std::max(max_percent, s.percent);
  }
  if (!(max_length > 0)) max_length = 1;
  if (!(max_percent > 0)) max_percent = 1;
  return {left + 40,  left + width - 10, top - 22, top - profile_height + 34,
          max_length, max_percent * 1.1};
}

// The grid, the ticks with their figures, the axes and their titles.
void draw_profile_frame(canvas& c, const profile_plot& p, double left, double top,
                        const QString& path_name) {
  const double x_step = calc::tick_step(p.max_length, 6),
               y_step = calc::tick_step(p.max_percent, 6);
  c.set_line_width(0.5);
  c.set_stroke(grid_grey);
  for (double x = 0; x <= p.max_length + x_step * 1e-9; x += x_step)
    c.line(p.x(x), p.bottom, p.x(x), p.top);
  for (double y = 0; y <= p.max_percent + y_step * 1e-9; y += y_step)
    c.line(p.left, p.y(y), p.right, p.y(y));
  c.set_fill({0, 0, 0});
  for (double x = 0; x <= p.max_length + x_step * 1e-9; x += x_step)
    c.draw_string(p.x(x), p.bottom - 10, calc::tick_text(x, x_step), font_face::regular, 7,
                  align::centre);
  for (double y = 0; y <= p.max_percent + y_step * 1e-9; y += y_step)
    c.draw_string(p.left - 4, p.y(y) - 2.5, calc::tick_text(y, y_step), font_face::regular, 7,
                  align::right);
  c.set_stroke({0, 0, 0});
  c.set_line_width(0.8);
  c.line(p.left, p.bottom, p.right, p.bottom);
  c.line(p.left, p.bottom, p.left, p.top);
  c.draw_string((p.left + p.right) / 2, p.bottom - 24,
                QStringLiteral("Cable length from the source (m)"), font_face::regular, 8,
                align::centre);
  c.draw_string(left, top - 10, QStringLiteral("Drop (%)"), font_face::regular, 8);
  fitted_text(c, p.right, top - 10, path_name, font_face::regular, 8, 6, (p.right - p.left) * 0.8,
              align::right);
}

// The limit as a dashed red line with its figure.
void draw_profile_limit(canvas& c, const profile_plot& p, double limit) {
  if (!std::isfinite(limit)) return;
  HPDF_Page page = c.page();
  const HPDF_UINT16 dash[] = {4, 3};
  c.set_stroke(over_red);
  c.set_line_width(1.2);
  HPDF_Page_SetDash(page, dash, 2, 0);
  c.line(p.left, p.y(limit), p.right, p.y(limit));
  HPDF_Page_SetDash(page, nullptr, 0, 0);
  c.set_fill(over_red);
  c.draw_string(p.right - 4, p.y(limit) + 3,
                QStringLiteral("Limit %1 %").arg(calc::fixed_text(limit, 2)), font_face::regular, 7,
                align::right);
}

// The points' names with their drops, red where over the limit; with many
// points only the last is named.
void draw_profile_names(canvas& c, const profile_plot& p,
                        const std::vector<design_profile_step>& steps, double limit) {
  for (std::size_t i = 1; i < steps.size(); ++i) {
    const design_profile_step& s = steps[i];
    if (!drawn(s)) continue;
    if (steps.size() > labelled_points && i + 1 != steps.size()) continue;
    c.set_fill(s.percent > limit ? over_red : rgb{0, 0, 0});
    const QString label = QStringLiteral("%1 %2 %").arg(s.name, calc::fixed_text(s.percent, 2));
    fitted_text(c, p.x(s.length_m) - 5, p.y(s.percent) + 5, label, font_face::regular, 7, 5,
                (p.right - p.left) / 3, align::right);
  }
}

// The path in blue, broken where a figure is not finite, and its points,
// red where over the limit.
void draw_profile_path(canvas& c, const profile_plot& p,
                       const std::vector<design_profile_step>& steps, double limit) {
  HPDF_Page page = c.page();
  c.set_stroke(accent);
  c.set_line_width(2);
  HPDF_Page_SetLineCap(page, HPDF_ROUND_END);
  HPDF_Page_SetLineJoin(page, HPDF_ROUND_JOIN);
  bool started = false;
  for (const design_profile_step& s : steps) {
    if (!drawn(s)) {
      if (started) HPDF_Page_Stroke(page);
      started = false;
      continue;
    }
    const auto x = static_cast<HPDF_REAL>(p.x(s.length_m));
    const auto y = static_cast<HPDF_REAL>(p.y(s.percent));
    started ? HPDF_Page_LineTo(page, x, y) : HPDF_Page_MoveTo(page, x, y);
    started = true;
  }
  if (started) HPDF_Page_Stroke(page);
  for (const design_profile_step& s : steps) {
    if (!drawn(s)) continue;
    c.set_fill(s.percent > limit ? over_red : accent);
    HPDF_Page_Circle(page, static_cast<HPDF_REAL>(p.x(s.length_m)),
                     static_cast<HPDF_REAL>(p.y(s.percent)), 2.5);
    HPDF_Page_Fill(page);
  }
}

// The drop profile of the worst path as lines on the page: grid and ticks,
// the limit as a dashed red line, the path in blue with its points, red
// where a point is over the limit.
void draw_profile(canvas& c, const design_input& in, double left, double top, double width) {
  const profile_plot plot = plot_of(in, left, top, width);
  QStringList names;
  for (const design_profile_step& s : in.profile) names << s.name;
  draw_profile_frame(c, plot, left, top, names.join(QStringLiteral(" > ")));
  draw_profile_limit(c, plot, in.profile_limit_percent);
  c.set_fill({0, 0, 0});
  draw_profile_names(c, plot, in.profile, in.profile_limit_percent);
  draw_profile_path(c, plot, in.profile, in.profile_limit_percent);
}

void add_paragraphs(std::vector<flow_element>& flow, const QStringList& texts) {
  for (const QString& t : texts) flow.emplace_back(paragraph{t, body});
}

}  // namespace

QString summary_verdict(const design_input& input) {
  const auto points = static_cast<qsizetype>(input.points.size());
  const auto over_points = std::count_if(input.points.begin(), input.points.end(),
                                         [](const design_point& p) { return !p.within; });
  QStringList parts;
  if (points == 0) {
    parts << QStringLiteral("No point to check");
  } else if (over_points == 0) {
    parts << (points == 1 ? QStringLiteral("The one point within its limit")
                          : QStringLiteral("All %1 points within their limits").arg(points));
  } else {
    parts
        << (points == 1
                ? QStringLiteral("The one point over its limit")
                : QStringLiteral("%1 of %2 points over their limits").arg(over_points).arg(points));
  }
  const auto over_stages = std::count_if(input.stages.begin(), input.stages.end(),
                                         [](const design_stage& s) { return s.over_rating; });
  parts << (over_stages == 0   ? QStringLiteral("no stage over its rating")
            : over_stages == 1 ? QStringLiteral("1 stage over its rating")
                               : QStringLiteral("%1 stages over their rating").arg(over_stages));
  const auto unrated = std::count_if(input.stages.begin(), input.stages.end(),
                                     [](const design_stage& s) { return !s.rating_a; });
  if (unrated > 0) parts << count_of(unrated, "stage without a rating", "stages without a rating");
  if (!input.unfollowed.empty()) {
    parts << count_of(static_cast<qsizetype>(input.unfollowed.size()), "row cannot be followed",
                      "rows cannot be followed");
  }
  return parts.join(QStringLiteral("; "));
}

result<QByteArray, QString> render_design_report(const design_input& in) {
  unicode_font_paths fonts{in.unicode_font_path, in.unicode_bold_font_path};
  if (fonts.regular.isEmpty()) fonts.regular = unicode_font(false);
  if (fonts.bold.isEmpty() && in.unicode_font_path.isEmpty()) fonts.bold = unicode_font(true);
  pdf_document doc(fonts);
  if (!doc.ok()) return failed{doc.error()};

  const title_block& tb = in.title;
  const QString project =
      tb.project_name.isEmpty() ? QStringLiteral("General Project") : tb.project_name;
  std::vector<flow_element> flow;
  table block;
  block.column_widths = {110, 405};
  block.header = {QStringLiteral("Title block"), QString()};
  block.style.font_size = 9;
  block.rows = {{QStringLiteral("Project"), project},
                {QStringLiteral("Client"), or_none(tb.client)},
                {QStringLiteral("Project number"), or_none(tb.project_number)},
                {QStringLiteral("Revision"), or_none(tb.revision)},
                {QStringLiteral("Author"), or_none(tb.author)},
                {QStringLiteral("Checker"), or_none(tb.checker)},
                {QStringLiteral("Date"), or_none(tb.date)}};
  flow.emplace_back(std::move(block));
  flow.emplace_back(spacer{12});
  flow.emplace_back(paragraph{summary_verdict(in), verdict_style});
  flow.emplace_back(spacer{10});

  flow.emplace_back(paragraph{QStringLiteral("Stage schedule"), heading_3});
  flow.emplace_back(stage_table(in));
  flow.emplace_back(paragraph{
      QStringLiteral("Ib: the stage's current, all runs together; Iz: the current rating of "
                     "one run under the stage's installation conditions; loading: Ib per run / "
                     "Iz. Stages over their rating are printed in red."),
      body, 7});
  flow.emplace_back(spacer{12});

  flow.emplace_back(paragraph{QStringLiteral("Points, worst first"), heading_3});
  if (in.points.empty()) {
    flow.emplace_back(paragraph{QStringLiteral("No point can be followed."), body});
  } else {
    flow.emplace_back(point_table(in));
  }
  flow.emplace_back(spacer{12});

  flow.emplace_back(paragraph{QStringLiteral("Drop profile of the worst path"), heading_3});
  if (in.profile.size() > 1) {
    flow.emplace_back(drawing{profile_height, [&in](canvas& c, double l, double t, double w) {
                                draw_profile(c, in, l, t, w);
                              }});
  } else {
    flow.emplace_back(paragraph{QStringLiteral("No path to draw."), body});
  }
  flow.emplace_back(spacer{12});

  flow.emplace_back(paragraph{QStringLiteral("Rows that cannot be followed"), heading_3});
  if (in.unfollowed.empty()) {
    flow.emplace_back(paragraph{QStringLiteral("None: every row is followed."), body});
  } else {
    flow.emplace_back(unfollowed_table(in));
  }
  flow.emplace_back(spacer{12});

  flow.emplace_back(paragraph{QStringLiteral("Basis"), heading_3});
  flow.emplace_back(paragraph{QStringLiteral("Method"), verdict_style});
  add_paragraphs(flow, in.method);
  flow.emplace_back(paragraph{QStringLiteral("Current ratings"), verdict_style});
  add_paragraphs(flow, in.ratings);
  flow.emplace_back(paragraph{QStringLiteral("Limits"), verdict_style});
  add_paragraphs(flow, in.limits);
  flow.emplace_back(paragraph{QStringLiteral("Temperature"), verdict_style});
  flow.emplace_back(paragraph{in.temperature_note, body});

  const int logo_pixels = static_cast<int>(std::ceil(logo_box / 72 * print_dpi));
  const report_doc decoration{in.title.project_name, in.clock,
                              doc.load_png(in.logo_path, logo_pixels),
                              QStringLiteral("Voltage Drop Design Report"), in.footer_text};
  const page_frame a4{a4_width, a4_height, 40, 40, 90, footer_rule_y + footer_gap};
  const std::vector<HPDF_Page> pages =
      lay_out(doc, a4, flow, [&](canvas& c) { add_header_footer(c, decoration); });
  const int count = static_cast<int>(pages.size());
  for (int i = 0; i < count; ++i) {
    canvas c(doc, pages[static_cast<std::size_t>(i)]);
    add_page_number(c, i + 1, count);
  }
  return doc.bytes();
}

result<done, QString> write_design_report(const QString& path, const design_input& input) {
  result<QByteArray, QString> pdf = render_design_report(input);
  if (!pdf) return failed{pdf.error()};
  return write_atomically(path, *pdf);
}

}  // namespace report
