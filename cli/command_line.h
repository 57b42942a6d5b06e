#pragma once
// A command's arguments read against its options. A value option takes the
// next argument as it stands, also when that looks like an option ("--from
// --help" is a stage that begins at "--help"); "--name=value" carries the
// value in the same argument; a lone "-" is an argument, not an option.

#include <QStringList>
#include <memory>
#include <vector>

#include "common/result.h"

class QCommandLineParser;

namespace cli {

// One option: its names without dashes ("o", "output"), the name of its value
// (empty for a flag) and what it does (lines after the first are continued
// below it in the help).
struct option {
  QStringList names;
  QString value_name;
  QString help;
};

class command_line {
 public:
  // Reads `args` against `options` plus the help flag (--help, -h) that every
  // command has. The failure is a usage error's text: "unknown option --x",
  // "option --x needs a value" or "option --x takes no value".
  static result<command_line, QString> parse(const QStringList& args,
                                             const std::vector<option>& options);

  // True when the option (any of its names) was given.
  bool is_set(const QString& name) const;
  // The value last given to the option; empty when it was not given.
  QString value(const QString& name) const;
  // Every value given to the option, in order.
  QStringList values(const QString& name) const;
  // The arguments that are neither options nor their values, in order.
  QStringList positional() const;
  // True when --help or -h was given as an option of its own.
  bool asks_for_help() const;

 private:
  explicit command_line(std::shared_ptr<const QCommandLineParser> parser);
  std::shared_ptr<const QCommandLineParser> parser_;
};

// True when --help or -h stands among `args` as an option of its own, not as
// the value of one of `options`; also when other arguments are wrong.
bool asks_for_help(const QStringList& args, const std::vector<option>& options);

// The help lines of `options`, one option under the other: its names and its
// value ("  -o, --output OUT.pdf"), then what it does, in one column.
QString options_help(const std::vector<option>& options);

}  // namespace cli
