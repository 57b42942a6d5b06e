#include <cmath>

#include "calc/cable_name.h"
#include "calc/cable_table.h"
#include "calc/current_rating.h"
#include "calc/network.h"
#include "calc/number.h"
#include "calc/rating_tables.h"
#include "calc/row_form.h"
#include "calc/size_suggestion.h"
#include "calc/stage_rating.h"
#include "cli/circuit_options.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/condition_options.h"
#include "cli/failure_output.h"
#include "cli/limit_option.h"
#include "cli/stage_options.h"
#include "cli/text_table.h"
#include "project/json_text.h"
#include "project/project_file.h"
#include "project/project_texts.h"

namespace cli {
namespace {

// --json output is read by people too: text beyond ASCII stays as it is.
constexpr auto for_people = project::json_chars::unicode;

const QString json_option = QStringLiteral("json");
const QString upstream_option = QStringLiteral("upstream");
const QString row_option = QStringLiteral("row");
const QString to_option = QStringLiteral("to");

std::vector<option> size_options() {
  std::vector<option> options = stage_options();
  options.push_back({{row_option},
                     QStringLiteral("N"),
                     QStringLiteral("with FILE: the stage of row N (from 1), and the drop "
                                    "where it starts")});
  for (const option& o : condition_options()) options.push_back(o);
  for (const option& o : circuit_options(circuit_source::stage)) options.push_back(o);
  options.push_back(limit_option());
  options.push_back({{upstream_option},
                     QStringLiteral("PCT"),
                     QStringLiteral("the drop already reached where the stage begins, in % "
                                    "(default 0;\nwith FILE: the project's)")});
  options.push_back(
      {{json_option},
       {},
       QStringLiteral(
           "print one JSON object: \"limit\", \"upstream\", "
           "\"method\", \"candidates\"\n(\"size\", \"mv_amp\", "
           "\"stage_volts\", \"stage_percent\",\n\"point_percent\", "
           "\"point_volts\", \"within_limit\", \"rating_a\" (null without a\n"
           "rating), \"loading\", \"within_rating\", \"failure\") and "
           "\"smallest\"\n(null when no size meets both rules); when the stage cannot be\n"
           "computed, the failure object (\"kind\", \"title\", "
           "\"message\")")});
  return options;
}

void print_help(const std::vector<option>& options, QTextStream& out) {
  out << "usage: tridano-cli size [options] [conditions] [--load-type TYPE] [--supply KIND]\n"
         "                        [--limit PCT] [--upstream PCT] [--json]\n"
         "       tridano-cli size FILE (--row N | --to POINT) [options] [conditions]\n"
         "                        [--load-type TYPE] [--supply KIND] [--limit PCT] [--json]\n\n"
         "Computes the stage as \"ADD / Update\" does once for every size the cable table holds\n"
         "for its core type and material (with the table's figure for its insulation and\n"
         "formation), rates each size's cable under the installation conditions, and names\n"
         "the smallest size that meets both rules: its stage drop plus the drop before the\n"
         "stage stays within the limit at its To point, and it carries its current (Iz at\n"
         "least the current per run; with --device, Ib <= In <= Iz). A size the rating tables\n"
         "do not rate is not enough. --size and --mv-amp take no part: every\n"
         "size is tried. With FILE (\"-\": standard input) the stage is the project's row N, or\n"
         "the row ending at POINT, and the drop before it is the drop the network reaches\n"
         "where it starts, its conditions the row's own (else the project's defaults); stage and\n"
         "condition options given beside it replace the row's values.\n"
         "The limit at the To point (unless --limit gives one) is IEC 60364-5-52 Annex G's for\n"
         "the stage's load type and the supply, with its allowance for the route beyond 100 m.\n"
         "Without FILE the stage counts as \"other uses\" from a public low-voltage supply unless\n"
         "--load-type and --supply say otherwise, and its route is its own length (half of it\n"
         "for 1-Phase); with FILE the load type is the row's and the supply the project's\n"
         "(--load-type and --supply replace them), and the route runs from the source.\n\n"
      << options_help(options)
      << "\nExit status: 0 a size meets both rules, 1 no size in the table does, the stage cannot "
         "be\n"
         "computed or the file cannot be read or followed there, 2 a usage error.\n";
}

QString json_number(double value) {
  return std::isfinite(value) ? calc::number_text(value) : QStringLiteral("null");
}

QString json_drop(double value) {
  return std::isfinite(value) ? calc::fixed_text(value, 2) : QStringLiteral("null");
}

QString json_optional_drop(const std::optional<double>& value) {
  return value ? json_drop(*value) : QStringLiteral("null");
}

// Where the chosen size's figures come from: its table and every factor.
QStringList rating_sources(const calc::cable_rating& r) {
  QStringList out{
      QStringLiteral("Tabulated %1: %2").arg(calc::amps_text(r.table_a), r.table_source)};
  for (const calc::rating_factor& f : r.factors)
    out << QStringLiteral("Factor for %1 %2: %3")
               .arg(f.name, calc::fixed_text(f.value, 2), f.source);
  return out;
}

// The rating figures of a candidate: Iz and its loading, null without a rating.
QString rating_json(const calc::size_candidate& c) {
  const calc::cable_rating* r = c.rating && *c.rating ? &c.rating->value() : nullptr;
  return QStringLiteral(", \"rating_a\": %1, \"loading\": %2, \"within_rating\": %3")
      .arg(r ? json_number(r->rating_a) : QStringLiteral("null"),
           r ? json_number(r->loading) : QStringLiteral("null"),
           c.carries_current ? QStringLiteral("true") : QStringLiteral("false"));
}

void print_json(QTextStream& out, const calc::size_suggestion& s, double limit, double upstream,
                const calc::installation_conditions& conditions) {
  out << "{\"limit\": " << json_drop(limit) << ", \"upstream\": " << json_number(upstream)
      << ", \"method\": " << project::json_string(calc::method_key(conditions.method), for_people)
      << ", \"candidates\": [";
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    const calc::size_candidate& c = s.candidates[i];
    out << (i ? ", " : "") << "{\"size\": " << project::json_string(c.size, for_people)
        << ", \"mv_amp\": " << c.mv_amp << ", \"stage_volts\": " << json_drop(c.stage_volts)
        << ", \"stage_percent\": " << json_drop(c.stage_percent)
        << ", \"point_percent\": " << json_optional_drop(c.point_percent)
        << ", \"point_volts\": " << json_optional_drop(c.point_volts)
        << ", \"within_limit\": " << (c.within_limit ? "true" : "false") << rating_json(c)
        << ", \"failure\": "
        << (c.failure.isEmpty() ? QByteArray("null") : project::json_string(c.failure, for_people))
        << "}";
  }
  out << "], \"smallest\": ";
  if (s.smallest < 0) {
    out << "null";
  } else {
    out << project::json_string(s.candidates[static_cast<std::size_t>(s.smallest)].size,
                                for_people);
  }
  out << "}\n";
}

// "206", "87": the candidate's Iz in A and loading in %, "-" without a rating.
QStringList rating_cells(const calc::size_candidate& c) {
  if (!c.rating || !*c.rating) return {QStringLiteral("-"), QStringLiteral("-")};
  const calc::cable_rating& r = c.rating->value();
  return {calc::amps_text(r.rating_a).chopped(2), QString::number(std::lround(r.loading * 100))};
}

void print_text(QTextStream& out, const calc::form_values& stage, const calc::size_suggestion& s,
                double limit, double upstream, const calc::installation_conditions& conditions) {
  const QString limit_text = calc::fixed_text(limit, 2);
  out << calc::cable_name(stage, calc::cable_name_form::kind) << ", limit " << limit_text
      << " %, drop before the stage " << calc::fixed_text(upstream, 2) << " %, method "
      << calc::method_description(conditions.method) << "\n";
  const QString end = stage.to.trimmed().isEmpty() ? QStringLiteral("the end") : stage.to.trimmed();
  const QStringList heads{QStringLiteral("Size (mm²)"),
                          QStringLiteral("mV/A/m"),
                          QStringLiteral("VD (V)"),
                          QStringLiteral("VD (%)"),
                          QStringLiteral("At %1 (%)").arg(end),
                          QStringLiteral("Iz (A)"),
                          QStringLiteral("Loading (%)")};
  std::vector<QStringList> lines{heads};
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    const calc::size_candidate& c = s.candidates[i];
    QStringList l{c.size, c.mv_amp, calc::fixed_text(c.stage_volts, 2),
                  calc::fixed_text(c.stage_percent, 2),
                  calc::fixed_text(c.point_percent.value_or(NAN), 2)};
    l << rating_cells(c);
    if (static_cast<int>(i) == s.smallest) {
      l << QStringLiteral("smallest that meets both rules");
    } else if (!c.failure.isEmpty()) {
      l << c.failure;
    }
    lines.push_back(l);
  }
  // The figures line up at the right; a note after them follows as it is.
  const std::vector<text_column> columns(static_cast<std::size_t>(heads.size()),
                                         text_column{text_align::right});
  for (const QString& text :
       text_table(lines, columns, {QStringLiteral("  "), QStringLiteral("  "), false}))
    out << text << "\n";
  if (s.smallest >= 0) {
    const calc::size_candidate& c = s.candidates[static_cast<std::size_t>(s.smallest)];
    out << "\nSmallest size within " << limit_text << " % that carries its current: " << c.size
        << " mm², " << calc::fixed_text(*c.point_percent, 2) << " % at " << end << "; "
        << calc::rating_text(c.rating->value()) << "\n";
    for (const QString& source : rating_sources(c.rating->value())) out << "  " << source << "\n";
  } else {
    out << "\nNo size in the cable table keeps " << end << " within " << limit_text
        << " % and carries its current under method " << calc::method_key(conditions.method)
        << ".\n";
  }
}

// The stage to size and the drop before it, from the command line alone or
// from a row of a project.
struct sized_stage {
  calc::form_values stage;
  calc::upstream_drop upstream;
  // What the stage feeds and the project's limits: from the file, if any.
  calc::load_type load = calc::load_type::other_uses;
  calc::limit_settings limits;
  // How its cable is installed: the options given over the row's own or the
  // project's default conditions, else over the tables' reference conditions.
  calc::installation_conditions conditions;
};

// What went wrong in finding the stage: a usage error (status 2) or a file
// that cannot be read or followed there (status 1).
struct stage_failure {
  int status;
  QString text;
};

result<sized_stage, stage_failure> stage_on_line(const command_line& line) {
  if (line.is_set(row_option))
    return failed{stage_failure{2, QStringLiteral("option --row needs FILE")}};
  auto values = stage_values(line, project::project_context{});
  if (!values) return failed{stage_failure{2, values.error()}};
  const auto upstream = percent_value(line, upstream_option, 0);
  if (!upstream) return failed{stage_failure{2, upstream.error()}};
  const auto conditions = condition_values(line, calc::installation_conditions{});
  if (!conditions) return failed{stage_failure{2, conditions.error()}};
  const auto circuit = circuit_values(line);
  if (!circuit) return failed{stage_failure{2, circuit.error()}};
  calc::limit_settings limits;
  limits.supply = circuit->supply.value_or(calc::supply::public_low_voltage);
  return sized_stage{*values, calc::upstream_of(*upstream),
                     circuit->load.value_or(calc::load_type::other_uses), limits, *conditions};
}

// The row that --row or --to names (one of them is given).
result<int, stage_failure> chosen_row(const command_line& line,
                                      const std::vector<calc::stage_record>& rows) {
  if (line.is_set(row_option)) {
    QString digits;
    const QString text = line.value(row_option);
    bool fits = false;
    const int n = calc::parse_whole_number(text, &digits) ? digits.toInt(&fits) : 0;
    if (!fits || n < 1 || n > static_cast<int>(rows.size())) {
      return failed{stage_failure{
          2, QStringLiteral("option --row: \"%1\" is no row of the project (it has %2)")
                 .arg(text)
                 .arg(rows.size())}};
    }
    return n - 1;
  }
  const QString point = line.value(to_option).trimmed();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].text(calc::cell::to).trimmed() == point) return static_cast<int>(r);
  }
  return failed{stage_failure{1, QStringLiteral("no row of the project ends at %1").arg(point)}};
}

result<sized_stage, stage_failure> stage_in_file(const command_line& line, const QString& file,
                                                 QIODevice& in) {
  if (line.is_set(upstream_option)) {
    return failed{stage_failure{
        2, QStringLiteral("option --upstream: with FILE the drop before the stage is the "
                          "project's")}};
  }
  if (line.is_set(row_option) == line.is_set(to_option)) {
    return failed{stage_failure{2, QStringLiteral("with FILE, give either --row N or --to POINT")}};
  }
  const auto loaded =
      file == u'-' ? project::read_project(in.readAll()) : project::load_project_file(file);
  if (!loaded) return failed{stage_failure{1, project::load_failure_text(loaded.error())}};
  const auto row = chosen_row(line, loaded->rows);
  if (!row) return failed{row.error()};
  const calc::stage_record& record = loaded->rows[static_cast<std::size_t>(*row)];

  sized_stage out;
  // A row of an older file has no core type and formation: the file's choices.
  const project::project_context context = loaded->context.value_or(project::project_context{});
  out.stage = calc::form_of_row(record.cells(), context.core_type, context.formation);
  out.load = record.extras().load.value_or(calc::load_type::other_uses);
  out.limits = context.extras.limits();
  const QString to = out.stage.to;
  if (auto given = apply_stage_options(line, out.stage); !given)
    return failed{stage_failure{2, given.error()}};
  out.stage.to = to;  // --to chose the row
  const auto conditions =
      condition_values(line, calc::conditions_of(record, context.extras.conditions()));
  if (!conditions) return failed{stage_failure{2, conditions.error()}};
  out.conditions = *conditions;
  // What the options give over the row's load type and the project's supply;
  // the network up to the row keeps the project's.
  const auto circuit = circuit_values(line);
  if (!circuit) return failed{stage_failure{2, circuit.error()}};
  if (circuit->load) out.load = *circuit->load;

  const calc::network net = calc::evaluate_network(loaded->rows, out.limits);
  const auto upstream = calc::upstream_at(net, loaded->rows, *row);
  if (!upstream) {
    const int issue = net.issue_of_row[static_cast<std::size_t>(*row)];
    return failed{
        stage_failure{1, QStringLiteral("the drop where row %1 starts cannot be followed: %2")
                             .arg(*row + 1)
                             .arg(issue < 0 ? QStringLiteral("the row is not part of the network")
                                            : net.issues[static_cast<std::size_t>(issue)].reason)}};
  }
  out.upstream = *upstream;
  if (circuit->supply) out.limits.supply = *circuit->supply;
  return out;
}

}  // namespace

int run_size(const QStringList& args, streams io) {
  const std::vector<option> options = size_options();
  if (asks_for_help(args, options)) {
    print_help(options, io.out);
    return 0;
  }
  auto line = command_line::parse(args, options);
  if (!line) return usage_error("size", line.error(), io);
  const QStringList files = line->positional();
  if (files.size() > 1) {
    return usage_error("size", QStringLiteral("unknown argument ") + files[1], io);
  }
  const auto own_limit = own_limit_value(*line);
  if (!own_limit) return usage_error("size", own_limit.error(), io);
  const auto found =
      files.isEmpty() ? stage_on_line(*line) : stage_in_file(*line, files.front(), io.in);
  if (!found) {
    if (found.error().status == 2) return usage_error("size", found.error().text, io);
    io.err << "tridano-cli size: " << found.error().text << "\n";
    return 1;
  }
  const calc::form_values& stage = found->stage;
  const calc::upstream_drop& upstream = found->upstream;

  // --limit is the project's own limit, over the file's.
  calc::limit_settings limits = found->limits;
  if (*own_limit) limits.own_limit = *own_limit;
  const double limit = calc::stage_point_limit(stage, upstream, found->load, limits);
  const calc::cable_table cables;
  const bool json = line->is_set(json_option);
  const calc::rating_tables tables;
  const auto suggestion = calc::suggest_size(stage, cables, upstream, limit,
                                             calc::rating_rule{&tables, found->conditions});
  if (!suggestion) {
    print_failure(suggestion.error(), json, io);
    return 1;
  }
  if (json) {
    print_json(io.out, *suggestion, limit, upstream.percent.total(), found->conditions);
  } else {
    print_text(io.out, stage, *suggestion, limit, upstream.percent.total(), found->conditions);
  }
  return suggestion->smallest >= 0 ? 0 : 1;
}

}  // namespace cli
