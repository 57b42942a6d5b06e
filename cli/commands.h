#pragma once
// The subcommands of tridano-cli. Each takes its own arguments (after the
// subcommand's name) and returns the process's exit status: 0 done,
// 1 the operation failed, 2 a usage error.

#include <QStringList>
#include <QTextStream>

#include "calc/stage.h"
#include "common/result.h"
#include "project/project_file.h"

namespace cli {

struct streams {
  QTextStream& out;
  QTextStream& err;
};

int run_calc(const QStringList& args, streams io);
int run_cables(const QStringList& args, streams io);
int run_show(const QStringList& args, streams io);
int run_add(const QStringList& args, streams io);
int run_report(const QStringList& args, streams io);

// The stage options shared by `calc` and `add` (--from ... --runs), read
// from args as the panel would hold them; the six choices left out take
// those of `defaults` (its project name is not read). Options it does not know are left
// in `rest` for the caller. A failure is a usage error's one-line message.
struct stage_options {
  calc::form_values values;
  QStringList rest;
};
result<stage_options, QString> parse_stage_options(const QStringList& args,
                                                   const project::project_context& defaults);
// True when --help or -h stands among the arguments as an option of its own,
// not as the value of a stage option or of one of `value_options`.
bool asks_for_help(const QStringList& args, const QStringList& value_options = {});

// The help lines that describe the stage options.
QString stage_options_help();

// Formats one JSON string literal (used by every --json output).
QString json_string(const QString& text);

}  // namespace cli
