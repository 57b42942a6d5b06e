#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "calc/drop_limit.h"
#include "calc/network.h"
#include "calc/number.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/followed_project.h"
#include "cli/limit_option.h"
#include "project/json_text.h"

namespace cli {
namespace {

// --json output is read by people too: text beyond ASCII stays as it is.
constexpr auto for_people = project::json_chars::unicode;
using project::json_string;

// The exit statuses beyond 0 (every point within its limit, every row
// followed) and 2 (a usage error).
constexpr int status_above_limit = 1;
constexpr int status_not_followed = 3;

const char* const network_usage = "usage: tridano-cli network FILE [--limit PCT] [--json]\n";
const QString json_option = QStringLiteral("json");

const std::vector<option>& network_options() {
  static const std::vector<option> options{
      limit_option(),
      {{json_option},
       {},
       QStringLiteral("print one JSON object: \"own_limit\", \"supply\", \"sources\"\n"
                      "(\"source\", \"row\", \"looks_like\"), \"points\" (worst first: "
                      "\"point\",\n\"row\", \"feeder\", \"feeder_row\", \"source\", "
                      "\"stages\", \"load\",\n\"stage_percent\", \"percent\", \"volts\", "
                      "\"nominal\", \"voltage\",\n\"length\", \"limit\", \"above_limit\", "
                      "\"mixed_voltage\"), \"worst\",\n\"not_followed\" and \"marked\" "
                      "(\"row\", \"problem\", \"reason\"),\n\"points_above_limit\", "
                      "\"followed_in_full\" and \"status\"")}};
  return options;
}

void print_help(QTextStream& out) {
  out << network_usage
      << "\nFollows the project's stages as a network by name: a stage runs from its From to its\n"
         "To, a point is a To, and its path leads back through the stages feeding it to a From\n"
         "that is no stage's To (the source). Prints every point, worst first, with the drop of\n"
         "its own stage and along its path (the VD cells added as the totals line adds them),\n"
         "its limit and verdict, the voltage there and its path, then the rows that cannot be\n"
         "followed with their reason. A drop is held to its limit as the two-decimal figures\n"
         "both are shown as. FILE \"-\" reads the project from standard input.\n\n"
      << options_help(network_options())
      << "\nExit status: 0 every point within its limit and every row followed, 1 a point above\n"
         "its limit or the file could not be read, 2 a usage error, 3 rows that cannot be\n"
         "followed (and no point above its limit).\n";
}

QString problem_name(calc::network_problem p) {
  switch (p) {
    case calc::network_problem::empty_name:
      return QStringLiteral("empty_name");
    case calc::network_problem::not_a_number:
      return QStringLiteral("not_a_number");
    case calc::network_problem::fed_twice:
      return QStringLiteral("fed_twice");
    case calc::network_problem::loop:
      return QStringLiteral("loop");
    case calc::network_problem::feeder_unknown:
      return QStringLiteral("feeder_unknown");
    case calc::network_problem::voltage_differs:
      break;
  }
  return QStringLiteral("voltage_differs");
}

int exit_status(const calc::network& net) {
  if (net.above_limit > 0) return status_above_limit;
  if (!net.followed_in_full()) return status_not_followed;
  return 0;
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// ---------------------------------------------------------------- JSON

// A drop as the table shows it; JSON has no infinity or not-a-number.
QString json_drop(double value) {
  return std::isfinite(value) ? calc::fixed_text(value, 2) : QStringLiteral("null");
}

QString json_number(double value) {
  return std::isfinite(value) ? calc::number_text(value) : QStringLiteral("null");
}

QString json_name_or_null(const calc::network& net, int name) {
  return name < 0 ? QStringLiteral("null") : json_string((*net.names)[at(name)], for_people);
}

void print_json_sources(QTextStream& out, const calc::network& net) {
  out << ", \"sources\": [";
  for (std::size_t i = 0; i < net.sources.size(); ++i) {
    const calc::network_source& s = net.sources[i];
    out << (i ? ", " : "") << "{\"source\": " << json_name_or_null(net, s.name)
        << ", \"row\": " << s.first_row + 1
        << ", \"looks_like\": " << json_name_or_null(net, s.looks_like) << "}";
  }
  out << "]";
}

// One point; its path is recoverable from each point's feeder, so the
// output grows with the network, not with the square of its depth.
void print_json_point(QTextStream& out, const calc::network& net, int i) {
  const calc::network_point& p = net.points[at(i)];
  const int feeder = calc::feeder_point(net, i);
  out << "{\"point\": " << json_string(net.name_of(p), for_people) << ", \"row\": " << p.row + 1
      << ", \"feeder\": "
      << (feeder < 0 ? QStringLiteral("null")
                     : json_string(net.name_of(net.points[at(feeder)]), for_people))
      << ", \"feeder_row\": "
      << (p.feeder_row < 0 ? QStringLiteral("null") : QString::number(p.feeder_row + 1))
      << ", \"source\": " << json_string(net.source_of(p), for_people)
      << ", \"stages\": " << p.stages
      << ", \"load\": " << json_string(calc::load_type_text(p.load), for_people)
      << ", \"stage_percent\": " << json_drop(p.stage_percent)
      << ", \"percent\": " << json_drop(p.percent)
      << ", \"volts\": " << (p.one_level ? json_drop(p.volts) : QStringLiteral("null"))
      << ", \"nominal\": " << json_number(p.nominal) << ", \"voltage\": " << json_drop(p.voltage)
      << ", \"length\": " << json_number(p.length) << ", \"limit\": " << json_drop(p.limit)
      << ", \"above_limit\": " << (p.above_limit ? "true" : "false")
      << ", \"mixed_voltage\": " << (p.mixed_voltage ? "true" : "false") << "}";
}

void print_json_issues(QTextStream& out, const calc::network& net, bool followed) {
  out << (followed ? ", \"marked\": [" : ", \"not_followed\": [");
  bool any = false;
  for (const calc::network_issue& issue : net.issues) {
    if (calc::leaves_row_out(issue.problem) == followed) continue;
    out << (any ? ", " : "") << "{\"row\": " << issue.row + 1
        << ", \"problem\": " << json_string(problem_name(issue.problem), for_people)
        << ", \"reason\": " << json_string(issue.reason, for_people) << "}";
    any = true;
  }
  out << "]";
}

void print_json(QTextStream& out, const calc::network& net, const std::vector<int>& order) {
  out << "{\"own_limit\": "
      << (net.limits.own_limit ? json_number(*net.limits.own_limit) : QStringLiteral("null"))
      << ", \"supply\": " << json_string(calc::supply_text(net.limits.supply), for_people);
  print_json_sources(out, net);
  out << ", \"points\": [";
  for (std::size_t n = 0; n < order.size(); ++n) {
    if (n) out << ", ";
    print_json_point(out, net, order[n]);
  }
  out << "], \"worst\": "
      << (net.worst < 0 ? QStringLiteral("null")
                        : json_string(net.name_of(net.points[at(net.worst)]), for_people));
  print_json_issues(out, net, false);
  print_json_issues(out, net, true);
  out << ", \"points_above_limit\": " << net.above_limit
      << ", \"followed_in_full\": " << (net.followed_in_full() ? "true" : "false")
      << ", \"status\": " << exit_status(net) << "}\n";
}

// ---------------------------------------------------------------- text

// The columns of the points' table; each figure is right-aligned under its
// heading, the names to the left, the path last and padded to nothing.
struct text_columns {
  qsizetype point = 0;  // the widest point name, or the heading
};

const QStringList& figure_headings() {
  static const QStringList heads{QStringLiteral("Stage (%)"),   QStringLiteral("VD (%)"),
                                 QStringLiteral("Limit (%)"),   QStringLiteral("Verdict"),
                                 QStringLiteral("Voltage (V)"), QStringLiteral("VD (V)"),
                                 QStringLiteral("Length (m)")};
  return heads;
}

void print_sources(QTextStream& out, const calc::network& net) {
  if (net.sources.empty()) return;
  out << (net.sources.size() == 1 ? QStringLiteral("Source: ")
                                  : QStringLiteral("Sources (%1): ").arg(net.sources.size()));
  for (std::size_t i = 0; i < net.sources.size(); ++i) {
    const calc::network_source& s = net.sources[i];
    out << (i ? ", " : "") << (*net.names)[at(s.name)];
    if (s.looks_like >= 0) out << " (" << calc::looks_like_text(net, s) << ")";
  }
  out << "\n";
}

void print_limits(QTextStream& out, const calc::network& net) {
  if (net.limits.own_limit) {
    out << "Limit: the project's own, " << calc::fixed_text(*net.limits.own_limit, 2)
        << " % at every point\n";
    return;
  }
  const calc::drop_limit_table& t = calc::voltage_drop_limits();
  out << "Limits: " << t.standard << " " << t.edition << ", " << t.table << ", for a "
      << calc::supply_text(net.limits.supply).toLower() << "; +"
      << calc::number_text(t.allowance_per_metre) << " % per metre of route beyond "
      << QString::number(t.allowance_from_metres) << " m, at most +"
      << calc::number_text(t.allowance_cap) << " %\n";
}

// The figures of a line, written as Latin-1 into a buffer of their own and
// added to the line at once: a network of 100,000 points prints in about the
// time its rows are read.
class figure_buffer {
 public:
  // A space, then `text` right-aligned in `width`.
  void put(std::string_view text, std::size_t width) {
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    // Two blanks between columns.
    if (used_ + 2 + pad + text.size() > buf_.size()) return;
    std::fill_n(buf_.data() + used_, 2 + pad, ' ');
    used_ += 2 + pad;
    std::copy(text.begin(), text.end(), buf_.data() + used_);
    used_ += text.size();
  }
  // A drop, limit or voltage as fixed_text writes it with two decimals.
  void put_fixed(double value, std::size_t width) {
    std::array<char, 64> digits{};
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
      const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                     std::chars_format::fixed, 2)
                           .ptr;
      put({digits.data(), static_cast<std::size_t>(end - digits.data())}, width);
    } else {
      put(calc::fixed_text(value, 2).toStdString(), width);
    }
  }
  // A length as number_text writes it: "165.0".
  void put_length(double value, std::size_t width) {
    std::array<char, 64> digits{};
    if (std::isfinite(value) && std::fabs(value) >= 1e-4 && std::fabs(value) < 1e15) {
      char* end = std::to_chars(digits.data(), digits.data() + digits.size() - 2, value,
                                std::chars_format::fixed)
                      .ptr;
      if (std::find(digits.data(), end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
      }
      put({digits.data(), static_cast<std::size_t>(end - digits.data())}, width);
    } else {
      put(calc::number_text(value).toStdString(), width);
    }
  }
  QLatin1StringView text() const { return {buf_.data(), static_cast<qsizetype>(used_)}; }

 private:
  std::array<char, 256> buf_{};
  std::size_t used_ = 0;
};

void append_point_line(QString& line, const calc::network& net, int i,
                       const text_columns& columns) {
  const calc::network_point& p = net.points[at(i)];
  const QStringList& heads = figure_headings();
  const auto width = [&heads](int c) { return static_cast<std::size_t>(heads[c].size()); };
  line += QLatin1StringView("  ");
  const QString& name = net.name_of(p);
  line += name;
  if (columns.point > name.size()) line += QString(columns.point - name.size(), u' ');
  figure_buffer figures;
  figures.put_fixed(p.stage_percent, width(0));
  figures.put_fixed(p.percent, width(1));
  figures.put_fixed(p.limit, width(2));
  figures.put(p.above_limit ? "above" : "within", width(3));
  figures.put_fixed(p.voltage, width(4));
  if (p.one_level) {
    figures.put_fixed(p.volts, width(5));
  } else {
    figures.put("-", width(5));
  }
  figures.put_length(p.length, width(6));
  figures.put({}, 0);
  line += figures.text();
  calc::append_short_path(line, net, i, u" > ");
  if (p.mixed_voltage) line += QLatin1StringView("   voltages differ along the path");
  line += u'\n';
}

void print_points(QTextStream& out, const calc::network& net, const std::vector<int>& order) {
  // Names are padded to the widest of them, up to a width: a longer name
  // pushes its own line's figures aside rather than every line's.
  constexpr qsizetype widest_padded_name = 40;
  text_columns columns;
  columns.point = QStringLiteral("Point").size();
  for (const calc::network_point& p : net.points)
    columns.point = std::max(columns.point, std::min(net.name_of(p).size(), widest_padded_name));
  out << "Points, worst first:\n";
  QString heads = QStringLiteral("  ") + QStringLiteral("Point").leftJustified(columns.point);
  for (const QString& h : figure_headings()) heads += QStringLiteral("  ") + h;
  out << heads << "  Path\n";
  // Written as they are formed, a block of lines at a time: nothing of the
  // table is kept.
  constexpr qsizetype block = 1 << 16;
  QString lines;
  lines.reserve(block + 1024);
  for (int i : order) {
    append_point_line(lines, net, i, columns);
    if (lines.size() >= block) {
      out << lines;
      lines.clear();
    }
  }
  out << lines;
}

void print_issues(QTextStream& out, const calc::network& net, bool followed) {
  bool any = false;
  for (const calc::network_issue& issue : net.issues) {
    if (calc::leaves_row_out(issue.problem) == followed) continue;
    if (!any) {
      out << (followed ? "\nFollowed, but marked (the per cents of different voltages added):\n"
                       : "\nRows that cannot be followed:\n");
    }
    any = true;
    out << "  Row " << issue.row + 1 << ": " << issue.reason << "\n";
  }
}

// The last line says what the gate found: above a limit, not checked in
// full, or within every limit.
void print_verdict(QTextStream& out, const calc::network& net) {
  const QString unfollowed =
      QStringLiteral("%1 %2 cannot be followed")
          .arg(net.not_followed)
          .arg(net.not_followed == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
  if (net.above_limit > 0) {
    out << net.above_limit << (net.above_limit == 1 ? " point is" : " points are")
        << " above the limit";
    if (!net.followed_in_full())
      out << "; " << unfollowed << ", the network is not checked in full";
    out << ".\n";
  } else if (!net.followed_in_full()) {
    out << unfollowed << ": the network is not checked in full.\n";
  } else if (net.points.empty()) {
    out << "No stages.\n";
  } else {
    out << "Every point is within its limit.\n";
  }
}

void print_text(QTextStream& out, const calc::network& net, const std::vector<int>& order) {
  print_sources(out, net);
  print_limits(out, net);
  if (order.empty()) {
    out << "No point can be followed.\n";
  } else {
    print_points(out, net, order);
  }
  print_issues(out, net, false);
  print_issues(out, net, true);
  if (net.worst >= 0) {
    const calc::network_point& w = net.points[at(net.worst)];
    out << "\nWorst point: " << calc::point_summary(net, w.row).mid(QStringLiteral("At ").size())
        << "\n";
  }
  print_verdict(out, net);
}

}  // namespace

int run_network(const QStringList& args, streams io) {
  if (asks_for_help(args, network_options())) {
    print_help(io.out);
    return 0;
  }
  auto line = command_line::parse(args, network_options());
  if (!line) {
    io.err << "tridano-cli network: " << line.error() << "\n" << network_usage;
    return 2;
  }
  const QStringList files = line->positional();
  if (files.size() != 1) {
    io.err << "tridano-cli network: "
           << (files.isEmpty() ? "missing FILE\n" : "only one FILE can be followed\n")
           << network_usage;
    return 2;
  }
  const auto own_limit = own_limit_value(*line);
  if (!own_limit) {
    io.err << "tridano-cli network: " << own_limit.error() << "\n" << network_usage;
    return 2;
  }
  const auto project = follow_project(files.front(), io.in, *own_limit, project_rows::free);
  if (!project) {
    io.err << project.error() << "\n";
    return 1;
  }
  const calc::network& net = project->net;
  const std::vector<int> order = calc::worst_first(net);
  if (line->is_set(json_option)) {
    print_json(io.out, net, order);
  } else {
    print_text(io.out, net, order);
  }
  return exit_status(net);
}

}  // namespace cli
