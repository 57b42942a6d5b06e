#include "cli/command_line.h"

#include <QCommandLineParser>

namespace cli {
namespace {

const QString help_name = QStringLiteral("help");

const option* find_option(const std::vector<option>& options, const QString& name) {
  for (const option& o : options)
    if (o.names.contains(name)) return &o;
  return nullptr;
}

// `options` and the help flag, unless they list it themselves to describe it.
std::vector<option> with_help(const std::vector<option>& options) {
  std::vector<option> all = options;
  if (!find_option(options, help_name)) {
    all.push_back({{QStringLiteral("h"), help_name}, {}, QStringLiteral("print this help")});
  }
  return all;
}

// The parser reads "-name" as it reads "--name", so that "-o" and "-h" are
// names of their own and "-colour" is one unknown option, not six.
std::shared_ptr<QCommandLineParser> parser_for(const std::vector<option>& options) {
  auto parser = std::make_shared<QCommandLineParser>();
  parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const option& o : options) {
    parser->addOption(o.value_name.isEmpty() ? QCommandLineOption(o.names, o.help)
                                             : QCommandLineOption(o.names, o.help, o.value_name));
  }
  return parser;
}

bool parse_into(QCommandLineParser& parser, const QStringList& args) {
  // The parser skips the first argument as the program's name.
  return parser.parse(QStringList{QStringLiteral("tridano-cli")} + args);
}

bool looks_like_option(const QString& arg) { return arg.startsWith(u'-') && arg != u'-'; }

// "--output=x" -> "output", "-o" -> "o".
QString name_in(const QString& spelled) {
  return spelled.mid(spelled.startsWith(QStringLiteral("--")) ? 2 : 1);
}

// A one-letter name follows one dash ("-o"), a longer name two ("--output"):
// "--o" and "-output" name no option, though the parser would take them.
bool spelled_as_named(const QString& spelled) {
  return spelled.startsWith(QStringLiteral("--")) == (name_in(spelled).size() > 1);
}

// The first fault in `args`, found the way the parser reads them, as a usage
// error's text; empty when there is none that this walk recognises. It runs
// before the parser, which takes "-output" and "--o" without a complaint.
QString first_fault(const QStringList& args, const std::vector<option>& options) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1StringView("--")) break;  // the rest are arguments
    if (!looks_like_option(arg)) continue;
    const QString spelled = arg.section(u'=', 0, 0);
    const option* o = spelled_as_named(spelled) ? find_option(options, name_in(spelled)) : nullptr;
    if (!o) return QStringLiteral("unknown option %1").arg(spelled);
    const bool inline_value = arg.size() > spelled.size();
    if (o->value_name.isEmpty() && inline_value) {
      return QStringLiteral("option %1 takes no value").arg(spelled);
    }
    if (!o->value_name.isEmpty() && !inline_value && ++i == args.size()) {
      return QStringLiteral("option %1 needs a value").arg(spelled);
    }
  }
  return {};
}

}  // namespace

command_line::command_line(std::shared_ptr<const QCommandLineParser> parser)
    : parser_(std::move(parser)) {}

result<command_line, QString> command_line::parse(const QStringList& args,
                                                  const std::vector<option>& options) {
  const std::vector<option> all = with_help(options);
  if (const QString fault = first_fault(args, all); !fault.isEmpty()) return failed{fault};
  auto parser = parser_for(all);
  if (!parse_into(*parser, args)) return failed{parser->errorText()};
  return command_line(std::move(parser));
}

bool command_line::is_set(const QString& name) const { return parser_->isSet(name); }

QString command_line::value(const QString& name) const {
  const QStringList given = parser_->values(name);
  return given.isEmpty() ? QString() : given.back();
}

QStringList command_line::values(const QString& name) const { return parser_->values(name); }

QStringList command_line::positional() const { return parser_->positionalArguments(); }

bool command_line::asks_for_help() const { return parser_->isSet(help_name); }

QString options_help(const std::vector<option>& options) {
  std::vector<QString> heads;
  qsizetype width = 0;
  for (const option& o : options) {
    QStringList names;
    for (const QString& n : o.names)
      names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    QString head = QStringLiteral("  ") + names.join(QStringLiteral(", "));
    if (!o.value_name.isEmpty()) head += u' ' + o.value_name;
    width = std::max(width, head.size() + 2);
    heads.push_back(head);
  }
  QString out;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const QStringList lines = options[i].help.split(u'\n');
    out += heads[i].leftJustified(width) + lines.front() + u'\n';
    for (const QString& more : lines.mid(1)) out += QString(width, u' ') + more + u'\n';
  }
  return out;
}

bool asks_for_help(const QStringList& args, const std::vector<option>& options) {
  // The walk of first_fault, which goes on past the faults: "--help=x" and
  // "-help" are faults, not the help flag.
  const std::vector<option> all = with_help(options);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1StringView("--")) break;
    if (!looks_like_option(arg) || arg.contains(u'=') || !spelled_as_named(arg)) continue;
    const option* o = find_option(all, name_in(arg));
    if (!o) continue;
    if (o->names.contains(help_name)) return true;
    if (!o->value_name.isEmpty()) ++i;  // its value is not an option
  }
  return false;
}

}  // namespace cli
