#include <QStringList>
#include <cmath>

#include "calc/current_rating.h"
#include "calc/drop_limit.h"
#include "calc/network.h"
#include "calc/number.h"
#include "calc/rating_tables.h"
#include "calc/rating_tracker.h"
#include "calc/stage_rating.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/followed_project.h"
#include "cli/limit_option.h"
#include "project/json_text.h"
#include "project/project_reader.h"

namespace cli {
namespace {

// --json output is read by people too: text beyond ASCII stays as it is.
constexpr auto for_people = project::json_chars::unicode;
using project::json_string;

const char* const check_usage = "usage: tridano-cli check FILE [--limit PCT] [--json]\n";
const QString json_option = QStringLiteral("json");

// Some rows cannot be followed or rated, and none is known to fail.
constexpr int incomplete_status = 3;

const std::vector<option>& check_options() {
  static const std::vector<option> options{
      {limit_option().names, QStringLiteral("PCT"),
       QStringLiteral("the project's own drop limit in %, over the file's (left out: each\n"
                      "point is held to its own limit)")},
      {{json_option},
       {},
       QStringLiteral(
           "print one JSON object: \"stages\" (\"row\", \"within\",\n"
           "\"current_a\", \"rating_a\", \"text\"), \"points\" (\"point\", \"percent\",\n"
           "\"limit\", \"within\"), \"failing_stages\" (row numbers), \"unrated_stages\",\n"
           "\"failing_points\" (names), \"not_followed\" (\"row\", \"reason\")")}};
  return options;
}

void print_help(QTextStream& out) {
  out << check_usage
      << "\nChecks a project by both rules: every stage's cable against its current rating\n"
         "under its installation conditions (its own, else the project's defaults), and every\n"
         "point's drop (the VD cells along its path) against the limit.\n\n"
      << options_help(check_options())
      << "\nExit status: 0 every stage and point within, 1 a stage or point not within or the\n"
         "file could not be read, 2 a usage error, 3 none fails but some rows cannot be\n"
         "followed or rated.\n";
}

QString json_number(double value) {
  return std::isfinite(value) ? calc::number_text(value) : QStringLiteral("null");
}

struct stage_verdict {
  int row;  // from 0
  result<calc::cable_rating, calc::no_rating> rating;
};

struct check_result {
  std::vector<stage_verdict> stages;
  std::vector<int> failing_stages, unrated_stages;  // rows from 0
  std::vector<int> failing_points;                  // indexes of net.points
  int not_followed = 0;
};

check_result check_project(const project::project_data& data, const calc::network& net) {
  const calc::rating_tables tables;
  const calc::installation_conditions defaults =
      data.context ? data.context->extras.conditions() : calc::installation_conditions{};
  check_result out;
  out.stages.reserve(data.rows.size());
  for (std::size_t i = 0; i < data.rows.size(); ++i) {
    const calc::stage_record& stage = data.rows[i];
    auto rating = calc::rate_stage(tables, stage, calc::conditions_of(stage, defaults));
    const int row = static_cast<int>(i);
    if (!rating) {
      out.unrated_stages.push_back(row);
    } else if (!rating->within) {
      out.failing_stages.push_back(row);
    }
    out.stages.push_back({row, std::move(rating)});
  }
  for (std::size_t p = 0; p < net.points.size(); ++p)
    if (net.points[p].above_limit) out.failing_points.push_back(static_cast<int>(p));
  for (const calc::network_issue& issue : net.issues)
    if (issue.problem != calc::network_problem::voltage_differs) ++out.not_followed;
  return out;
}

QString rows_json(const std::vector<int>& rows) {
  QStringList numbers;
  for (int r : rows) numbers << QString::number(r + 1);
  return u'[' + numbers.join(QStringLiteral(", ")) + u']';
}

void print_json(QTextStream& out, const calc::network& net, const check_result& c) {
  out << "{\"stages\": [";
  for (std::size_t i = 0; i < c.stages.size(); ++i) {
    const stage_verdict& s = c.stages[i];
    out << (i ? ", " : "") << "{\"row\": " << s.row + 1;
    if (s.rating) {
      out << ", \"within\": " << (s.rating->within ? "true" : "false")
          << ", \"current_a\": " << json_number(s.rating->current_per_run_a)
          << ", \"rating_a\": " << json_number(s.rating->rating_a)
          << ", \"text\": " << json_string(calc::rating_text(*s.rating), for_people);
    } else {
      out << ", \"within\": null, \"current_a\": null, \"rating_a\": null, \"text\": "
          << json_string(calc::no_rating_text(s.rating.error()), for_people);
    }
    out << "}";
  }
  out << "], \"points\": [";
  for (std::size_t p = 0; p < net.points.size(); ++p) {
    const calc::network_point& point = net.points[p];
    out << (p ? ", " : "") << "{\"point\": " << json_string(net.name_of(point), for_people)
        << ", \"percent\": "
        << (std::isfinite(point.percent) ? calc::fixed_text(point.percent, 2)
                                         : QStringLiteral("null"))
        << ", \"limit\": " << json_number(point.limit)
        << ", \"within\": " << (point.above_limit ? "false" : "true") << "}";
  }
  out << "], \"failing_stages\": " << rows_json(c.failing_stages)
      << ", \"unrated_stages\": " << rows_json(c.unrated_stages) << ", \"failing_points\": [";
  for (std::size_t i = 0; i < c.failing_points.size(); ++i) {
    const auto& point = net.points[static_cast<std::size_t>(c.failing_points[i])];
    out << (i ? ", " : "") << json_string(net.name_of(point), for_people);
  }
  out << "], \"not_followed\": [";
  bool any = false;
  for (const calc::network_issue& issue : net.issues) {
    if (issue.problem == calc::network_problem::voltage_differs) continue;
    out << (any ? ", " : "") << "{\"row\": " << issue.row + 1
        << ", \"reason\": " << json_string(issue.reason, for_people) << "}";
    any = true;
  }
  out << "]}\n";
}

void print_text(QTextStream& out, const project::project_data& data, const calc::network& net,
                const check_result& c) {
  out << "Stages against their rating:\n";
  for (const stage_verdict& s : c.stages) {
    const calc::stage_record& stage = data.rows[static_cast<std::size_t>(s.row)];
    const QString verdict =
        !s.rating          ? QStringLiteral("no rating")
        : s.rating->within ? QStringLiteral("within")
                           : QStringLiteral("NOT within: ") + calc::rating_failure_text(*s.rating);
    out << "  Row " << s.row + 1 << " (" << stage.text(calc::cell::from).trimmed() << " → "
        << stage.text(calc::cell::to).trimmed() << "): "
        << (s.rating ? calc::rating_text(*s.rating) : calc::no_rating_text(s.rating.error()))
        << " — " << verdict << "\n";
  }
  out << "Points against their limits:\n";
  for (const calc::network_point& p : net.points) {
    out << "  " << net.name_of(p) << ": " << calc::fixed_text(p.percent, 2) << " % of "
        << calc::fixed_text(p.limit, 2) << " % — " << (p.above_limit ? "NOT within" : "within")
        << "\n";
  }
  for (const calc::network_issue& issue : net.issues) {
    if (issue.problem == calc::network_problem::voltage_differs) continue;
    out << "  Row " << issue.row + 1 << " cannot be followed: " << issue.reason << "\n";
  }
  QStringList summary;
  const QString counts = calc::rating_counts_text(static_cast<int>(c.failing_stages.size()),
                                                  static_cast<int>(c.unrated_stages.size()));
  if (!counts.isEmpty()) summary << counts;
  if (!c.failing_points.empty())
    summary << QStringLiteral("%1 above the limit")
                   .arg(c.failing_points.size() == 1
                            ? QStringLiteral("1 point")
                            : QStringLiteral("%1 points").arg(c.failing_points.size()));
  if (c.not_followed > 0)
    summary << QStringLiteral("%1 not followed")
                   .arg(c.not_followed == 1 ? QStringLiteral("1 row")
                                            : QStringLiteral("%1 rows").arg(c.not_followed));
  out << (summary.isEmpty() ? QStringLiteral("Every stage and point is within.")
                            : summary.join(QStringLiteral(", ")) + u'.')
      << "\n";
}

}  // namespace

int run_check(const QStringList& args, streams io) {
  if (asks_for_help(args, check_options())) {
    print_help(io.out);
    return 0;
  }
  auto line = command_line::parse(args, check_options());
  if (!line) return usage_error("check", line.error(), io);
  const QStringList files = line->positional();
  if (files.size() != 1) {
    return usage_error(
        "check", files.isEmpty() ? QStringLiteral("missing FILE") : QStringLiteral("only one FILE"),
        io);
  }
  const auto own_limit = own_limit_value(*line);
  if (!own_limit) return usage_error("check", own_limit.error(), io);
  const auto project = follow_project(files.front(), io.in, *own_limit, project_rows::keep);
  if (!project) {
    io.err << project.error() << "\n";
    return 1;
  }
  const calc::network& net = project->net;
  const check_result c = check_project(project->data, net);
  if (line->is_set(json_option)) {
    print_json(io.out, net, c);
  } else {
    print_text(io.out, project->data, net, c);
  }
  if (!c.failing_stages.empty() || !c.failing_points.empty()) return 1;
  if (!c.unrated_stages.empty() || c.not_followed > 0) return incomplete_status;
  return 0;
}

}  // namespace cli
