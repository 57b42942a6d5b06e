#include "calc/stage.h"
#include "cli/commands.h"

namespace cli {
namespace {

QString kind_name(box_kind k) {
  switch (k) {
    case box_kind::warning:
      return QStringLiteral("warning");
    case box_kind::error:
      return QStringLiteral("error");
    case box_kind::info:
      break;
  }
  return QStringLiteral("info");
}

}  // namespace

int run_calc(const QStringList& args, streams io) {
  if (asks_for_help(args)) {
    io.out << "usage: tridano-cli calc [options] [--json]\n\n"
              "Computes one stage as \"ADD / Update\" does from a panel holding these values.\n"
              "An option left out takes the panel's start-up value; --power has no default.\n\n"
           << stage_options_help()
           << "  --json                print the 15 cells as one JSON array of strings\n";
    return 0;
  }
  auto parsed = parse_stage_options(args, project::project_context{});
  if (!parsed) {
    io.err << "tridano-cli calc: " << parsed.error() << "\n";
    return 2;
  }
  bool json = false;
  for (const QString& a : parsed->rest) {
    if (a == QLatin1StringView("--json")) {
      json = true;
    } else {
      io.err << "tridano-cli calc: unknown option " << a << " (see tridano-cli calc --help)\n";
      return 2;
    }
  }

  auto row = calc::compute_stage(parsed->values);
  if (!row) {
    const message& m = row.error();
    io.err << m.title << ": " << m.text << "\n";
    if (json) {
      io.out << "{\"kind\": " << json_string(kind_name(m.kind))
             << ", \"title\": " << json_string(m.title) << ", \"message\": " << json_string(m.text)
             << "}\n";
    }
    return 1;
  }
  if (json) {
    QStringList cells;
    for (const QString& c : *row) cells << json_string(c);
    io.out << "[" << cells.join(QStringLiteral(", ")) << "]\n";
    return 0;
  }
  const QStringList& headings = calc::stage_headings();
  qsizetype width = 0;
  for (const QString& h : headings) width = std::max(width, h.size());
  for (int i = 0; i < calc::shown_cell_count; ++i) {
    io.out << headings[i].leftJustified(width + 2) << (*row)[i] << "\n";
  }
  return 0;
}

}  // namespace cli
