/*
 * Checks the commands of tridano-cli from the text of their arguments to their exit status,
 * standard output, standard error and the files they leave. Most tests call cli::run in this
 * process through run_cli, on in-memory streams; those that depend on the real executable start it
 * through run_program or run_program_bytes. Statuses follow one scheme: 0 for success, 1 for a
 * failure or an exceeded limit, 2 for a usage error, 3 where something could not be rated or
 * followed. Project files are built by the `add` command, by literal bytes or by the project
 * library, in a temporary folder of the test's own, so tests can run in any order. The current
 * folder is the state they share, and in_folder puts it back. A last group calls the argument
 * parser, the stage options and the text table directly.
 */
#include <gtest/gtest.h>

#include "pdf_text.h"
#include "qt_print.h"
#include "run_to_end.h"
#include "small_disk.h"
#include "worked_examples.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include "calc/stage_record.h"
#include "cli/command_line.h"
#include "cli/run.h"
#include "cli/stage_options.h"
#include "cli/text_table.h"
#include "common/version.h"
#include "project/project_file.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// What a command left behind, with both streams as text. Tests compare `out` and `err` against
// literals that end lines in "\n", so whatever fills this must already have dealt with the
// platform's line ends.
struct run_result {
  int status;
  QString out;
  QString err;
};

// The command's text with the platform's line ends (CR LF on Windows) read
// back as plain line feeds; a bare line feed on Windows stays visible as
// "<LF>" so that the comparison fails.
QString text_lines(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
#ifdef _WIN32
  // The order of the three replacements matters: CR LF is first folded into a lone CR, so that the
  // line feeds still present are exactly the bare ones. "a\r\nb\nc" becomes "a\rb\nc", then
  // "a\rb<LF>\nc", then "a\nb<LF>\nc".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  text.replace(QStringLiteral("\n"), QStringLiteral("<LF>\n"));
  // Has to come last: turned back any earlier, the good line ends would be marked as bare ones by
  // the step above.
  text.replace(QStringLiteral("\r"), QStringLiteral("\n"));
#endif
  return text;
}

// The same result with standard output left as bytes. A PDF does not survive decoding as UTF-8 or
// a change of its line ends, so the report tests need this form; standard error is text in either
// form.
struct raw_result {
  int status;
  QByteArray out;
  QString err;
};

// Starts tridano-cli itself with `input` on its standard input, which is then
// closed: for what only the program does around its commands (the exit
// status, bytes on standard output, decoding the arguments).
raw_result run_program_bytes(const QStringList& args, const QString& working_dir = QString(),
                             const QByteArray& input = QByteArray()) {
  // TRIDANO_CLI is a macro that gives the path of the executable as a narrow string literal. Input
  // and folder travel in the options argument, so a caller that names neither gets an empty
  // standard input.
  const run_to_end::ended e = run_to_end::run(QStringLiteral(TRIDANO_CLI), args,
                                              {.working_dir = working_dir, .input = input});
  return {e.status, e.out, text_lines(e.err)};
}

// Text form of run_program_bytes, for commands whose output is meant to be read. Because the bytes
// go through text_lines, a command that writes bare line feeds on Windows fails its comparison
// here, which run_cli cannot notice: its streams are strings.
run_result run_program(const QStringList& args, const QString& working_dir = QString(),
                       const QByteArray& input = QByteArray()) {
  raw_result r = run_program_bytes(args, working_dir, input);
  return {r.status, text_lines(r.out), r.err};
}

// The current folder, changed for as long as this lives when a folder is given.
class in_folder {
 public:
  // The old folder is read in the initialiser list, before the body changes anything, so the
  // destructor has the right place to return to. An empty `dir` means "stay where we are" and
  // makes the destructor do nothing.
  explicit in_folder(const QString& dir) : before_(QDir::currentPath()), changed_(!dir.isEmpty()) {
    if (changed_) {
      // EXPECT rather than ASSERT, because a fatal assertion returns from the function it stands
      // in, which a constructor does not allow.
      EXPECT_TRUE(QDir::setCurrent(dir)) << dir.toStdString();
    }
  }
  // Runs on each way out of the scope. Without it a later test that uses a relative path would
  // work in a temporary folder that may already be deleted.
  ~in_folder() {
    if (changed_) QDir::setCurrent(before_);
  }
  // A copy would restore the folder a second time, at whatever moment it happened to be destroyed.
  in_folder(const in_folder&) = delete;
  in_folder& operator=(const in_folder&) = delete;

 private:
  // Absolute path of the folder that was current at construction; read back only when changed_ is
  // true.
  QString before_;
  bool changed_;
};

// Runs the program's commands in this process, on in-memory streams, as
// tridano-cli runs them: `input` on standard input, `working_dir` as the
// current folder when one is given.
run_result run_cli(const QStringList& args, const QString& working_dir = QString(),
                   const QByteArray& input = QByteArray()) {
  // Declared first so that it is destroyed last: the current folder is restored after the command
  // has run and the result has been built. The folder belongs to the whole process, so two calls
  // with a folder must not overlap in time.
  const in_folder folder(working_dir);
  // The text streams write straight into these strings, so the strings have to outlive the
  // streams.
  QString out_text, err_text;
  QTextStream out(&out_text), err(&err_text);
  QBuffer in, data_out;
  // The buffer is given its bytes before it is opened; a command that reads "-" then sees `input`
  // followed by the end of the data, as it would from a closed pipe.
  in.setData(input);
  in.open(QIODevice::ReadOnly);
  data_out.open(QIODevice::WriteOnly);
  const int status = cli::run(args, cli::streams{out, err, in, data_out});
  // QTextStream holds back what is written to it. Without the two flushes the strings could still
  // lack the end of the output, or all of it, when they are copied into the result.
  out.flush();
  err.flush();
  // Commands put text on `out` and raw bytes, such as a PDF, on a device of their own. run_result
  // has no place for those bytes, so a test that causes some fails here and is pointed to the
  // helper that keeps them.
  EXPECT_TRUE(data_out.data().isEmpty()) << "bytes on standard output: run_program_bytes";
  return {status, out_text, err_text};
}

// Cuts at blanks and knows no quoting, so a value that is empty or holds a blank cannot be written
// this way; such tests build a QStringList instead. Runs of blanks count as one, and "" gives an
// empty list, which is how the "missing command" case is made.
QStringList split_args(const char* line) {
  return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}

// The options that give `e`'s stage, every input named.
QStringList options_of(const worked::example& e) {
  // Each choice is named even where it equals a default, since `add` would otherwise fall back on
  // what the project file holds from an earlier example and the row would depend on the order of
  // the examples.
  QStringList out{
      "--from",     e.from,        "--to",       e.to,       "--phase", e.phase,  "--voltage",
      e.voltage,    "--power",     e.power,      "--unit",   e.unit,    "--pf",   e.power_factor,
      "--core",     e.core_type,   "--material", e.material, "--size",  e.size,   "--insulation",
      e.insulation, "--formation", e.formation,  "--length", e.length,  "--runs", e.runs};
  // An example without a typed figure leaves the option out, so that the figure is looked up for
  // its size and the lookup is tested as well.
  if (e.typed_figure) out << "--mv-amp" << e.typed_figure;
  return out;
}

// The row as `calc --json` prints it.
QString json_row(const worked::example& e) {
  // Puts quotes around the cells without escaping them, which holds as long as no example has a
  // quote, a backslash or a control character in a cell.
  QStringList quoted;
  for (const QString& c : e.row()) quoted << u'"' + c + u'"';
  return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

// Runs each worked example through `calc` and compares the whole line, so cell order, rounding and
// the blank after each comma are pinned together.
TEST(cli_calc, worked_examples_as_json) {
  for (const worked::example& e : worked::examples) {
    auto r = run_cli(QStringList{"calc"} + options_of(e) + QStringList{"--json"});
    EXPECT_EQ(r.status, 0) << e.name << "\n" << r.err.toStdString();
    EXPECT_EQ(r.out, json_row(e) + u'\n') << e.name;
  }
}

// Covers the inputs an example does not leave out. For 100 kW at 400 V and pf 0.8 the current is
// 100000 / (1.732 x 400 x 0.8) = 180.42 A, and 0.347 mV/A/m over 50 m gives 0.347 x 180.42 x 50 /
// 1000 = 3.13 V, which is 0.78 % of 400 V.
TEST(cli_calc, defaults_and_option_values_as_json) {
  struct c {
    const char* args;
    const char* cells;
  };
  // In the first case two runs share the current: 0.957 x 90.21 x 120 / 1000 = 10.36 V, 2.59 %.
  // The typed "0.9570" comes back as "0.957", so the cell is formatted from the number and is not
  // the typed text. In the last, 1.80 A x 20.341 x 50 / 1000 gives 1.83 V.
  const c cases[] = {
      // a value joined to its option by '='
      {"calc --power 100 --size 95 --from Source --to Load --mv-amp 0.9570 --length 120 --runs=2 "
       "--json",
       R"(["Source", "Load", "3-Phase", "400.0", "0.8", "100.0 kW", "180.42", "2", " 95 Copper/XLPE", "0.957", "120.0", "10.36", "2.59", "Multi-Core", "Flat"])"},
      // an option's value is taken as it stands, also when it looks like an option
      {"calc --from --help --to -h --power 100 --size 95 --json",
       R"(["--help", "-h", "3-Phase", "400.0", "0.8", "100.0 kW", "180.42", "1", " 95 Copper/XLPE", "0.347", "50.0", "3.13", "0.78", "Multi-Core", "Flat"])"},
      // start-up size and figure: Multi-Core Copper 1.5 XLPE
      {"calc --power 1 --json",
       R"(["", "", "3-Phase", "400.0", "0.8", "1.0 kW", "1.80", "1", " 1.5 Copper/XLPE", "20.341", "50.0", "1.83", "0.46", "Multi-Core", "Flat"])"},
  };
  for (const c& x : cases) {
    auto r = run_cli(split_args(x.args));
    EXPECT_EQ(r.status, 0) << x.args << "\n" << r.err.toStdString();
    EXPECT_EQ(r.out, QString::fromUtf8(x.cells) + u'\n') << x.args;
  }
}

// The row has 15 cells, as the JSON cases show, but the listing prints one line for each of the
// first 13; core type and formation are left to the JSON form.
TEST(cli_calc, listing_shows_the_13_cells_with_headings) {
  auto r = run_cli(split_args("calc --power 100 --size 95 --from Source --to Load"));
  ASSERT_EQ(r.status, 0);
  const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 13);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("From")) &&
              lines[0].endsWith(QStringLiteral("Source")));
  EXPECT_TRUE(lines[8].startsWith(QStringLiteral("Cable (mm²)")));
  // One of the two blanks before 95 belongs to the cell itself, which is stored as " 95
  // Copper/XLPE"; the check would miss a listing that trimmed its cells.
  EXPECT_TRUE(lines[8].endsWith(QStringLiteral("  95 Copper/XLPE")));
  EXPECT_TRUE(lines[12].startsWith(QStringLiteral("VD (%)")) &&
              lines[12].endsWith(QStringLiteral("0.78")));
}

// Sorts the failures by exit status: 1 when the options could be read but the calculation refuses
// or cannot finish, 2 when the command line itself is wrong. With --json a failed calculation also
// prints an object on standard output, while the message on standard error stays the same.
TEST(cli_calc, failures_and_usage_errors) {
  struct c {
    const char* args;
    int status;
    const char* err_part;
    const char* out;
  };
  // A lone "." gets past the check on numeric options and is refused by the calculation, hence
  // status 1, whereas "1e", "-5" and "nan" are stopped at the option with status 2. With pf 8 the
  // range check applies for kVA too, although a current worked out from kVA does not need the
  // power factor.
  const c cases[] = {
      {"calc", 1, "Missing Data: Please fill all electrical parameters.", ""},
      {"calc --json", 1, "Missing Data",
       "{\"kind\": \"warning\", \"title\": \"Missing Data\", \"message\": \"Please fill all "
       "electrical parameters.\"}\n"},
      {"calc --power 1 --mv-amp . --json", 1,
       "Input Error: Please enter a valid number for mV/AMP/Meter.",
       "{\"kind\": \"error\", \"title\": \"Input Error\", \"message\": \"Please enter a valid "
       "number for mV/AMP/Meter.\"}\n"},
      {"calc --power .", 1, "Input Error: Please enter valid numeric values.", ""},
      {"calc --power 1 --voltage 0", 1, "Error: An unexpected error occurred:", ""},
      {"calc --power 1 --runs inf", 1, "Error: An unexpected error occurred:", ""},
      {"calc --power 100 --pf 8", 1, "Input Error: Power factor must be between 0 and 1", ""},
      {"calc --power 100 --pf 8 --unit kVA --json", 1,
       "Input Error: Power factor must be between 0 and 1",
       "{\"kind\": \"error\", \"title\": \"Input Error\", \"message\": \"Power factor must be "
       "between 0 and 1\"}\n"},
      {"calc --power 1 --voltage 0 --json", 1, "Error: An unexpected error occurred:",
       "{\"kind\": \"error\", \"title\": \"Error\", \"message\": \"An unexpected error occurred: "
       "division by zero\"}\n"},
      // a size the table does not hold for the cable is named with the sizes it holds
      {"calc --power 1 --size 96", 2,
       "the cable table has no size \"96\" for Multi-Core Copper cable; its sizes are 1.5, 2.5, "
       "4, 6, 10, 16, 25, 35, 50, 70, 95, 120,",
       ""},
      {"calc --power 1 --core Single-Core --material Aluminium --size 10", 2,
       "no size \"10\" for Single-Core Aluminium cable; its sizes are 16, 25,", ""},
      {"calc --power 1 --material Gold --size 95", 2, "no size \"95\" for Multi-Core Gold cable",
       ""},
      // with no size given, an unknown material has no figure: the field stays empty
      {"calc --power 1 --material Gold", 1, "Please enter a valid number for mV/AMP/Meter.", ""},
      // the numeric-field rule refuses these before any calculation
      {"calc --power 1 --voltage -5", 2, "--voltage", ""},
      {"calc --power 1e", 2, "\"1e\"", ""},
      {"calc --pf nan --power 1", 2, "--pf", ""},
      {"calc --power", 2, "needs a value", ""},
      {"calc --power 1 --colour red", 2, "unknown option --colour", ""},
      {"frobnicate", 2, "unknown command frobnicate", ""},
      {"", 2, "missing command", ""},
      {"cables --size 4", 2, "unknown option --size", ""},
      {"cables --material Gold", 1, "no Gold cables", ""},
  };
  for (const c& x : cases) {
    auto r = run_cli(split_args(x.args));
    EXPECT_EQ(r.status, x.status) << x.args;
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(x.err_part)))
        << x.args << ": " << r.err.toStdString();
    // Compared in full, not searched: for most of these cases the expected text is empty, so a
    // failure that also printed part of a result would be caught.
    EXPECT_EQ(r.out, QString::fromUtf8(x.out)) << x.args;
    if (x.status == 2) {
      // Character 10 is the line feed. Exactly one means that the hint ends its line and does not
      // spill over into a second, such as a whole help text.
      EXPECT_EQ(r.err.count(QLatin1Char(10)), 1) << "one-line hint: " << x.args;
    }
  }
}

// Reads the table back as nested objects: core type, material, size, insulation, and for
// single-core cable the formation as one more level. The two figures looked up below show the two
// depths.
TEST(cli_cables, json_nests_every_figure_in_table_order) {
  auto r = run_cli({QStringLiteral("cables"), QStringLiteral("--json")});
  ASSERT_EQ(r.status, 0);
  QJsonParseError e;
  auto doc = QJsonDocument::fromJson(r.out.toUtf8(), &e);
  ASSERT_EQ(e.error, QJsonParseError::NoError) << e.errorString().toStdString();
  const QJsonObject root = doc.object();
  EXPECT_EQ(root.keys().size(), 2);
  EXPECT_EQ(root[QStringLiteral("Single-Core")][QStringLiteral("Aluminium")][QStringLiteral("630")]
                [QStringLiteral("PVC")][QStringLiteral("Trefoil")]
                    .toDouble(),
            0.162);
  EXPECT_EQ(root[QStringLiteral("Multi-Core")][QStringLiteral("Copper")][QStringLiteral("1.5")]
                [QStringLiteral("XLPE")]
                    .toDouble(),
            20.341);
  // Counts leaves at either depth. Where an insulation maps to an object, its entries are the
  // figures of the formations; where it maps to a number, that number is one figure. A size or an
  // insulation lost from the output changes the sum.
  int figures = 0;
  for (const auto& core : root)
    for (const auto& material : core.toObject())
      for (const auto& size : material.toObject())
        for (const auto& ins : size.toObject())
          figures += ins.isObject() ? static_cast<int>(ins.toObject().size()) : 1;
  EXPECT_EQ(figures, 182);
  // Sizes keep table order in the text itself (QJsonObject sorts keys).
  EXPECT_LT(r.out.indexOf(QStringLiteral("\"Single-Core\"")),
            r.out.indexOf(QStringLiteral("\"Multi-Core\"")));
  // Sorted as text "10" would come before "4", so finding "4" first shows that the sizes were
  // written in the order of the table and not in that of a sorted map.
  EXPECT_LT(r.out.indexOf(QStringLiteral("\"4\": {\"PVC\"")),
            r.out.indexOf(QStringLiteral("\"10\": {\"PVC\"")));
}

// The options are given in lower case while the heading shows the table's own spelling, so the
// names are matched without regard to letter case.
TEST(cli_cables, text_listing_of_one_part) {
  auto r = run_cli(split_args("cables --core multi-core --material aluminium"));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
  // Two heading lines, then one line for each of the 12 aluminium sizes from 16 to 400. Fatal,
  // because lines are indexed below.
  ASSERT_EQ(lines.size(), 2 + 12);
  EXPECT_EQ(lines[0], QStringLiteral("Multi-Core, Aluminium (mV/A/m)"));
  // simplified() folds the padding between columns into single blanks, so the check holds the
  // figures and not the column widths.
  EXPECT_EQ(lines[2].simplified(), QStringLiteral("16 3.263 3.479"));
  EXPECT_EQ(lines.last().simplified(), QStringLiteral("400 0.208 0.211"));
}

// Looks for names and not for whole texts, so the wording of the help can change freely while an
// option dropped from it is still noticed.
TEST(cli_help, describes_every_command_and_option) {
  auto r = run_cli({QStringLiteral("--help")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.contains(QStringLiteral("calc")) && r.out.contains(QStringLiteral("cables")));
  r = run_cli({QStringLiteral("calc"), QStringLiteral("--help")});
  EXPECT_EQ(r.status, 0);
  for (const char* o : {"--from", "--to", "--phase", "--voltage", "--unit", "--power", "--pf",
                        "--material", "--core", "--insulation", "--formation", "--size", "--mv-amp",
                        "--length", "--runs", "--json"})
    EXPECT_TRUE(r.out.contains(QString::fromLatin1(o))) << o;
  r = run_cli({QStringLiteral("cables"), QStringLiteral("--help")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.contains(QStringLiteral("--core")) &&
              r.out.contains(QStringLiteral("--material")));
}

// --- show and add: project files from the command line ------------------------

QByteArray file_bytes(const QString& path) {
  // Opened without text mode, so the bytes are those on the disk, line ends included; the tests
  // that compare a file before and after a failed command depend on that.
  QFile f(path);
  // A file that cannot be opened gives a marker, not an empty array, so it cannot be mistaken for
  // an empty file when two results are compared.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes literal bytes, for documents that `add` would not produce itself, such as broken JSON or
// a leading byte order mark. The file is closed when `f` goes out of scope, before a command reads
// it.
void put_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A fatal assertion leaves this helper and not the test that called it; the test goes on and
  // fails at its own checks.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Goes through the `show` command instead of reading the file, so the tests see the project as a
// user of the program would. EXPECT is used because a function that returns a value cannot hold a
// fatal assertion; after a failure the object is empty.
QJsonObject show_json(const QString& path) {
  auto r = run_cli({QStringLiteral("show"), path, QStringLiteral("--json")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
  return doc.object();
}

QStringList strings(const QJsonValue& array) {
  QStringList out;
  // A cell that is not a JSON string turns into an empty text. Comparing the list with a row of
  // texts therefore also shows that `show --json` prints numbers, such as the runs, as strings.
  for (const QJsonValue& v : array.toArray()) out << v.toString();
  return out;
}

// Adds the worked examples to one file and reads them back, which ties together the rows, the
// project's choices, the totals and the layout on disk.
TEST(cli_project, add_then_show_round_trips_the_worked_examples) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("PLANT.tdn");
  // Every add names all its choices: the file keeps only the last add's.
  for (const worked::example& e : worked::examples) {
    QStringList args = QStringList{QStringLiteral("add"), path} + options_of(e);
    // Compares addresses, which works because the loop variable is a reference into the array. The
    // name is given with the first add alone, so that its presence at the end shows that later
    // adds keep it.
    if (&e == &worked::examples.front())
      args << "--project"
           << "Plant";
    auto r = run_cli(args);
    ASSERT_EQ(r.status, 0) << e.name << "\n" << r.err.toStdString();
  }
  const QJsonObject shown = show_json(path);
  const QJsonArray rows = shown["table_data"].toArray();
  ASSERT_EQ(rows.size(), 4);
  // Rows come back in the order in which they were added, so the index of the row is that of the
  // example.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(strings(rows[i]), worked::examples[i].row()) << i;

  const QJsonObject context = shown["project_context"].toObject();
  EXPECT_EQ(context["project_name"].toString(), "Plant");  // kept from the first add
  // Core type and unit are those of the last example, since each add that names its choices
  // overwrites the ones kept in the file.
  EXPECT_EQ(context["p_unit"].toString(), "kW");
  EXPECT_EQ(context["core_type"].toString(), "Multi-Core");
  const QJsonObject totals = shown["totals"].toObject();
  EXPECT_EQ(totals["text"].toString(), worked::all_four_total);
  EXPECT_DOUBLE_EQ(totals["percent"].toDouble(), 4.47);
  EXPECT_EQ(totals["colour"].toString(), "white");

  // The file is the project file's own layout: runs are integers.
  // With the platform's line ends.
  QByteArray runs_and_cable("\n            1,\n            \" 95 Copper/XLPE\",\n");
#ifdef _WIN32
  // A saved file has the platform's line ends, and file_bytes does not translate them, so the
  // expected fragment has to follow.
  runs_and_cable.replace("\n", "\r\n");
#endif
  // The fragment has the runs as a bare 1 and the cable as a quoted text; `show` prints both as
  // texts, so the type on disk can be seen only in the raw bytes.
  EXPECT_TRUE(file_bytes(path).contains(runs_and_cable));
}

// Starts from a file whose choices all differ from the built-in defaults and gives `add` none of
// them, so any default that slipped through would show in the new row.
TEST(cli_project, add_takes_its_choices_from_the_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("p.tdn");
  // The row already there has 13 cells, without core type and formation, and its first cell is an
  // integer too long for a 64-bit number or a double. It tests that `add` carries over what it
  // does not itself calculate.
  put_file(path,
           "{\"project_context\": {\"project_name\": \"Mill\", \"phase\": \"1-Phase\", \"p_unit\": "
           "\"kVA\", "
           "\"material\": \"Aluminium\", \"core_type\": \"Single-Core\", \"insulation\": \"PVC\", "
           "\"formation\": \"Trefoil\"}, \"table_data\": [[123456789012345678901234567890, \"b\", "
           "\"\", \"\", \"\", "
           "\"\", \"\", 1, \"\", \"\", \"\", \"0.50\", \"6.00\"]]}");
  auto r = run_cli({"add", path, "--power", "5", "--voltage", "230", "--pf", "0.9", "--length",
                    "30", "--runs", "2.7"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // 5 kVA at 230 V is 21.74 A; 2.7 runs count as 2, so each carries 10.87 A. Times 3.283 mV/A/m
  // and 30 m that is 1.07 V or 0.47 %, and with the 0.50 V and 6.00 % of the first row the totals
  // are 1.57 V and 6.47 %.
  EXPECT_TRUE(r.out.contains("Total VD: 1.57 V (6.47%)")) << r.out.toStdString();
  const QJsonObject shown = show_json(path);
  const QJsonArray rows = shown["table_data"].toArray();
  ASSERT_EQ(rows.size(), 2);
  // the 13-cell row and its 30-digit integer survive the load and the save
  EXPECT_EQ(strings(rows[0]).size(), 13);
  EXPECT_EQ(strings(rows[0])[0], "123456789012345678901234567890");
  const QStringList added = strings(rows[1]);
  EXPECT_EQ(added[2], "1-Phase");
  EXPECT_EQ(added[5], "5.0 kVA");
  // No size was given, so the first one held for Single-Core Aluminium is taken: 16, not the 1.5
  // that copper starts with.
  EXPECT_EQ(added[8], " 16 Aluminium/PVC");
  EXPECT_EQ(added[9], "3.283");
  // From index 13 on stand the two cells that the older row lacks, filled here from the file's
  // choices.
  EXPECT_EQ(added.mid(13), (QStringList{"Single-Core", "Trefoil"}));
  EXPECT_EQ(shown["project_context"].toObject()["project_name"].toString(), "Mill");
  // The total of 6.47 % has another colour than the 4.47 % of the worked examples, which is shown
  // in white.
  EXPECT_EQ(shown["totals"].toObject()["colour"].toString(), "#e74c3c");
}

// Whatever the reason for a failure, the file must keep its bytes. The test goes through
// unreadable files, failed calculations and usage errors, and ends with a file that did not exist.
TEST(cli_project, failed_add_changes_no_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString broken = dir.filePath("broken.tdn");
  // The comma before the closing bracket makes this invalid JSON, on the second line of the text,
  // so the message has a line number to get right.
  put_file(broken, "{\"table_data\": [\n  [1, 2,]\n]}");
  const QString good = dir.filePath("good.tdn");
  ASSERT_EQ(run_cli({"add", good, "--power", "1"}).status, 0);
  const QByteArray good_before = file_bytes(good);

  auto r = run_cli({"add", broken, "--power", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.startsWith("Could not load data: ")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("line 2")) << r.err.toStdString();
  // `add` could have replaced a file it cannot read with a new project of one row; the user's
  // bytes are still there instead.
  EXPECT_EQ(file_bytes(broken), QByteArray("{\"table_data\": [\n  [1, 2,]\n]}"));

  struct c {
    QStringList args;
    int status;
    const char* err;
  };
  const c cases[] = {
      {{"add", good, "--power", "1", "--voltage", "0"}, 1, "An unexpected error occurred"},
      {{"add", good}, 1, "Missing Data"},
      {{"add", good, "--power", "1", "--colour", "red"}, 2, "--colour"},
      {{"add", good, "--power", "1", "--project"}, 2, "--project"},
      {{"add", good, "--power", "-1"}, 2, "--power"},
      {{"add", good, "--power", "1", "other.tdn"}, 2, "unknown argument other.tdn"},
      {{"add", good, "--power", "1", "--size", "96"}, 2, "no size \"96\""},
  };
  for (const c& x : cases) {
    r = run_cli(x.args);
    EXPECT_EQ(r.status, x.status) << x.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(x.err)) << r.err.toStdString();
    // Checked after each case and not once at the end, so that a failure names the case that
    // wrote.
    EXPECT_EQ(file_bytes(good), good_before);
  }
  const QString fresh = dir.filePath("fresh.tdn");
  EXPECT_EQ(run_cli({"add", fresh, "--power", "1", "--voltage", "0"}).status, 1);
  // A calculation that fails must not leave an empty or half-made project behind under the new
  // name.
  EXPECT_FALSE(QFileInfo::exists(fresh));
  EXPECT_EQ(run_cli({"add"}).status, 2);
}

// Needs a small file system that can be filled; where one cannot be set up the test is skipped
// with the reason, since filling the machine's own disk is no alternative.
TEST(cli_project, add_on_a_full_disk_fails_and_keeps_the_file) {
  small_disk disk;
  if (!disk.ready()) GTEST_SKIP() << disk.why_not();
  const QString path = disk.path("p.tdn");
  ASSERT_EQ(run_cli({"add", path, "--power", "1"}).status, 0);
  const QByteArray before = file_bytes(path);
  // The first save has to come before this, while there is still room, so that there is an old
  // file to protect.
  ASSERT_TRUE(disk.fill());

  auto r = run_cli({"add", path, "--power", "2"});
  EXPECT_EQ(r.status, 1);
  // The message names the file without its folder and ends with the system's own text for a full
  // disk.
  EXPECT_EQ(r.err, "Could not save project: cannot write p.tdn: No space left on device\n");
  EXPECT_EQ(r.out, "");
  // A save that truncated the old file before writing would have lost it by now. Equal bytes mean
  // that the old project stays until the new one is complete.
  EXPECT_EQ(file_bytes(path), before);
}

#ifdef Q_OS_LINUX
// A name that is not valid UTF-8 reaches the program as text with U+FFFD in
// it, which names another file: the add is refused and writes nothing.
TEST(cli_project, add_to_a_name_that_is_not_utf8_is_refused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess p;
  p.setWorkingDirectory(dir.path());
  // The shell passes the bytes on as they are; QProcess would take text.
  p.start(QStringLiteral("/bin/sh"),
          {QStringLiteral("-c"),
           QStringLiteral("exec \"$0\" add \"$(printf 'caf\\351.tdn')\" --power 1"),
           QStringLiteral(TRIDANO_CLI)});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 1);
  // The three bytes EF BF BD are U+FFFD, so the message shows the name as the program received it
  // and not the byte that was typed.
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
            QString::fromUtf8("Could not save project: cannot write caf\xef\xbf\xbd.tdn: its name "
                              "cannot be represented on this system\n"));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
#endif

// A drop at or above the whole voltage is computed and printed as it is,
// and said to be impossible for the cable.
TEST(cli_calc, impossible_drop_is_said_beside_the_row) {
  // At 0.4 V the 100 kW need about 180,000 A, and the drop comes to some 3,130 V, several thousand
  // times the voltage. The status stays 0: the row is a correct calculation, and the remark goes
  // to standard error, where it does not disturb the output.
  auto r = run_cli(split_args("calc --power 100 --voltage 0.4 --size 95"));
  EXPECT_EQ(r.status, 0);
  // The figure is taken from the listing instead of being written out here, so the test demands
  // that row and remark show the same number.
  const QRegularExpressionMatch drop = QRegularExpression("\nVD \\(%\\) +([0-9.]+)\n").match(r.out);
  ASSERT_TRUE(drop.hasMatch()) << r.out.toStdString();
  EXPECT_EQ(r.err, QStringLiteral("tridano-cli calc: Impossible for this cable: the drop is %1 % "
                                  "of the voltage\n")
                       .arg(drop.captured(1)));
  // The same stage at 400 V must leave standard error empty, or the remark would mean nothing.
  EXPECT_EQ(run_cli(split_args("calc --power 100 --size 95")).err, "");

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  r = run_cli({"add", dir.filePath("p.tdn"), "--power", "100", "--voltage", "0.4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.startsWith("tridano-cli add: Impossible for this cable: the drop is "))
      << r.err.toStdString();
}

// Checks the text form of `show` from its first line to its last, and then a file that holds rows
// without any context.
TEST(cli_project, show_lists_context_rows_and_totals) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("p.tdn");
  ASSERT_EQ(run_cli({"add", path, "--power", "100", "--size", "95", "--from", "Source", "--to",
                     "Load", "--project", QString::fromUtf8("Pl\xc3\xa4nt")})
                .status,
            0);
  auto r = run_cli({"show", path});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList lines = r.out.split(u'\n');
  // The name contains an umlaut, so the check covers its way through the arguments, the file and
  // the listing.
  EXPECT_EQ(lines[0].simplified(), QString::fromUtf8("Project name: Pl\xc3\xa4nt"));
  // --json is read by people too: the name is not escaped
  EXPECT_TRUE(run_cli({"show", path, "--json"})
                  .out.contains(QString::fromUtf8("{\"project_name\": \"Pl\xc3\xa4nt\", ")));
  EXPECT_TRUE(r.out.contains(QRegularExpression("\nCore type: +Multi-Core\n")));
  EXPECT_TRUE(
      r.out.contains(QRegularExpression("\nFrom +To +Phase +Volt \\(V\\) .* VD \\(%\\)\n")));
  // The pattern allows any number of blanks between cells and so does not fix the column widths,
  // but it does fix the order and the end of the line after the 13th cell.
  EXPECT_TRUE(r.out.contains(QRegularExpression(
      "\nSource +Load +3-Phase +400.0 +0.8 +100.0 kW +180.42 +1 +95 Copper/XLPE +"
      "0.347 +50.0 +3.13 +0.78\n")))
      << r.out.toStdString();
  // Two blanks stand between columns, so this is what the core type and formation would look like
  // at the end of the row if they were printed.
  EXPECT_FALSE(r.out.contains("Multi-Core  Flat"));  // hidden cells stay hidden
  EXPECT_TRUE(r.out.endsWith("\nTotal VD: 3.13 V (0.78%)\n"));

  // rows only: no context to show
  const QString rows_only = dir.filePath("rows.json");
  // A bare array is a valid project: rows without a context around them.
  put_file(rows_only, "[]");
  const QJsonObject shown = show_json(rows_only);
  // isNull is true for a JSON null but not for a missing key, so the key has to be present even
  // when there is nothing to show.
  EXPECT_TRUE(shown["project_context"].isNull());
  EXPECT_TRUE(shown["table_data"].toArray().isEmpty());
  EXPECT_EQ(shown["totals"].toObject()["text"].toString(), "Total VD: 0.00 V (0.00%)");
  // The fallback of -1 tells a missing total from a true zero.
  EXPECT_EQ(shown["totals"].toObject()["volts"].toDouble(-1), 0.0);
}

// A file that cannot be used gives status 1, a wrong command line status 2, and neither prints
// anything on standard output, not even with --json.
TEST(cli_project, show_failures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bom = dir.filePath("bom.tdn");
  // The array alone would be a valid project with no rows; only the byte order mark in front makes
  // the loader refuse it.
  put_file(bom, "\xEF\xBB\xBF[]");
  const QString no_rows = dir.filePath("context.tdn");
  put_file(no_rows, "{\"project_context\": {}}");
  struct c {
    QStringList args;
    int status;
    const char* err;
  };
  const c cases[] = {
      {{"show", bom}, 1, "Could not load data: "},
      {{"show", no_rows, "--json"}, 1, "table_data"},
      {{"show", dir.filePath("missing.tdn")}, 1, "missing.tdn"},
      {{"show"}, 2, "usage"},
      {{"show", ""}, 2, "missing FILE"},
      {{"show", bom, bom}, 2, "usage"},
      {{"show", bom, "--xml"}, 2, "--xml"},
  };
  for (const c& x : cases) {
    auto r = run_cli(x.args);
    EXPECT_EQ(r.status, x.status) << x.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(x.err)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
  auto r = run_cli({"show", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.contains("--json"));
  r = run_cli({"add", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.contains("--project") && r.out.contains("--power"));
}

}  // namespace

namespace {

// Derives the report's file name from the project name. The name comes out of a file, so it must
// not be able to choose another folder or a form that a file system refuses.
TEST(cli_report, default_name_in_the_current_folder_and_usage_errors) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString work = dir.filePath("work");
  // The subfolder exists so that a name such as "sub/x" could really be written into it if the
  // separator were left as it is.
  ASSERT_TRUE(QDir().mkpath(work + "/sub"));
  struct c {
    const char* project;
    const char* file;
  };
  // A name that would pass the 255-byte file name limit is shortened, with
  // room for the 7 more of the save's temporary file.
  const std::string long_name(300, 'N');
  // 17 is the length of "Voltage Drop " and ".pdf" together, 13 + 4, which leaves 255 - 7 - 17 =
  // 231 letters of the name. The file name is then 248 bytes long, and 255 with the temporary
  // suffix.
  const std::string long_file = "Voltage Drop " + long_name.substr(0, 255 - 7 - 17) + ".pdf";
  // Each character that is a separator or is not allowed on Windows turns into one underscore, so
  // lengths stay as they were: the five characters after the 1 in "<1>?*|\"" become five
  // underscores.
  const c cases[] = {
      {"Plant A", "Voltage Drop Plant A.pdf"},
      {long_name.c_str(), long_file.c_str()},
      {"", "Voltage Drop .pdf"},
      // a name from the file cannot send the report into another folder
      {"../escaped", "Voltage Drop .._escaped.pdf"},
      {"sub/x\\y", "Voltage Drop sub_x_y.pdf"},
      // nor name a stream of another file, or no file at all, on Windows
      {"Plant: A <1>?*|\"", "Voltage Drop Plant_ A _1_____.pdf"},
  };
  for (const c& x : cases) {
    const QString project = dir.filePath("p.tdn");
    // Each case starts from a new file; otherwise the rows of the earlier cases would pile up in
    // the project. On the first pass there is nothing to remove, and the result is ignored.
    QFile::remove(project);
    ASSERT_EQ(
        run_cli({"add", project, "--power", "1", "--project", QString::fromUtf8(x.project)}).status,
        0);
    auto r = run_cli({"report", project}, work);
    EXPECT_EQ(r.status, 0) << x.project << ": " << r.err.toStdString();
    const QString expected = QDir(work).filePath(QString::fromUtf8(x.file));
    EXPECT_TRUE(QFileInfo::exists(expected)) << x.file;
    // The command prints the absolute path with the platform's separators. Both sides are brought
    // to forward slashes before they are compared.
    EXPECT_EQ(QDir::fromNativeSeparators(r.out.trimmed()), QFileInfo(expected).absoluteFilePath());
    EXPECT_TRUE(file_bytes(expected).startsWith("%PDF-")) << x.file;
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("Voltage Drop ")));
  // The project is still the one file in the parent folder, so no report climbed out of `work` by
  // way of "../".
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.tdn"});

  struct u {
    QStringList args;
    int status;
    const char* err;
  };
  const u usage[] = {
      {{"report"}, 2, "usage"},
      {{"report", "", "-o", "x.pdf"}, 2, "usage"},
      {{"report", "a.tdn", "b.tdn"}, 2, "usage"},
      {{"report", "a.tdn", "-o"}, 2, "usage"},
      {{"report", "a.tdn", "--pages", "2"}, 2, "unknown option --pages"},
      {{"report", dir.filePath("missing.tdn")}, 1, "cannot load"},
  };
  // A project that cannot be loaded is a failure with status 1; the other cases never get as far
  // as reading a file.
  for (const u& x : usage) {
    auto r = run_cli(x.args, work);
    EXPECT_EQ(r.status, x.status) << x.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(x.err)) << r.err.toStdString();
    if (x.status == 2) {
      EXPECT_EQ(r.err.count(QLatin1Char(10)), 1) << "one-line hint";
    }
  }
}

// Also on Windows, where the report's Unicode font is the one the program
// finds in its support folder: the names in Greek are printed.
TEST(cli_report, design_report_under_its_own_name_or_to_standard_output) {
  // Two stages in a chain are the least that shows a path through a point and gives one point
  // within its limit and one above it.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString project = dir.filePath("p.tdn");
  ASSERT_EQ(run_cli({"add", project, "--power", "10", "--from", "Transformer", "--to", "MDB",
                     "--project", "Plant A"})
                .status,
            0);
  // Names no size, so both stages take the first one, with 20.341 mV/A/m over 50 m. The 10 kW
  // stage drops about 4.6 % and this one about 0.9 %, so its end is near 5.5 % and over the 5 %
  // limit while MDB is within. That is the "1 of 2 points" looked for below.
  ASSERT_EQ(run_cli({"add", project, "--power", "2", "--from", "MDB", "--to", "Αντλία 1"}).status,
            0);
  auto r = run_cli({"report", project, "--design"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  const QString expected = dir.filePath("Design Report Plant A.pdf");
  EXPECT_EQ(QDir::fromNativeSeparators(r.out.trimmed()), QFileInfo(expected).absoluteFilePath());
  // `report` and `report --design` use different file names, so both reports can stand side by
  // side in one folder.
  EXPECT_TRUE(file_bytes(expected).startsWith("%PDF-"));
  // Today's report is still the default.
  EXPECT_EQ(run_cli({"report", project}, dir.path()).status, 0);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("Voltage Drop Plant A.pdf")));
  // Goes through the executable, since run_cli refuses raw bytes on standard output.
  auto to_stdout = run_program_bytes({"report", project, "--design", "-o", "-"}, dir.path(), {});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_TRUE(to_stdout.out.startsWith("%PDF-"));
  // The end-of-file marker shows that the stream was not cut short; the line end that may follow
  // it is trimmed first.
  EXPECT_TRUE(to_stdout.out.trimmed().endsWith("%%EOF"));
  // The text is extracted from the PDF, so the Greek letters are found only if the embedded font
  // maps them back to characters.
  const QString text = pdf_text(to_stdout.out);
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 2"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Page 2 of 2")));
  EXPECT_TRUE(text.contains(QStringLiteral("Project: Plant A")));
  EXPECT_TRUE(text.contains(QStringLiteral("Transformer > MDB > Αντλία 1")));
  EXPECT_TRUE(text.contains(QStringLiteral("1 of 2 points over their limits")));
}

}  // namespace

// --- the parts of the program, without a process -----------------------------

namespace {

// A small set of the shapes an option can have: a value with one name, a value with a short and a
// long name, and a flag, marked by its empty placeholder. Names of one letter take a single dash
// and longer ones two.
const std::vector<cli::option> sample_options{
    {{"from"}, "VALUE", "where the stage begins"},
    {{"o", "output"}, "OUT", "where to write"},
    {{"json"}, {}, "JSON"},
};

// Each case lists what is expected of all the accessors, so an option that leaks into another
// one's value or into the positional arguments is caught.
TEST(cli_command_line, reads_values_flags_and_arguments) {
  struct c {
    const char* name;
    QStringList args;
    QString from;  // the value of --from
    QString output;
    bool json;
    QStringList positional;
  };
  // An option that needs a value takes the next argument whatever it looks like; this is what lets
  // a value be "-5" or "--help". A joined value begins after the first equals sign, so
  // "--from=A=B" gives "A=B".
  const c cases[] = {
      {"value in the next argument", {"--from", "A"}, "A", "", false, {}},
      {"value joined by an equals sign", {"--from=A=B"}, "A=B", "", false, {}},
      {"value that looks like an option", {"--from", "--help"}, "--help", "", false, {}},
      {"value that is a negative number", {"--from", "-5"}, "-5", "", false, {}},
      {"empty value", {"--from="}, "", "", false, {}},
      {"the last of a repeated option", {"--from", "A", "--from", "B"}, "B", "", false, {}},
      {"short and long names of one option", {"-o", "x.pdf"}, "", "x.pdf", false, {}},
      {"flag", {"--json"}, "", "", true, {}},
      {"lone dash is an argument", {"-", "--json"}, "", "", true, {"-"}},
      {"arguments between options", {"a", "--json", "b"}, "", "", true, {"a", "b"}},
      {"double dash ends the options", {"--", "--json"}, "", "", false, {"--json"}},
  };
  for (const c& x : cases) {
    SCOPED_TRACE(x.name);
    auto line = cli::command_line::parse(x.args, sample_options);
    ASSERT_TRUE(line.ok()) << line.error().toStdString();
    EXPECT_EQ(line->value("from"), x.from);
    // Looked up by its long name even when it was given as -o: the names of one option share a
    // value.
    EXPECT_EQ(line->value("output"), x.output);
    EXPECT_EQ(line->is_set("json"), x.json);
    EXPECT_EQ(line->positional(), x.positional);
    EXPECT_FALSE(line->asks_for_help());
  }
}

// The error repeats the option as it was typed, dashes included, so the user can find it in the
// command line. The number of dashes is part of the name: -from and --o are both unknown.
TEST(cli_command_line, usage_errors_name_the_option_as_given) {
  struct c {
    const char* name;
    QStringList args;
    QString error;
  };
  const c cases[] = {
      {"unknown long option", {"--colour", "red"}, "unknown option --colour"},
      {"unknown single-dash word", {"-colour"}, "unknown option -colour"},
      {"unknown option after a good one", {"--from", "A", "--to", "B"}, "unknown option --to"},
      {"missing value at the end", {"--json", "--from"}, "option --from needs a value"},
      {"missing value of a short option", {"-o"}, "option -o needs a value"},
      {"flag given a value", {"--json=yes"}, "option --json takes no value"},
      {"help given a value", {"--help=x"}, "option --help takes no value"},
      {"long name after one dash", {"-from", "A"}, "unknown option -from"},
      {"long flag after one dash", {"-json"}, "unknown option -json"},
      {"short name after two dashes", {"--o", "x.pdf"}, "unknown option --o"},
      {"help after one dash", {"-help"}, "unknown option -help"},
  };
  for (const c& x : cases) {
    SCOPED_TRACE(x.name);
    auto line = cli::command_line::parse(x.args, sample_options);
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error(), x.error);
  }
}

// Help is decided by a scan of its own that also works on lines the parser would refuse, so a user
// who mistyped an option can still ask for help.
TEST(cli_command_line, help_counts_only_as_an_option_of_its_own) {
  struct c {
    const char* name;
    QStringList args;
    bool help;
  };
  // The scan still has to know which options take a value: after "--from" the text "--help" is
  // data. "-from" is not an option, takes no value, and so the "-h" after it counts.
  const c cases[] = {
      {"long form", {"--help"}, true},
      {"short form", {"-h"}, true},
      {"after other arguments", {"x.tdn", "--json", "-h"}, true},
      {"beside an unknown option", {"--colour", "--help"}, true},
      {"beside a missing value", {"--help", "--from"}, true},
      {"as the value of an option", {"--from", "--help"}, false},
      {"as a joined value", {"--from=-h", "-o", "--help"}, false},
      {"after a double dash", {"--", "--help"}, false},
      {"as a word of its own", {"help"}, false},
      {"as the start of another option", {"--helpful"}, false},
      {"given a value", {"--help=x"}, false},
      {"its long name after one dash", {"-help"}, false},
      {"its short name after two dashes", {"--h"}, false},
      {"after a long name spelled with one dash", {"-from", "-h"}, true},
  };
  for (const c& x : cases) {
    SCOPED_TRACE(x.name);
    EXPECT_EQ(cli::asks_for_help(x.args, sample_options), x.help);
  }
}

// The text column starts two blanks after the widest option. "-o, --output OUT.pdf" has 20
// characters and an indent of 2, so texts begin at column 24, and a line feed inside a text
// continues there.
TEST(cli_command_line, help_lines_in_one_column) {
  EXPECT_EQ(
      cli::options_help({{{"o", "output"}, "OUT.pdf", "where to write\n\"-\": standard output"},
                         {{"json"}, {}, "JSON"}}),
      "  -o, --output OUT.pdf  where to write\n"
      "                        \"-\": standard output\n"
      "  --json                JSON\n");
}

// The stage options read against the stage options alone.
result<calc::form_values, QString> stage_values_of(const QStringList& args,
                                                   const project::project_context& defaults = {}) {
  // Parses with the stage options and nothing else, so an option that belongs to a single command,
  // such as --json, would be unknown here.
  auto line = cli::command_line::parse(args, cli::stage_options());
  // A parse error is passed on as the same kind of text that stage_values returns, so the tests
  // can check both through one result.
  if (!line) return failed{line.error()};
  return cli::stage_values(*line, defaults);
}

// The values are resolved in three layers: an option on the command line, then the project's
// context, then the built-in choice. Size and figure come after that, since they depend on the
// cable that results.
TEST(cli_stage_options, start_from_the_panel_and_the_defaults) {
  auto v = stage_values_of({});
  ASSERT_TRUE(v.ok()) << v.error().toStdString();
  // Power has no default. It stays empty, and the calculation later reports it as missing data.
  EXPECT_EQ(v->power, "");
  EXPECT_EQ((QStringList{v->voltage, v->power_factor, v->length, v->runs}),
            (QStringList{"400", "0.8", "50", "1"}));
  EXPECT_EQ(
      (QStringList{v->phase, v->unit, v->material, v->core_type, v->insulation, v->formation}),
      (QStringList{"3-Phase", "kW", "Copper", "Multi-Core", "XLPE", "Flat"}));
  EXPECT_EQ(v->size, "1.5");  // the first size of the cable
  EXPECT_EQ(v->mv_amp, "20.341");

  // A file's choices stand in for the panel's; options still win.
  project::project_context file;
  // Set to show that the project's name has no effect on the stage.
  file.project_name = "not read";
  file.phase = "1-Phase";
  file.material = "Aluminium";
  file.core_type = "Single-Core";
  file.insulation = "PVC";
  file.formation = "Trefoil";
  // The phase is given in both places with different values, so the result tells which one wins.
  v = stage_values_of({"--phase", "3-Phase"}, file);
  ASSERT_TRUE(v.ok()) << v.error().toStdString();
  EXPECT_EQ(v->phase, "3-Phase");
  EXPECT_EQ(v->core_type, "Single-Core");
  // With the file's cable the first size is 16 and the figure 3.283, so the lookup ran after the
  // context was applied and not on the 1.5 found above.
  EXPECT_EQ(v->size, "16");
  EXPECT_EQ(v->mv_amp, "3.283");  // Single-Core Aluminium 16 PVC Trefoil
}

// A size is looked up as the exact text of the table and is refused if the table lacks it, unless
// a typed figure makes the lookup unnecessary. Names of cores and materials are less strict and
// match in any letter case.
TEST(cli_stage_options, sizes_figures_and_numbers) {
  struct c {
    const char* name;
    QStringList args;
    QString size;    // when the options are taken
    QString mv_amp;  // when the options are taken
    QString error;   // a part of the usage error, when they are not
  };
  // The typed figure is kept as text, "0.9570" with its last zero, and is formatted only by the
  // calculation. In the last case the figure would excuse the unknown size, but it is itself
  // refused as negative, so the error is about the figure.
  const c cases[] = {
      {"size the table holds", {"--size", "95"}, "95", "0.347", {}},
      {"size in another letter case of the cable",
       {"--size=16", "--core", "single-core", "--material", "ALUMINIUM", "--formation", "Trefoil"},
       "16",
       "3.5",
       {}},
      {"typed figure over the table's", {"--size", "95", "--mv-amp", "0.9570"}, "95", "0.9570", {}},
      {"typed figure for a size the table lacks", {"--size", "96", "--mv-amp", "1"}, "96", "1", {}},
      {"size the table lacks", {"--size", "96"}, {}, {}, "no size \"96\" for Multi-Core Copper"},
      {"size of another material",
       {"--size", "1.5", "--material", "Aluminium"},
       {},
       {},
       "its sizes are 16, 25, 35,"},
      {"size with blanks", {"--size", " 95"}, {}, {}, "no size \" 95\""},
      {"negative number", {"--voltage", "-5"}, {}, {}, "option --voltage: \"-5\""},
      {"exponent without digits", {"--power=1e"}, {}, {}, "option --power: \"1e\""},
      {"not a number", {"--runs", "nan"}, {}, {}, "option --runs"},
      {"refused figure", {"--size", "96", "--mv-amp", "-1"}, {}, {}, "option --mv-amp"},
  };
  for (const c& x : cases) {
    SCOPED_TRACE(x.name);
    auto v = stage_values_of(x.args);
    // An empty error text marks the cases that are expected to succeed; for the others the size
    // and figure columns are left empty and are not looked at.
    if (x.error.isEmpty()) {
      ASSERT_TRUE(v.ok()) << v.error().toStdString();
      EXPECT_EQ(v->size, x.size);
      EXPECT_EQ(v->mv_amp, x.mv_amp);
    } else {
      ASSERT_FALSE(v.ok());
      EXPECT_TRUE(v.error().contains(x.error)) << v.error().toStdString();
    }
  }
}

// A decoder that takes a leading EF BB BF for a byte order mark drops it, which would change a
// user's value. The cases have it at the start, at the end and twice in a row.
TEST(cli_arguments, keep_every_character_of_the_system_arguments) {
#ifdef Q_OS_WIN
  GTEST_SKIP() << "the wide command line is read there (the cli_program tests)";
#else
  char program[] = "tridano-cli";
  char marked[] = "\xEF\xBB\xBFY";
  char inside[] = "a\xEF\xBB\xBF";
  char twice[] = "\xEF\xBB\xBF\xEF\xBB\xBF";
  char empty[] = "";
  char umlaut[] = "Pl\xC3\xA4nt";
  char* argv[] = {program, marked, inside, twice, empty, umlaut};
  // The program's own name, argv[0], is left out: six arguments go in and five come back, the
  // empty one among them.
  EXPECT_EQ(cli::command_arguments(6, argv),
            (QStringList{QStringLiteral(u"\uFEFFY"), QStringLiteral(u"a\uFEFF"),
                         QStringLiteral(u"\uFEFF\uFEFF"), "", QStringLiteral(u"Pl\u00E4nt")}));
#endif
}

}  // namespace

// --- the conventions of command-line programs, in tridano-cli itself ---------

namespace {

// The version is printed by the program around the commands, so this goes through the executable.
// The unknown option at the end begins like --version and must not be taken for it.
TEST(cli_program, prints_its_version) {
  for (const char* option : {"--version", "-V"}) {
    auto r = run_program({option});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out, "tridano-cli " + CURRENT_VERSION + "\n") << option;
    EXPECT_EQ(r.err, "");
  }
  auto r = run_program({"--help"});
  EXPECT_TRUE(r.out.contains("--version"));
  r = run_program({"--verbose"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.contains("unknown option --verbose")) << r.err.toStdString();
}

// "-" as FILE stands for standard input. The same project is shown once from the file and once
// through a pipe, and the two outputs must be equal.
TEST(cli_program, show_reads_the_project_from_standard_input) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("p.tdn");
  ASSERT_EQ(run_cli({"add", path, "--power", "100", "--size", "95", "--project", "Piped"}).status,
            0);
  const QByteArray project = file_bytes(path);
  auto from_file = run_cli({"show", path, "--json"});
  auto piped = run_program({"show", "-", "--json"}, dir.path(), project);
  EXPECT_EQ(piped.status, 0) << piped.err.toStdString();
  EXPECT_EQ(piped.out, from_file.out);
  EXPECT_TRUE(piped.out.contains("\"Piped\""));
  // "-" must not be taken for a file name in the current folder, which is why the command runs in
  // the temporary folder.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("-")));

  // A piped document is held to the same checks as a file.
  piped = run_program({"show", "-"}, dir.path(), "\xEF\xBB\xBF[]");
  EXPECT_EQ(piped.status, 1);
  EXPECT_TRUE(piped.err.startsWith("Could not load data: ")) << piped.err.toStdString();
  // Empty input is not a JSON document and fails like a damaged file; it does not count as a
  // project without rows.
  piped = run_program({"show", "-"}, dir.path(), "");
  EXPECT_EQ(piped.status, 1);
}

// Both spellings of the output option are tried, since a value joined by an equals sign and a
// separate "-" take different ways through the parser.
TEST(cli_program, report_writes_the_pdf_to_standard_output) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString project = dir.filePath("p.tdn");
  ASSERT_EQ(run_cli({"add", project, "--power", "1", "--project", "Out"}).status, 0);
  const QString work = dir.filePath("work");
  ASSERT_TRUE(QDir().mkpath(work));
  for (const QStringList& output : {QStringList{"-o", "-"}, QStringList{"--output=-"}}) {
    auto r = run_program_bytes(QStringList{"report", project} + output, work);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("%PDF-")) << output.join(' ').toStdString();
    EXPECT_TRUE(r.out.trimmed().endsWith("%%EOF"));
    // No message may be mixed in with a report that goes down a pipe, not even on standard error.
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(QDir(work).isEmpty()) << "no file named \"-\"";
  }
}

// Standard output that takes nothing: on Windows a pipe whose reading end is
// closed, elsewhere the full device; and the system's reason as the command
// passes it on (Windows' C runtime turns "the pipe is being closed" into
// EINVAL).
#ifdef _WIN32
const char* const refused_output_reason = "Invalid argument";
void refuse_output(QProcess& p) {
  // The third member makes the handles inheritable, without which the child process could not use
  // the writing end as its standard output.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, &inherited, 0));
  // With the reading end gone before the child starts, its first write to the pipe fails.
  CloseHandle(reader);
  // QProcess has no call for handing over a ready handle, so the start-up data is changed just
  // before the process is created. STARTF_USESTDHANDLES is needed for the handle to be used at
  // all.
  p.setCreateProcessArgumentsModifier([writer](QProcess::CreateProcessArguments* args) {
    args->inheritHandles = true;
    args->startupInfo->dwFlags |= STARTF_USESTDHANDLES;
    args->startupInfo->hStdOutput = writer;
  });
  // The child has its own copy once it runs, so this process can give up its handle then and not
  // before.
  QObject::connect(&p, &QProcess::started, [writer] { CloseHandle(writer); });
}
#else
const char* const refused_output_reason = "No space left on device";
// Writes to /dev/full fail with the error for a full disk, while opening it succeeds, so the
// program learns of the trouble only when it writes.
void refuse_output(QProcess& p) { p.setStandardOutputFile(QStringLiteral("/dev/full")); }
#endif

// A command whose output is lost must not report success, or a script would go on with an empty
// file. The list has commands that print text and one that writes bytes.
TEST(cli_program, output_that_cannot_be_written_is_no_success) {
#ifndef _WIN32
  if (!QFileInfo(QStringLiteral("/dev/full")).exists()) GTEST_SKIP() << "no full device here";
#endif
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString project = dir.filePath("p.tdn");
  ASSERT_EQ(run_cli({"add", project, "--power", "1"}).status, 0);
  const QStringList commands[] = {{"show", project, "--json"},
                                  {"calc", "--power", "1"},
                                  {"cables"},
                                  {"report", project, "-o", "-"}};
  for (const QStringList& args : commands) {
    // The hook receives the process so that its standard output can be redirected; a redirection
    // takes effect only if it is set before the start.
    const run_to_end::ended e =
        run_to_end::run(QStringLiteral(TRIDANO_CLI), args, {.prepare = refuse_output});
    ASSERT_TRUE(e.finished);
    EXPECT_EQ(e.status, 1) << args.join(' ').toStdString();
    // The system's reason has to reach standard error, which is still connected, so the user
    // learns why the output is missing.
    EXPECT_TRUE(e.err.contains(refused_output_reason))
        << args.join(' ').toStdString() << ": " << e.err.toStdString();
  }
}

TEST(cli_program, arguments_that_qt_takes_for_itself_stay_values) {
  // QCoreApplication removes "-qmljsdebugger=..." from the arguments it is
  // handed; as an option's value it is text like any other.
  auto r = run_program({"calc", "--power", "1", "--from", "-qmljsdebugger=port:1", "--json"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("[\"-qmljsdebugger=port:1\", \"\", ")))
      << r.out.toStdString();
}

// Follows a leading U+FEFF along its whole way: argument, message, saved file, and loading and
// saving again.
TEST(cli_program, arguments_keep_a_leading_byte_order_mark) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("p.tdn");
  const QString marked = QStringLiteral(u"\uFEFFY");
  auto r = run_program({"add", path, "--power", "1", "--from", marked, "--project", marked});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(QStringLiteral(u"Stage 1 added: \uFEFFY -> ")))
      << r.out.toStdString();
  // Brings the file's line ends to plain line feeds, so that one expected text with "\n" in it
  // serves each platform.
  const QByteArray saved = QByteArray(file_bytes(path)).replace("\r\n", "\n");
  // In the file the character is written as an escape, so it can be seen and is not taken for the
  // mark of an encoding.
  EXPECT_TRUE(saved.contains("\"project_name\": \"\\ufeffY\"")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("\n            \"\\ufeffY\",\n")) << saved.toStdString();
  // and the next add, which loads the file, keeps them too
  ASSERT_EQ(run_cli({"add", path, "--power", "2"}).status, 0);
  // Two places hold it, the project's name and the From cell of the first row; the second add gave
  // neither, so the count stays the same.
  EXPECT_EQ(file_bytes(path).count("\\ufeffY"), 2);
}

// --- network and size: the drop at each point, the smallest cable ------------

// The installation of a transformer, a main board, two sub-boards, two motors
// and a lighting circuit, added stage by stage as a user of `add` would.
QString write_plant(const QTemporaryDir& dir) {
  const QString path = dir.filePath("plant.tdn");
  // The order gives the row numbers that later tests use: MDB is row 1, SDB-2 row 3, Lighting row
  // 6. Only the first stage names its core and formation; the later ones take Single-Core and
  // Trefoil from the file, so adding a stage before it or changing its cable changes their figures
  // too.
  const char* stages[] = {
      "--from Transformer --to MDB --power 250 --pf 0.85 --core Single-Core --formation Trefoil "
      "--size 240 --length 40 --runs 2",
      "--from MDB --to SDB-1 --power 120 --pf 0.85 --size 95 --length 60",
      "--from MDB --to SDB-2 --power 80 --pf 0.85 --size 50 --length 80",
      "--from SDB-1 --to Pump --power 45 --pf 0.85 --size 16 --length 70",
      "--from SDB-1 --to Fan --power 30 --pf 0.85 --size 10 --length 50",
      "--from SDB-2 --to Lighting --phase 1-Phase --voltage 230 --power 8 --pf 0.95 --size 6 "
      "--insulation PVC --length 90"};
  for (const char* stage : stages) {
    auto r = run_cli(QStringList{"add", path} + split_args(stage));
    // EXPECT, because this function returns a value; the stage in the message tells which add
    // failed.
    EXPECT_EQ(r.status, 0) << stage << "\n" << r.err.toStdString();
  }
  return path;
}

// Fails the calling test on invalid JSON but returns an object even then, so the checks that
// follow report missing values and do not crash.
QJsonObject parse_object(const QString& text) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
  return doc.object();
}

// Follows the plant from its source to each point. Drops in per cent add up along the path: 0.46 +
// 2.11 + 7.49 = 10.06 for the lighting. The status is 1 as soon as one point is above its limit,
// so a script can use the command as a check.
TEST(cli_network, every_point_worst_first_with_its_limit_and_the_exit_status) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString plant = write_plant(dir);

  // The lighting circuit's 10.06 % is above its 5.33 % (5 % and 65 m of route
  // beyond 100 m at 0.005 % per metre): exit 1.
  auto r = run_cli({"network", plant});
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  const QStringList lines = r.out.split(u'\n');
  ASSERT_GE(lines.size(), 11);
  EXPECT_EQ(lines[0], QStringLiteral("Source: Transformer"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral(
      "Limits: IEC 60364-5-52 edition 3.0 (2009), Annex G, Table G.52.1, for a public")));
  EXPECT_EQ(lines[2], QStringLiteral("Points, worst first:"));
  EXPECT_EQ(lines[3], QStringLiteral("  Point     Stage (%)  VD (%)  Limit (%)  Verdict  "
                                     "Voltage (V)  VD (V)  Length (m)  Path"));
  // The single-phase lighting stage counts 45 m of route (its 90 m loop),
  // and its 230 V under SDB-2's 400 V is one system: its volts are not added
  // to those of the 400 V stages, and it is not marked.
  const char* expected[] = {
      "  Lighting       7.49   10.06       5.33    above       206.86       -       165.0  "
      "Transformer > MDB > SDB-2 > Lighting",
      "  Pump           2.86    4.63       5.35   within       381.48   18.57       170.0  "
      "Transformer > MDB > SDB-1 > Pump",
      "  Fan            2.13    3.90       5.25   within       384.40   15.62       150.0  "
      "Transformer > MDB > SDB-1 > Fan",
      "  SDB-2          2.11    2.57       5.10   within       389.72   10.28       120.0  "
      "Transformer > MDB > SDB-2",
      "  SDB-1          1.31    1.77       5.00   within       392.92    7.11       100.0  "
      "Transformer > MDB > SDB-1",
      "  MDB            0.46    0.46       5.00   within       398.16    1.85        40.0  "
      "Transformer > MDB"};
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(lines[static_cast<qsizetype>(i) + 4], QString::fromUtf8(expected[i]));
  EXPECT_FALSE(r.out.contains(QStringLiteral("marked")));
  EXPECT_TRUE(r.out.endsWith(QStringLiteral(
      "\nWorst point: Lighting: 10.06 % from Transformer, 7.49 % in its own stage; 206.86 V "
      "there; above the limit of 5.33 %\n1 point is above the limit.\n")))
      << r.out.toStdString();

  // An own limit of 11 % holds for every point: exit 0; the JSON names each
  // point's feeder, from which its path follows.
  r = run_cli({"network", plant, "--limit", "11", "--json"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject net = parse_object(r.out);
  EXPECT_EQ(net["own_limit"].toDouble(), 11);
  EXPECT_EQ(net["supply"].toString(), QStringLiteral("Public low-voltage supply"));
  EXPECT_EQ(net["worst"].toString(), QStringLiteral("Lighting"));
  // The JSON repeats the exit status, so a program that reads only the output gets the verdict as
  // well.
  EXPECT_EQ(net["status"].toInt(), 0);
  EXPECT_TRUE(net["followed_in_full"].toBool());
  const QJsonArray points = net["points"].toArray();
  ASSERT_EQ(points.size(), 6);
  // Points are sorted worst first, so the index says nothing about the row; the row number is a
  // field of its own and counts from 1.
  const QJsonObject lighting = points[0].toObject();
  EXPECT_EQ(lighting["row"].toInt(), 6);
  EXPECT_EQ(lighting["feeder"].toString(), QStringLiteral("SDB-2"));
  EXPECT_EQ(lighting["feeder_row"].toInt(), 3);
  EXPECT_EQ(lighting["source"].toString(), QStringLiteral("Transformer"));
  EXPECT_EQ(lighting["stages"].toInt(), 3);
  EXPECT_EQ(lighting["load"].toString(), QStringLiteral("Other uses"));
  EXPECT_EQ(lighting["stage_percent"].toDouble(), 7.49);
  EXPECT_EQ(lighting["percent"].toDouble(), 10.06);
  EXPECT_TRUE(lighting["volts"].isNull());
  EXPECT_EQ(lighting["nominal"].toDouble(), 230);
  EXPECT_EQ(lighting["voltage"].toDouble(), 206.86);
  EXPECT_EQ(lighting["length"].toDouble(), 165);
  EXPECT_EQ(lighting["limit"].toDouble(), 11);
  EXPECT_FALSE(lighting["above_limit"].toBool());
  EXPECT_FALSE(lighting["mixed_voltage"].toBool());
  EXPECT_FALSE(lighting.contains(QStringLiteral("path")));
  // the path back from the feeders
  QStringList path{QStringLiteral("Lighting")};
  // Indexes the points by name, so that each feeder can be looked up as the path is walked
  // backwards.
  QHash<QString, QJsonObject> by_name;
  for (const auto& p : points) by_name.insert(p.toObject()["point"].toString(), p.toObject());
  // Goes from a point to its feeder until the feeder is null. Lighting gives SDB-2, that gives
  // MDB, and MDB has no feeder, so the transformer is not part of this path; it is named in the
  // source field.
  for (QJsonObject p = lighting; !p["feeder"].isNull(); p = by_name[p["feeder"].toString()])
    path.prepend(p["feeder"].toString());
  EXPECT_EQ(path, (QStringList{"MDB", "SDB-2", "Lighting"}));
  // A default QJsonValue is a JSON null: the last point in the list, MDB, starts at a source and
  // not at another row's end.
  EXPECT_EQ(points[5].toObject()["feeder"], QJsonValue());
  EXPECT_EQ(points[1].toObject()["volts"].toDouble(), 18.57);
  EXPECT_TRUE(net["not_followed"].toArray().isEmpty());
  EXPECT_TRUE(net["marked"].toArray().isEmpty());

  // From standard input, with an own limit of exactly the worst drop: not above it.
  r = run_cli({"network", "-", "--limit=10.06"}, QString(), file_bytes(plant));
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("Limit: the project's own, 10.06 % at every point\n")));
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("\nEvery point is within its limit.\n")));
}

// Rows of a project file as the window may leave them; the cells are what
// the network reads.
QString write_rows(const QTemporaryDir& dir, const char* name,
                   const std::vector<QStringList>& rows) {
  // Writes the JSON itself and does not use the project library, so the tests can hold cells such
  // as "nan" or two feeders for one point without a calculation to agree to them.
  const QString path = dir.filePath(QString::fromUtf8(name));
  QJsonArray table;
  for (const QStringList& row : rows) table.append(QJsonArray::fromStringList(row));
  QJsonObject root{{"project_name", "Rows"}, {"table_data", table}};
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  // The file is closed when the function returns, so its bytes are on the disk before the caller's
  // command opens it.
  f.write(QJsonDocument(root).toJson());
  return path;
}

// A full row of 15 cells in which only the names, the voltage, the length and the drop vary. The
// remaining cells are fixed and need not fit the drop: `network` adds up the drops in the cells
// and does not work them out again.
QStringList cells(const char* from, const char* to, const char* volts, const char* length,
                  const char* vd_volts, const char* vd_percent) {
  return {QString::fromUtf8(from),
          QString::fromUtf8(to),
          "3-Phase",
          QString::fromUtf8(volts),
          "0.8",
          "10.0 kW",
          "18.04",
          "1",
          " 95 Copper/XLPE",
          "0.347",
          QString::fromUtf8(length),
          QString::fromUtf8(vd_volts),
          QString::fromUtf8(vd_percent),
          "Multi-Core",
          "Flat"};
}

// Two kinds of bad news are kept apart: a point above its limit gives status 1, and a row that
// could not be followed gives 3, so an unchecked row cannot pass for a good one. If both occur, 1
// wins, and the last line still mentions both.
TEST(cli_network, a_gate_that_cannot_pass_what_it_did_not_check) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct gate_case {
    const char* name;
    std::vector<QStringList> rows;
    int status;
    const char* last_line;
  };
  // Hundredths have no exact binary form, so the first case guards against a sum that is judged
  // above 5 because of its last bit. In "fed_twice" the third row is good in itself but starts at
  // a point with two feeders, so all three rows drop out. In "loop_and_above" rows A and B feed
  // each other and have no source.
  const gate_case cases[] = {
      // 0.09 + 0.68 + 4.23 is 5.00, within 5 %
      {"at_the_limit",
       {cells("T", "A", "400.0", "10.0", "0.36", "0.09"),
        cells("A", "B", "400.0", "10.0", "2.72", "0.68"),
        cells("B", "C", "400.0", "10.0", "16.92", "4.23")},
       0,
       "Every point is within its limit."},
      // a "nan" drop is not followed: not checked, exit 3
      {"nan_cell",
       {cells("T", "MDB", "400.0", "inf", "nan", "nan"),
        cells("T", "Pump", "400.0", "10.0", "4.00", "1.00")},
       3,
       "1 row cannot be followed: the network is not checked in full."},
      {"fed_twice",
       {cells("T", "MDB", "400.0", "10.0", "4.00", "1.00"),
        cells("G", "MDB", "400.0", "10.0", "4.00", "1.00"),
        cells("MDB", "Pump", "400.0", "10.0", "4.00", "1.00")},
       3,
       "3 rows cannot be followed: the network is not checked in full."},
      // above a limit takes precedence
      {"loop_and_above",
       {cells("A", "B", "400.0", "10.0", "4.00", "1.00"),
        cells("B", "A", "400.0", "10.0", "4.00", "1.00"),
        cells("T", "Pump", "400.0", "10.0", "24.00", "6.00")},
       1,
       "1 point is above the limit; 2 rows cannot be followed, the network is not checked in "
       "full."},
      // infinity is a number, above every limit
      {"infinite_drop",
       {cells("T", "Far", "400.0", "inf", "inf", "inf")},
       1,
       "1 point is above the limit."},
  };
  for (const gate_case& c : cases) {
    const QString path = write_rows(dir, c.name, c.rows);
    auto r = run_cli({"network", path});
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(QString::fromUtf8(c.last_line) + u'\n')) << c.name << "\n"
                                                                        << r.out.toStdString();
    r = run_cli({"network", path, "--json"});
    EXPECT_EQ(r.status, c.status) << c.name;
    const QJsonObject net = parse_object(r.out);
    EXPECT_EQ(net["status"].toInt(), c.status) << c.name;
    // The loop case is named because its status of 1 hides the rows that were not followed; the
    // field has to be false there too, while the infinite drop was followed and is true.
    EXPECT_EQ(net["followed_in_full"].toBool(),
              c.status != 3 && std::string(c.name) != "loop_and_above")
        << c.name;
  }
  // Reads the file that the loop above wrote under the case's name, so this has to come after the
  // loop.
  const QJsonArray not_followed =
      parse_object(run_cli({"network", dir.filePath("fed_twice"), "--json"}).out)["not_followed"]
          .toArray();
  ASSERT_EQ(not_followed.size(), 3);
  EXPECT_EQ(not_followed[0].toObject()["problem"].toString(), QStringLiteral("fed_twice"));
  EXPECT_EQ(not_followed[0].toObject()["reason"].toString(),
            QStringLiteral("MDB is fed by rows 1 and 2"));
  // The third row's problem differs from that of the first two: its own feeder is unambiguous in
  // the row, but the point it names could not be resolved.
  EXPECT_EQ(not_followed[2].toObject()["problem"].toString(), QStringLiteral("feeder_unknown"));
  // Index 1 is the "nan_cell" case; a case inserted before it would have to move this index.
  const QString nan_path = write_rows(dir, "nan_cell", cases[1].rows);
  EXPECT_TRUE(run_cli({"network", nan_path})
                  .out.contains(QStringLiteral("  Row 1: VD (V) \"nan\" is not a number\n")));
}

// Names are linked only when they are spelled alike, so "mdb" does not continue from "MDB" and
// becomes a source of its own. The output points out the resemblance, since the result is
// otherwise a network with a stage missing from its path.
TEST(cli_network, sources_names_that_look_alike_and_long_chains) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<QStringList> rows{cells("Transformer", "MDB", "400.0", "10.0", "4.00", "1.00"),
                                cells("mdb", "Pump", "400.0", "10.0", "4.00", "1.00"),
                                cells("Generator", "Fire pump", "400.0", "10.0", "4.00", "1.00")};
  auto r = run_cli({"network", write_rows(dir, "alike", rows)});
  EXPECT_TRUE(r.out.startsWith(
      QStringLiteral("Sources (3): Transformer, mdb ('mdb' looks like 'MDB'), Generator\n")))
      << r.out.toStdString();
  r = run_cli({"network", write_rows(dir, "alike", rows), "--json"});
  const QJsonArray sources = parse_object(r.out)["sources"].toArray();
  ASSERT_EQ(sources.size(), 3);
  EXPECT_EQ(sources[1].toObject()["looks_like"].toString(), QStringLiteral("MDB"));
  // The row number lets the user find the name that is to be corrected.
  EXPECT_EQ(sources[1].toObject()["row"].toInt(), 2);

  // A chain: each line is bounded, whatever the depth, and names are not
  // padded to the widest path.
  rows.clear();
  // 2000 stages in a row, each without a drop. Walking them must not take a depth of calls or a
  // width of line that grows with the chain.
  for (int i = 0; i < 2000; ++i) {
    // The byte arrays are temporaries that live until the end of the statement; cells() copies
    // their text into the row before they go.
    rows.push_back(cells(QByteArray::number(i).constData(), QByteArray::number(i + 1).constData(),
                         "400.0", "1.0", "0.00", "0.00"));
  }
  r = run_cli({"network", write_rows(dir, "chain", rows)});
  EXPECT_EQ(r.status, 0);
  const QStringList lines = r.out.split(u'\n');
  qsizetype longest = 0;
  for (const QString& l : lines) longest = std::max(longest, l.size());
  EXPECT_LT(longest, 200);
  EXPECT_TRUE(r.out.contains(QStringLiteral("  2000  ")));
  // A long path keeps its source and its last points, with an ellipsis between them.
  EXPECT_TRUE(r.out.contains(QStringLiteral("0 > … > 1997 > 1998 > 1999 > 2000\n")));

  // A name of any length pads no other line to it.
  const QByteArray long_name(5000, 'X');
  r = run_cli(
      {"network", write_rows(dir, "long",
                             {cells("T", long_name.constData(), "400.0", "1.0", "4.00", "1.00"),
                              cells("T", "Pump", "400.0", "1.0", "4.00", "1.00")})});
  const QStringList long_lines = r.out.split(u'\n');
  const auto pump = std::find_if(long_lines.begin(), long_lines.end(), [](const QString& l) {
    return l.startsWith(QStringLiteral("  Pump "));
  });
  ASSERT_NE(pump, long_lines.end());
  EXPECT_LT(pump->size(), 200);
}

// Uses one network with 2.00 % at MDB and 3.50 % at the lights, and changes only the data that
// chooses the limit. 3.50 lies above 3 and 3.4 and below 4 and 6, so each change flips the status
// or confirms it.
TEST(cli_network, the_file_s_load_types_supply_and_own_limit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("extras.tdn"));
  std::vector<calc::stage_record> stages{
      calc::stage_record(cells("T", "MDB", "400.0", "10.0", "8.00", "2.00")),
      calc::stage_record(cells("MDB", "Lights", "400.0", "10.0", "6.00", "1.50"),
                         calc::stage_extras{calc::load_type::lighting})};
  project::project_context context;
  context.project_name = QStringLiteral("Extras");
  // Saved through the project library, so that load type, supply and own limit come from the file
  // and not from options.
  ASSERT_TRUE(project::save_project_stages(path, context, stages).ok());
  // Lighting from a public supply: 3 %, and the lights reach 3.50 %.
  auto r = run_cli({"network", path, "--json"});
  EXPECT_EQ(r.status, 1);
  QJsonArray points = parse_object(r.out)["points"].toArray();
  ASSERT_EQ(points.size(), 2);
  EXPECT_EQ(points[0].toObject()["point"].toString(), QStringLiteral("Lights"));
  EXPECT_EQ(points[0].toObject()["load"].toString(), QStringLiteral("Lighting"));
  EXPECT_EQ(points[0].toObject()["limit"].toDouble(), 3);
  // MDB has no load type and counts as other uses, so two points of one network have different
  // limits.
  EXPECT_EQ(points[1].toObject()["limit"].toDouble(), 5);
  // From a private supply: 6 %.
  context.extras.supply = calc::supply::private_supply;
  ASSERT_TRUE(project::save_project_stages(path, context, stages).ok());
  r = run_cli({"network", path});
  EXPECT_EQ(r.status, 0) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("for a private supply;"))) << r.out.toStdString();
  // The project's own limit holds for every point; --limit holds over it.
  context.extras.own_limit_percent = 3.4;
  ASSERT_TRUE(project::save_project_stages(path, context, stages).ok());
  r = run_cli({"network", path, "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(parse_object(r.out)["own_limit"].toDouble(), 3.4);
  r = run_cli({"network", path, "--limit", "4"});
  EXPECT_EQ(r.status, 0);
  // size takes the row's load type: the lights' limit is the own 3.4 %, and
  // without it the private supply's 6 %
  r = run_cli({"size", path, "--to", "Lights", "--power", "8", "--json"});
  EXPECT_EQ(parse_object(r.out)["limit"].toDouble(), 3.4) << r.out.toStdString();
  // Resetting the optional removes the own limit from the file; the supply stays private, and its
  // 6 % for lighting applies again.
  context.extras.own_limit_percent.reset();
  ASSERT_TRUE(project::save_project_stages(path, context, stages).ok());
  r = run_cli({"size", path, "--to", "Lights", "--power", "8", "--json"});
  EXPECT_EQ(parse_object(r.out)["limit"].toDouble(), 6) << r.out.toStdString();
}

// The messages are compared from the start, with the program's and the command's name, except that
// a load error begins with its own text.
TEST(cli_network, failures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = write_rows(dir, "one", {cells("T", "A", "400.0", "10.0", "4.00", "1.00")});
  struct usage_case {
    QStringList args;
    int status;
    const char* err;
  };
  const usage_case cases[] = {
      {{"network"}, 2, "tridano-cli network: missing FILE\n"},
      {{"network", path, path}, 2, "tridano-cli network: only one FILE can be followed\n"},
      {{"network", path, "--limit", "-1"},
       2,
       "tridano-cli network: option --limit: \"-1\" is not a per-cent figure of at least 0\n"},
      {{"network", path, "--limit", "."},
       2,
       "tridano-cli network: option --limit: \".\" is not a per-cent figure of at least 0\n"},
      {{"network", path, "--limit"}, 2, "tridano-cli network: option --limit needs a value\n"},
      {{"network", dir.filePath("missing.tdn")}, 1, "Could not load data: "},
  };
  for (const usage_case& c : cases) {
    auto r = run_cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << r.err.toStdString();
  }
}

TEST(cli_size, the_smallest_size_for_the_lighting_circuit) {
  // The lighting circuit starts at SDB-2, where the plant has reached 2.57 %.
  const QStringList lighting = split_args(
      "size --from SDB-2 --to Lighting --phase 1-Phase --voltage 230 --power 8 --pf 0.95 "
      "--insulation PVC --length 90 --upstream 2.57");
  auto r = run_cli(lighting);
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  // 8 kW at 230 V and pf 0.95 is 36.6 A. On 1.5 mm² that gives 20.345 x 36.6 x 90 / 1000 = 67.04 V
  // or 29.15 %, and 31.72 % with the 2.57 % before the stage. Against 19.5 A the load is 188 %, so
  // this size breaks both rules, and both are named.
  EXPECT_TRUE(r.out.startsWith(
      QStringLiteral("Multi-Core Copper/PVC, limit 5.00 %, drop before the stage 2.57 %, method C "
                     "- clipped direct to a wall\n"
                     "  Size (mm²)  mV/A/m  VD (V)  VD (%)  At Lighting (%)  Iz (A)  Loading (%)\n"
                     "         1.5  20.345   67.04   29.15            31.72    19.5          188  "
                     "over its rating: 36.6 A > 19.5 A; drop 31.72 % > 5 %\n")))
      << r.out.toStdString();
  // The 10 mm² cable carries the current but drops too much, 7.01 %; 16 mm² is the first that
  // passes both rules. The larger sizes are still listed, without a remark.
  EXPECT_TRUE(r.out.contains(QStringLiteral(
      "          10   3.101   10.22    4.44             7.01      63           58  drop 7.01 % > 5 "
      "%\n"
      "          16   1.275    4.20    1.83             4.40      85           43  smallest that "
      "meets both rules\n"
      "          25   0.957    3.15    1.37             3.94     112           33\n")))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(
      QStringLiteral("\nSmallest size within 5.00 % that carries its current: 16 mm², 4.40 % at "
                     "Lighting; Rating 85 A (C, 30 °C, 1 circuit): loaded 43 %\n"
                     "  Tabulated 85 A: IEC 60364-5-52:2009, Table B.52.2, column 6 (method C)\n")))
      << r.out.toStdString();

  // The figures are those `calc` gives for the same stage with that size.
  r = run_cli(lighting + QStringList{"--json"});
  ASSERT_EQ(r.status, 0);
  const QJsonObject s = parse_object(r.out);
  EXPECT_EQ(s["smallest"].toString(), QStringLiteral("16"));
  EXPECT_EQ(s["upstream"].toDouble(), 2.57);
  const QJsonArray candidates = s["candidates"].toArray();
  ASSERT_EQ(candidates.size(), 17);
  // Leaves out the first word, "size", and the last two, "--upstream 2.57", which `calc` does not
  // know. An option added behind --upstream would break this cut.
  QStringList calc_args = lighting.mid(1, lighting.size() - 3);
  auto calc = run_cli(QStringList{"calc"} + calc_args + QStringList{"--size", "16", "--json"});
  ASSERT_EQ(calc.status, 0) << calc.err.toStdString();
  const QJsonArray cells = QJsonDocument::fromJson(calc.out.toUtf8()).array();
  // The candidates have the order of the table: 1.5, 2.5, 4, 6, 10, 16, so index 5 is the chosen
  // size and index 4 the one below it.
  const QJsonObject sixteen = candidates[5].toObject();
  EXPECT_EQ(sixteen["size"].toString(), QStringLiteral("16"));
  // Cells 9, 11 and 12 of the row are the figure, the volts and the per cent. `calc` prints them
  // as text and `size` as numbers, so both are compared as doubles.
  EXPECT_EQ(sixteen["mv_amp"].toDouble(), cells[9].toString().toDouble());
  EXPECT_EQ(sixteen["stage_volts"].toDouble(), cells[11].toString().toDouble());
  EXPECT_EQ(sixteen["stage_percent"].toDouble(), cells[12].toString().toDouble());
  EXPECT_EQ(sixteen["point_percent"].toDouble(), 4.40);
  EXPECT_TRUE(sixteen["within_limit"].toBool());
  EXPECT_FALSE(candidates[4].toObject()["within_limit"].toBool());
}

// When no size is enough the candidates are still given in full, `smallest` is null and the status
// is 1.
TEST(cli_size, no_size_is_enough_and_failures) {
  auto r = run_cli(split_args("size --power 8 --length 1000 --upstream 4.99 --json"));
  EXPECT_EQ(r.status, 1);
  const QJsonObject s = parse_object(r.out);
  EXPECT_TRUE(s["smallest"].isNull());
  EXPECT_EQ(s["candidates"].toArray().size(), 17);
  r = run_cli(split_args("size --power 8 --length 1000 --upstream 4.99"));
  EXPECT_EQ(r.status, 1);
  // 900 m beyond the first 100 m would add 4.5 % at 0.005 % per metre; the limit of 5.50 % shows
  // that the allowance stops at 0.5 %. With 4.99 % used up before the stage, 0.51 % is left for
  // it.
  EXPECT_TRUE(r.out.endsWith(
      QStringLiteral("\nNo size in the cable table keeps the end within 5.50 % and carries its "
                     "current under method C.\n")));

  struct failure_case {
    const char* args;
    int status;
    const char* err;
  };
  // One extra word is taken for FILE, so the complaint is about the missing --row or --to; only a
  // second one is an unknown argument. A cable that the table does not hold is a failure and not a
  // usage error, since the option itself could be read.
  const failure_case cases[] = {
      {"size", 1, "Missing Data: Please fill all electrical parameters.\n"},
      {"size --power 8 --voltage 0", 1, "Error: An unexpected error occurred: division by zero\n"},
      {"size --power 8 --material Gold", 1,
       "Error: The cable table holds no Multi-Core Gold cable.\n"},
      {"size --power 8 --upstream x", 2,
       "tridano-cli size: option --upstream: \"x\" is not a per-cent figure of at least 0"},
      {"size --power 8 --limit 1e", 2, "tridano-cli size: option --limit: \"1e\" is not"},
      {"size --power 8 extra", 2, "tridano-cli size: with FILE, give either --row N or --to POINT"},
      {"size --power 8 one two", 2, "tridano-cli size: unknown argument two"},
      {"size --power 8 --row 1", 2, "tridano-cli size: option --row needs FILE"},
      {"size --power 8 --grouped 0", 2,
       "tridano-cli size: option --grouped: circuits must be a whole number of at least 1"},
      {"size --power 8 --method H", 2,
       "tridano-cli size: option --method: \"H\" is not an installation method"},
  };
  for (const failure_case& c : cases) {
    r = run_cli(split_args(c.args));
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << c.args << "\n"
                                                            << r.err.toStdString();
  }
}

// A 100 kW, 400 V, pf 0.8 load draws 180.42 A; over 5 m every size keeps
// its drop, so the current decides. Iz from IEC 60364-5-52:2009 Table B.52.5
// (copper XLPE, three loaded conductors): column 6 (method C) gives 179 A for
// 50 mm² and 229 A for 70 mm²; column 5 (method B2) 154 A and 194 A.
TEST(cli_size, the_current_decides_a_short_heavy_stage) {
  struct method_case {
    const char* method;
    const char* smallest;
    double iz;
    const char* fails;  // the note of the size below the smallest
  };
  // The load is 180.42 A, so 50 mm² misses by little under C, with 179 A, and clearly under B2. 70
  // mm² is the answer for both, with different ratings.
  const method_case cases[] = {
      {"C", "70", 229, "over its rating: 180.4 A > 179 A"},
      {"B2", "70", 194, "over its rating: 180.4 A > 154 A"},
  };
  for (const method_case& c : cases) {
    // Kept in a named string because split_args takes a pointer, which must stay valid during the
    // call.
    const std::string args =
        std::string("size --power 100 --length 5 --method ") + c.method + " --json";
    auto r = run_cli(split_args(args.c_str()));
    ASSERT_EQ(r.status, 0) << c.method << r.err.toStdString();
    const QJsonObject s = parse_object(r.out);
    EXPECT_EQ(s["method"].toString(), QString::fromLatin1(c.method));
    EXPECT_EQ(s["smallest"].toString(), QString::fromLatin1(c.smallest)) << c.method;
    const QJsonArray candidates = s["candidates"].toArray();
    // 70 mm² is the tenth copper size and so has index 9; index 8 is 50 mm².
    const QJsonObject chosen = candidates[9].toObject();
    EXPECT_EQ(chosen["size"].toString(), QString::fromLatin1(c.smallest));
    EXPECT_EQ(chosen["rating_a"].toDouble(), c.iz) << c.method;
    EXPECT_GE(chosen["rating_a"].toDouble(), 180.42);
    EXPECT_TRUE(chosen["within_rating"].toBool());
    EXPECT_TRUE(chosen["failure"].isNull());
    const QJsonObject below = candidates[8].toObject();
    // The size below keeps the drop and fails on the current alone, which shows that the two rules
    // are judged separately.
    EXPECT_TRUE(below["within_limit"].toBool());
    EXPECT_FALSE(below["within_rating"].toBool());
    EXPECT_EQ(below["failure"].toString(), QString::fromUtf8(c.fails)) << c.method;
  }
  // The default method is C; the default behaviour matches it.
  auto r = run_cli(split_args("size --power 100 --length 5"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.contains(QStringLiteral(
      "Smallest size within 5.00 % that carries its current: 70 mm², 0.09 % at the end")))
      << r.out.toStdString();

  // A method not given for the cable rates no size: nothing is chosen.
  r = run_cli(split_args("size --power 100 --length 5 --method A1 --json"));
  EXPECT_EQ(r.status, 1);
  const QJsonObject none = parse_object(r.out);
  EXPECT_TRUE(none["smallest"].isNull());
  const QJsonObject first = none["candidates"].toArray()[0].toObject();
  EXPECT_TRUE(first["rating_a"].isNull());
  EXPECT_TRUE(first["failure"].toString().startsWith(QStringLiteral("no rating in the table: ")));
}

// `rating` judges one cable that is given, where `size` looks for one. Its status is 0 within the
// rating, 1 over it and 3 where there is none to compare with.
TEST(cli_rating, rates_the_stage_under_its_conditions) {
  // 50 mm² under B2 at 40 °C with 3 circuits: 154 A (Table B.52.5, column 5)
  // x 0.91 (Table B.52.14, XLPE, 40 °C) x 0.70 (Table B.52.17, item 1, 3 circuits).
  auto r = run_cli(
      split_args("rating --power 100 --size 50 --method b2 --ambient 40 --grouped 3 --json"));
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  QJsonObject o = parse_object(r.out);
  EXPECT_EQ(o["method"].toString(), QStringLiteral("B2"));
  EXPECT_EQ(o["current_a"].toDouble(), 180.42);
  EXPECT_EQ(o["table_a"].toDouble(), 154);
  EXPECT_EQ(o["factors"].toObject()["ambient"].toDouble(), 0.91);
  EXPECT_EQ(o["factors"].toObject()["grouping"].toDouble(), 0.70);
  // The soil factor is left out altogether for a cable that is not in the ground, so that it
  // cannot be read as a factor of 1 that was applied.
  EXPECT_FALSE(o["factors"].toObject().contains("soil"));
  // A product of three decimal fractions is not exact in binary, so it is compared with a small
  // tolerance.
  EXPECT_NEAR(o["rating_a"].toDouble(), 154 * 0.91 * 0.70, 1e-9);
  EXPECT_FALSE(o["within"].toBool());
  EXPECT_EQ(o["sources"].toObject()["table"].toString(),
            QStringLiteral("IEC 60364-5-52:2009, Table B.52.5, column 5 (method B2)"));

  // Two runs: each carries half the current and both count in the grouping.
  r = run_cli(split_args("rating --power 100 --size 35 --runs 2 --json"));
  o = parse_object(r.out);
  // 180.42 / 2 = 90.21 A for each run. The circuits were not given, so the two runs alone make the
  // count 2.
  EXPECT_EQ(o["current_a"].toDouble(), 90.21);
  EXPECT_EQ(o["circuits"].toInt(), 2);

  // In the ground the soil counts; a design current is the current itself.
  r = run_cli(split_args("rating --unit A --power 60 --size 10 --method D1 --soil 2.5 --json"));
  // With unit A the power option is the current, so neither voltage nor power factor changes it.
  o = parse_object(r.out);
  EXPECT_EQ(o["current_a"].toDouble(), 60);
  EXPECT_TRUE(o["factors"].toObject().contains("soil"));
  // No ambient temperature was given; in the ground it starts from 20 °C, while the methods above
  // ground show 30 °C.
  EXPECT_EQ(o["ambient_c"].toDouble(), 20);

  // No rating: null, and its own status.
  r = run_cli(split_args("rating --power 10 --size 400 --json"));
  // A cable without a rating is neither within nor over it, so `within` is null and not false, and
  // the status differs from that of an overloaded cable.
  EXPECT_EQ(r.status, 3);
  o = parse_object(r.out);
  EXPECT_TRUE(o["rating_a"].isNull());
  EXPECT_TRUE(o["within"].isNull());
  EXPECT_TRUE(o["reason"].toString().startsWith(QStringLiteral("No rating in the table: ")));

  r = run_cli(split_args("rating --power 10 --size 16"));
  EXPECT_EQ(r.status, 0);
  // 10 kW is 18.04 A, and 18.04 / 96 is 19 % when rounded.
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("Rating 96 A (C, 30 °C, 1 circuit): loaded 19 %\n")))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("Within its rating.\n")));
  r = run_cli(split_args("rating --power 10 --soil 0"));
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.startsWith(QStringLiteral("tridano-cli rating: option --soil: ")));
}

// Puts the rating of each stage and the drop at each point into one verdict. The file grows as the
// test goes on, so later checks depend on the adds before them.
TEST(cli_check, every_stage_against_its_rating_and_every_point_against_the_limit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("PLANT.tdn");
  // A fatal assertion inside the lambda leaves only the lambda; the test then goes on with a file
  // that lacks the stage.
  const auto add = [&](const char* args) {
    auto r = run_cli(QStringList{"add", path} + split_args(args));
    ASSERT_EQ(r.status, 0) << args << r.err.toStdString();
  };
  // 180.42 A: within on 95 mm² (278 A under C); on 16 mm² (96 A) over.
  add("--from Source --to MDB --power 100 --size 95 --length 50");
  auto r = run_cli({"check", path});
  EXPECT_EQ(r.status, 0) << r.out.toStdString();
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("Every stage and point is within.\n")));

  add("--from MDB --to Pump --power 100 --size 16 --length 20");
  r = run_cli({"check", path, "--json"});
  EXPECT_EQ(r.status, 1);
  QJsonObject o = parse_object(r.out);
  // Stages are named by their row, counted from 1, so 2 is the stage just added. Points are named
  // by their text, as the next check shows.
  EXPECT_EQ(o["failing_stages"].toArray(), (QJsonArray{2}));
  EXPECT_TRUE(o["failing_points"].toArray().isEmpty());
  // Index 1 is the second stage: 16 mm² under method C is rated 96 A, about half of what it has to
  // carry.
  EXPECT_EQ(o["stages"].toArray()[1].toObject()["rating_a"].toDouble(), 96);

  // A limit the drop exceeds names the point.
  r = run_cli({"check", path, "--json", "--limit", "1"});
  EXPECT_EQ(r.status, 1);
  // MDB has about 0.78 % and stays below the limit of 1 %, so only the point behind it is named.
  EXPECT_EQ(parse_object(r.out)["failing_points"].toArray(), (QJsonArray{"Pump"}));

  // Only rows that cannot be rated or followed: status 3. The stage's own
  // conditions are kept in the file and used by check.
  const QString other = dir.filePath("OTHER.tdn");
  ASSERT_EQ(run_cli(QStringList{"add", other} +
                    split_args("--from A --to B --power 10 --size 400 --length 10"))
                .status,
            0);
  ASSERT_EQ(run_cli(QStringList{"add", other} +
                    split_args("--from B --to C --power 5 --size 4 --length 10 --method B2 "
                               "--grouped 4"))
                .status,
            0);
  r = run_cli({"check", other, "--json"});
  EXPECT_EQ(r.status, 3) << r.out.toStdString();
  o = parse_object(r.out);
  // The 400 mm² stage has no rating, and nothing else is wrong, so the status is 3. Had a stage
  // been overloaded, the status would not be this one.
  EXPECT_EQ(o["unrated_stages"].toArray(), (QJsonArray{1}));
  EXPECT_TRUE(
      o["stages"].toArray()[1].toObject()["text"].toString().startsWith(QStringLiteral("Rating ")))
      << r.out.toStdString();
  // Method and grouping were given to `add` and not to `check`, so they can only have come from
  // the file.
  EXPECT_TRUE(o["stages"].toArray()[1].toObject()["text"].toString().contains(
      QStringLiteral("(B2, 30 °C, 4 circuits)")));
  // Reads the raw file, since what is tested here is how the conditions are stored and not how a
  // command shows them.
  const QJsonObject saved = QJsonDocument::fromJson([&] {
                              QFile f(other);
                              f.open(QIODevice::ReadOnly);
                              return f.readAll();
                            }())
                                .object();
  const QJsonArray stage_data = saved["stage_data"].toArray();
  ASSERT_EQ(stage_data.size(), 2);
  // The list has one entry for each row, in the same order; a stage without conditions of its own
  // holds its place with a null.
  EXPECT_TRUE(stage_data[0].isNull());
  EXPECT_EQ(stage_data[1].toObject()["method"].toString(), QStringLiteral("B2"));
  EXPECT_EQ(stage_data[1].toObject()["circuits"].toInt(), 4);

  r = run_cli({"check"});
  EXPECT_EQ(r.status, 2);
  r = run_cli({"check", dir.filePath("missing.tdn")});
  EXPECT_EQ(r.status, 1);
}

// Runs the same arguments through both commands and compares their whole output, so a change to
// the failure format of one alone is noticed.
TEST(cli_size, json_prints_the_failure_object_as_calc_does) {
  for (const char* args : {"size --power 8 --voltage 0 --json", "size --json"}) {
    auto size = run_cli(split_args(args));
    QStringList calc_args = split_args(args);
    calc_args[0] = QStringLiteral("calc");
    auto calc = run_cli(calc_args);
    EXPECT_EQ(size.status, 1) << args;
    // Without this check two empty outputs would count as equal.
    EXPECT_FALSE(size.out.isEmpty()) << args;
    EXPECT_EQ(size.out, calc.out) << args;
    EXPECT_EQ(size.err, calc.err) << args;
  }
  const QJsonObject failure =
      parse_object(run_cli(split_args("size --power 8 --voltage 0 --json")).out);
  EXPECT_EQ(failure["kind"].toString(), QStringLiteral("error"));
  EXPECT_EQ(failure["message"].toString(),
            QStringLiteral("An unexpected error occurred: division by zero"));
}

// With FILE the stage, its cable and the drop in front of it come from the project, so nothing has
// to be typed twice. The two ways of choosing the row must give the same output.
TEST(cli_size, a_stage_of_the_project_with_the_drop_where_it_starts) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString plant = write_plant(dir);
  // Row 6 is the lighting circuit; SDB-2, where it starts, has reached 2.57 %
  // after 120 m of route, so its limit is 5 % + 65 m x 0.005 %. Its cable is
  // the row's (add took the file's single-core Trefoil), and its own size, 6,
  // gives the network's 10.06 %.
  for (const QStringList& choose : {QStringList{"--row", "6"}, QStringList{"--to", "Lighting"}}) {
    auto r = run_cli(QStringList{"size", plant} + choose);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral(
        "Single-Core Copper/PVC, Trefoil, limit 5.33 %, drop before the stage 2.57 %, method C - "
        "clipped direct to a wall\n")))
        << r.out.toStdString();
    // With its own size of 6 mm² the stage drops 5.226 x 36.6 x 90 / 1000 = 17.22 V or 7.49 %, and
    // 2.57 + 7.49 = 10.06 %. Its current is within the 46 A, so only the drop is named.
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("           6   5.226   17.22    7.49            "
                                      "10.06      46           80  drop 10.06 % > 5.33 %\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("\nSmallest size within 5.33 % that carries its current: 25 mm², 4.43 % at "
                       "Lighting; Rating 112 A (C, 30 °C, 1 circuit): loaded 33 %\n")))
        << r.out.toStdString();
  }
  // given stage options replace the row's; the own limit holds
  auto r = run_cli({"size", plant, "--row", "6", "--length", "30", "--limit", "4", "--json"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject s = parse_object(r.out);
  EXPECT_EQ(s["limit"].toDouble(), 4);
  EXPECT_EQ(s["upstream"].toDouble(), 2.57);
  EXPECT_EQ(s["smallest"].toString(), QStringLiteral("16"));
  // the volts upstream are of another level: not added to the lighting's
  EXPECT_TRUE(s["candidates"].toArray()[0].toObject()["point_volts"].isNull());
  // at the source nothing is upstream
  r = run_cli({"size", plant, "--to", "MDB", "--json"});
  EXPECT_EQ(parse_object(r.out)["upstream"].toDouble(), 0);
  // With no drop upstream and a single voltage level, the volts at the point are those of the
  // stage alone, so the two fields must agree for the first candidate.
  EXPECT_EQ(parse_object(r.out)["candidates"].toArray()[0].toObject()["point_volts"].toDouble(),
            parse_object(r.out)["candidates"].toArray()[0].toObject()["stage_volts"].toDouble());

  // MDB has two feeders here, so there is no single drop at the place where row 3 starts.
  const QString twice = write_rows(dir, "twice",
                                   {cells("T", "MDB", "400.0", "10.0", "4.00", "1.00"),
                                    cells("G", "MDB", "400.0", "10.0", "4.00", "1.00"),
                                    cells("MDB", "Pump", "400.0", "10.0", "4.00", "1.00")});
  struct failure_case {
    QStringList args;
    int status;
    const char* err;
  };
  // Row numbers run from 1 to the number of rows and must be whole, so 0, 7 and 1.5 are refused
  // for six rows. --upstream is refused together with FILE because the project already answers
  // that question. A point that does not exist is status 1: only a look into the file can tell.
  const failure_case cases[] = {
      {{"size", plant}, 2, "tridano-cli size: with FILE, give either --row N or --to POINT"},
      {{"size", plant, "--row", "1", "--to", "MDB"}, 2, "tridano-cli size: with FILE, give either"},
      {{"size", plant, "--row", "0"},
       2,
       "tridano-cli size: option --row: \"0\" is no row of the project (it has 6)"},
      {{"size", plant, "--row", "7"}, 2, "tridano-cli size: option --row: \"7\" is no row"},
      {{"size", plant, "--row", "1.5"}, 2, "tridano-cli size: option --row: \"1.5\" is no row"},
      {{"size", plant, "--row", "1", "--upstream", "1"},
       2,
       "tridano-cli size: option --upstream: with FILE the drop before the stage is the "
       "project's"},
      {{"size", plant, "--to", "Nowhere"},
       1,
       "tridano-cli size: no row of the project ends at "
       "Nowhere\n"},
      {{"size", twice, "--to", "Pump"},
       1,
       "tridano-cli size: the drop where row 3 starts cannot be followed: the point MDB that it "
       "starts from cannot be followed\n"},
      {{"size", dir.filePath("missing.tdn"), "--row", "1"}, 1, "tridano-cli size: Could not load"},
  };
  for (const failure_case& c : cases) {
    r = run_cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err)))
        << c.args.join(' ').toStdString() << "\n"
        << r.err.toStdString();
  }
}

// Without a file the stage's load type and the supply come from the options:
// the limit at its To point is Annex G's for them, an own limit over both.
TEST(cli_size, the_load_type_and_the_supply_choose_the_limit) {
  struct limit_case {
    const char* name;
    QStringList options;
    double limit;
  };
  // Annex G has four base limits here: 3 and 5 % for lighting and other uses on a public supply, 6
  // and 8 % on a private one. The texts of the window are accepted beside the short words, in any
  // letter case.
  const limit_case cases[] = {
      {"other uses from a public supply by default", {}, 5},
      {"lighting", {"--load-type", "lighting"}, 3},
      {"other uses from a private supply", {"--supply", "private"}, 8},
      {"lighting from a private supply", {"--load-type", "Lighting", "--supply", "PRIVATE"}, 6},
      {"the window's texts", {"--load-type", "Other uses", "--supply", "Private supply"}, 8},
      {"other uses given", {"--load-type", "other-uses", "--supply", "public"}, 5},
      {"an own limit over both", {"--load-type", "lighting", "--limit", "4"}, 4},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.name);
    // 20 m of route: no allowance
    const auto r = run_cli(split_args("size --power 8 --length 20 --json") + c.options);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(parse_object(r.out)["limit"].toDouble(), c.limit);
  }
  // The allowance beyond 100 m comes on top: 3 % + 50 m x 0.005 %.
  auto r = run_cli(split_args("size --power 8 --length 150 --load-type lighting"));
  EXPECT_TRUE(r.out.contains(QStringLiteral(", limit 3.25 %, "))) << r.out.toStdString();

  // The empty value is among the refused ones: an option that is given must say something and does
  // not fall back on the default.
  const std::pair<QStringList, const char*> refused[] = {
      {{"--load-type", "street"},
       "tridano-cli size: option --load-type: \"street\" is not \"lighting\" or \"other-uses\""},
      {{"--load-type", ""}, "tridano-cli size: option --load-type: \"\" is not"},
      {{"--supply", "mains"},
       "tridano-cli size: option --supply: \"mains\" is not \"public\" or \"private\""},
  };
  for (const auto& [options, err] : refused) {
    r = run_cli(split_args("size --power 8") + options);
    EXPECT_EQ(r.status, 2) << options.join(' ').toStdString();
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(err))) << r.err.toStdString();
  }
}

// With a file the row's load type and the project's supply, which the options replace.
TEST(cli_size, the_options_replace_the_row_s_load_type_and_the_project_s_supply) {
  // The base limit moves with the options while the allowance for the route stays the same, so the
  // three results differ by the base alone: 5, 3 and 8 %.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString plant = write_plant(dir);
  // The lighting circuit's route is 165 m: 65 m beyond 100 m add 0.325 %. The
  // JSON gives the limit as shown, to hundredths.
  constexpr double shown = 0.005 + 1e-9;
  const auto limit_of = [&](const QStringList& options) {
    const auto r = run_cli(QStringList{"size", plant, "--to", "Lighting", "--json"} + options);
    // Checked within the helper, so that a remark or an error cannot hide behind a limit that
    // happens to be right.
    EXPECT_EQ(r.err, QString());
    return parse_object(r.out)["limit"].toDouble();
  };
  EXPECT_NEAR(limit_of({}), 5.325, shown);
  EXPECT_NEAR(limit_of({"--load-type", "lighting"}), 3.325, shown);
  EXPECT_NEAR(limit_of({"--supply", "private"}), 8.325, shown);
  // The file's own: a lighting row in a project of a private supply, 120 m
  // of route to SDB-2 and half its 10 m loop.
  auto r = run_cli({"add", plant, "--from", "SDB-2", "--to", "Lamp", "--phase", "1-Phase",
                    "--voltage", "230", "--power", "1", "--length", "10", "--load-type", "lighting",
                    "--supply", "private"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  r = run_cli({"size", plant, "--to", "Lamp", "--json"});
  // 120 m to SDB-2 and 5 m of the lamp's own make 125 m, so the 6 % for lighting on a private
  // supply grows by 25 x 0.005 = 0.125 %.
  EXPECT_NEAR(parse_object(r.out)["limit"].toDouble(), 6.125, shown);
}

// "add" keeps the load type given with the stage and the supply given with
// the project; other uses and the public supply are what a file without
// them means, and a file given neither stays as before.
TEST(cli_add, keeps_the_load_type_and_the_supply_given) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("circuit.tdn"));
  // Each call adds a row to the same file, so the row counts below include the adds before them.
  const auto add = [&](const QStringList& options) {
    return run_cli(QStringList{"add", path, "--power", "10", "--length", "10"} + options);
  };
  auto r = add({"--to", "Motor"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A file without any extra data must not carry the key, so that its contents stay what they were
  // before such data existed.
  EXPECT_FALSE(file.readAll().contains("format_version"));
  // The handle is given up before the next add writes to the same path.
  file.close();

  r = add({"--from", "Motor", "--to", "Lamp", "--load-type", "lighting", "--supply", "private"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  r = add({"--from", "Motor", "--to", "Socket", "--load-type", "other-uses"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  auto loaded = project::load_project_file(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  ASSERT_EQ(loaded->rows.size(), 3u);
  EXPECT_TRUE(loaded->rows[0].extras().empty());
  EXPECT_EQ(loaded->rows[1].extras().load, calc::load_type::lighting);
  // "other-uses" was given explicitly and is still stored as nothing, because it means the same as
  // no entry.
  EXPECT_TRUE(loaded->rows[2].extras().empty());
  EXPECT_EQ(loaded->context->extras.supply, calc::supply::private_supply);  // kept without --supply

  // A refused value writes nothing; the public supply again keeps none.
  r = add({"--to", "Spare", "--supply", "grid"});
  EXPECT_EQ(r.status, 2);
  r = add({"--from", "Motor", "--to", "Spare", "--supply", "public"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  loaded = project::load_project_file(path);
  ASSERT_TRUE(loaded.ok());
  // Three rows and the one just added: the refused add before it left no row behind.
  EXPECT_EQ(loaded->rows.size(), 4u);
  // Choosing the public supply takes the entry out of the file again, so a project can return to
  // its plain form.
  EXPECT_FALSE(loaded->context->extras.supply.has_value());

  const QString help = run_cli({"add", "--help"}).out;
  EXPECT_TRUE(
      help.contains(QStringLiteral("(default: \"other-uses\", kept as a stage without a "
                                   "load type)")))
      << help.toStdString();
  EXPECT_TRUE(help.contains(QStringLiteral("default: the file's supply")));
  const QString size_help = run_cli({"size", "--help"}).out;
  EXPECT_TRUE(
      size_help.contains(QStringLiteral("(default: \"other-uses\"; with FILE: the row's)")));
  EXPECT_TRUE(size_help.contains(QStringLiteral("default: \"public\"; with FILE: the project's")));
  // Without a file the limit is that of other uses from a public supply, and the help says so.
  EXPECT_TRUE(size_help.contains(
      QStringLiteral("Without FILE the stage counts as \"other uses\" from a public low-voltage "
                     "supply unless\n--load-type and --supply say otherwise")))
      << size_help.toStdString();
  // Section 0 is the first line, the usage line; the option must appear there and not only in the
  // list below it.
  EXPECT_TRUE(size_help.section(u'\n', 0, 0).contains(QStringLiteral("[--load-type TYPE]")));
}

// The same stage options appear in two help texts with different defaults, since `add` looks into
// the file first. A bare "(default)" mark would be wrong for `add`, so neither text may contain
// one.
TEST(cli_help, add_says_where_each_choice_comes_from) {
  const QString add = run_cli({"add", "--help"}).out;
  EXPECT_FALSE(add.contains(QStringLiteral("(default)"))) << add.toStdString();
  EXPECT_TRUE(add.contains(QStringLiteral(
      "\"3-Phase\" or \"1-Phase\" (default: the file's choice; \"3-Phase\" in a new file)")))
      << add.toStdString();
  EXPECT_TRUE(add.contains(QStringLiteral("system voltage in V (default 400)")));
  const QString calc = run_cli({"calc", "--help"}).out;
  EXPECT_FALSE(calc.contains(QStringLiteral("(default)")));
  EXPECT_TRUE(calc.contains(QStringLiteral("\"3-Phase\" or \"1-Phase\" (default \"3-Phase\")")));
  EXPECT_TRUE(calc.contains(QStringLiteral(
      "cross-section in mm2 (default: the first size of the core type and material)")));
}

// The blanks around the command names in the first check tie them to the list of commands, where a
// mention of the words in running text would not match.
TEST(cli_help, describes_network_and_size) {
  auto r = run_cli({"--help"});
  EXPECT_TRUE(r.out.contains(QStringLiteral("  network   ")) &&
              r.out.contains(QStringLiteral("  size      ")));
  r = run_cli({"network", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      r.out.startsWith(QStringLiteral("usage: tridano-cli network FILE [--limit PCT] [--json]")));
  r = run_cli({"size", "--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* o : {"--power", "--core", "--limit", "--upstream", "--json"})
    EXPECT_TRUE(r.out.contains(QString::fromLatin1(o))) << o;
}

}  // namespace

// ---------------------------------------------------------------- text tables

TEST(text_table, pads_each_column_to_its_widest_cell) {
  const std::vector<QStringList> rows{
      {"Size", "mV/A/m", "note"}, {"1.5", "20.341"}, {"400", "0.1"}};
  using cli::text_align;
  // The first column is 4 wide and the second 6, with two blanks between them. "400" gets one
  // blank of padding, two of gap and three before the right-aligned "0.1". Blanks at the end of a
  // line are cut off by default.
  EXPECT_EQ(cli::text_table(rows, {{text_align::left}, {text_align::right}}),
            (QStringList{"Size  mV/A/m  note", "1.5   20.341", "400      0.1"}));
  // A least width, an indent, no gap, and the blanks at the end kept.
  EXPECT_EQ(cli::text_table(rows, {{text_align::left, 5}, {text_align::left}},
                            {QStringLiteral("> "), QString(), false}),
            (QStringList{"> Size mV/A/mnote", "> 1.5  20.341", "> 400  0.1   "}));
  // Without rows there are no lines, even though a column format is given.
  EXPECT_TRUE(cli::text_table({}, {{}}).isEmpty());
}

// "add" keeps what the file holds besides its cells: the project's and every
// stage's extra data.
TEST(cli_add, keeps_the_extra_data_of_the_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("plant.tdn"));
  project::project_context context;
  // The public supply and the other uses below are what an empty entry would mean as well. They
  // are set explicitly because the test is about keeping what is in the file, and a save that
  // dropped entries equal to the default would fail it.
  context.extras.supply = calc::supply::public_low_voltage;
  std::vector<calc::stage_record> stages{calc::stage_record(worked::examples[0].row())};
  stages[0].set_extras({calc::load_type::other_uses});
  // Written by the project library, since `add` itself would store nothing for these two values.
  ASSERT_TRUE(project::save_project_stages(path, context, stages).ok());
  const auto r = run_cli({QStringLiteral("add"), path, QStringLiteral("--power"),
                          QStringLiteral("10"), QStringLiteral("--to"), QStringLiteral("Lamp")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const auto loaded = project::load_project_file(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->context->extras, context.extras);
  ASSERT_EQ(loaded->rows.size(), 2u);
  EXPECT_EQ(loaded->rows[0].extras().load, calc::load_type::other_uses);
  // The new stage gets no data of its own and does not inherit that of the row before it.
  EXPECT_TRUE(loaded->rows[1].extras().empty());
  EXPECT_EQ(loaded->rows[1].text(calc::cell::to), QStringLiteral("Lamp"));
}
