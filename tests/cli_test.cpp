#include <gtest/gtest.h>

#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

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
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  text.replace(QStringLiteral("\n"), QStringLiteral("<LF>\n"));
  text.replace(QStringLiteral("\r"), QStringLiteral("\n"));
#endif
  return text;
}

run_result run_cli(const QStringList& args, const QString& working_dir = QString()) {
  QProcess p;
  if (!working_dir.isEmpty()) p.setWorkingDirectory(working_dir);
  p.start(QStringLiteral(TRIDANO_CLI), args);
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          text_lines(p.readAllStandardOutput()), text_lines(p.readAllStandardError())};
}

QStringList split_args(const char* line) {
  return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}

TEST(cli_calc, worked_examples_as_json) {
  struct c {
    const char* args;
    const char* cells;
  };
  const c cases[] = {
      {"calc --power 100 --size 95 --from Source --to Load --json",
       R"(["Source", "Load", "3-Phase", "400.0", "0.8", "100.0 kW", "180.42", "1", " 95 Copper/XLPE", "0.347", "50.0", "3.13", "0.78", "Multi-Core", "Flat"])"},
      {"calc --power 100 --size 95 --from Source --to Load --unit kVA --json",
       R"(["Source", "Load", "3-Phase", "400.0", "0.8", "100.0 kVA", "144.34", "1", " 95 Copper/XLPE", "0.347", "50.0", "2.50", "0.63", "Multi-Core", "Flat"])"},
      {"calc --from Source --to Load --phase 1-Phase --voltage 230 --power 5 --unit kVA --pf 0.9 "
       "--core Single-Core --material Aluminium --size 16 --insulation PVC --formation Trefoil "
       "--length 30 --runs 2.7 --json",
       R"(["Source", "Load", "1-Phase", "230.0", "0.9", "5.0 kVA", "21.74", "2", " 16 Aluminium/PVC", "3.283", "30.0", "1.07", "0.47", "Single-Core", "Trefoil"])"},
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

TEST(cli_calc, listing_shows_the_13_cells_with_headings) {
  auto r = run_cli(split_args("calc --power 100 --size 95 --from Source --to Load"));
  ASSERT_EQ(r.status, 0);
  const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 13);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("From")) &&
              lines[0].endsWith(QStringLiteral("Source")));
  EXPECT_TRUE(lines[8].startsWith(QStringLiteral("Cable (mm²)")));
  EXPECT_TRUE(lines[8].endsWith(QStringLiteral("  95 Copper/XLPE")));
  EXPECT_TRUE(lines[12].startsWith(QStringLiteral("VD (%)")) &&
              lines[12].endsWith(QStringLiteral("0.78")));
}

TEST(cli_calc, failures_and_usage_errors) {
  struct c {
    const char* args;
    int status;
    const char* err_part;
    const char* out;
  };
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
      {"calc --power 1 --voltage 0 --pf inf --json", 1, "Error: An unexpected error occurred:",
       "{\"kind\": \"error\", \"title\": \"Error\", \"message\": \"An unexpected error occurred: "
       "division by zero\"}\n"},
      // an unknown cable has no figure: the field stays empty, as in the panel
      {"calc --power 1 --size 7", 1, "Please enter a valid number for mV/AMP/Meter.", ""},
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
    EXPECT_EQ(r.out, QString::fromUtf8(x.out)) << x.args;
    if (x.status == 2) {
      EXPECT_EQ(r.err.count(QLatin1Char(10)), 1) << "one-line hint: " << x.args;
    }
  }
}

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
  EXPECT_LT(r.out.indexOf(QStringLiteral("\"4\": {\"PVC\"")),
            r.out.indexOf(QStringLiteral("\"10\": {\"PVC\"")));
}

TEST(cli_cables, text_listing_of_one_part) {
  auto r = run_cli(split_args("cables --core multi-core --material aluminium"));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2 + 12);
  EXPECT_EQ(lines[0], QStringLiteral("Multi-Core, Aluminium (mV/A/m)"));
  EXPECT_EQ(lines[2].simplified(), QStringLiteral("16 3.263 3.479"));
  EXPECT_EQ(lines.last().simplified(), QStringLiteral("400 0.208 0.211"));
}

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
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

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
  for (const QJsonValue& v : array.toArray()) out << v.toString();
  return out;
}

TEST(cli_project, add_then_show_round_trips_the_worked_examples) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("PLANT.tdn");
  const char* const adds[] = {
      "--power 100 --size 95 --from Source --to Load --project Plant",
      "--power 100 --size 95 --from Source --to Load --unit kVA",
      "--from Source --to Load --phase 1-Phase --voltage 230 --power 5 --unit kVA --pf 0.9 "
      "--core Single-Core --material Aluminium --size 16 --insulation PVC --formation Trefoil "
      "--length 30 --runs 2.7",
      // back to the first row's choices, which the file no longer holds
      "--power 100 --size 95 --from Source --to Load --mv-amp 0.9570 --length 120 --runs 2 --phase "
      "3-Phase "
      "--unit kW --core Multi-Core --material Copper --insulation XLPE --formation Flat",
  };
  for (const char* a : adds) {
    auto r = run_cli(QStringList{QStringLiteral("add"), path} + split_args(a));
    ASSERT_EQ(r.status, 0) << a << "\n" << r.err.toStdString();
  }
  const QJsonObject shown = show_json(path);
  const QJsonArray rows = shown["table_data"].toArray();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(strings(rows[0]), (QStringList{"Source", "Load", "3-Phase", "400.0", "0.8", "100.0 kW",
                                           "180.42", "1", " 95 Copper/XLPE", "0.347", "50.0",
                                           "3.13", "0.78", "Multi-Core", "Flat"}));
  EXPECT_EQ(strings(rows[1])[5], "100.0 kVA");
  EXPECT_EQ(strings(rows[1]).mid(11, 2), (QStringList{"2.50", "0.63"}));
  EXPECT_EQ(strings(rows[2]), (QStringList{"Source", "Load", "1-Phase", "230.0", "0.9", "5.0 kVA",
                                           "21.74", "2", " 16 Aluminium/PVC", "3.283", "30.0",
                                           "1.07", "0.47", "Single-Core", "Trefoil"}));
  EXPECT_EQ(strings(rows[3]).mid(6, 7),
            (QStringList{"180.42", "2", " 95 Copper/XLPE", "0.957", "120.0", "10.36", "2.59"}));

  const QJsonObject context = shown["project_context"].toObject();
  EXPECT_EQ(context["project_name"].toString(), "Plant");  // kept from the first add
  EXPECT_EQ(context["p_unit"].toString(), "kW");
  EXPECT_EQ(context["core_type"].toString(), "Multi-Core");
  const QJsonObject totals = shown["totals"].toObject();
  EXPECT_EQ(totals["text"].toString(), "Total VD: 17.06 V (4.47%)");
  EXPECT_DOUBLE_EQ(totals["percent"].toDouble(), 4.47);
  EXPECT_EQ(totals["colour"].toString(), "white");

  // The file is the project file's own layout: runs are integers.
  // With the platform's line ends.
  QByteArray runs_and_cable("\n            1,\n            \" 95 Copper/XLPE\",\n");
#ifdef _WIN32
  runs_and_cable.replace("\n", "\r\n");
#endif
  EXPECT_TRUE(file_bytes(path).contains(runs_and_cable));
}

TEST(cli_project, add_takes_its_choices_from_the_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("p.tdn");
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
  EXPECT_EQ(added[8], " 16 Aluminium/PVC");
  EXPECT_EQ(added[9], "3.283");
  EXPECT_EQ(added.mid(13), (QStringList{"Single-Core", "Trefoil"}));
  EXPECT_EQ(shown["project_context"].toObject()["project_name"].toString(), "Mill");
  EXPECT_EQ(shown["totals"].toObject()["colour"].toString(), "#e74c3c");
}

TEST(cli_project, failed_add_changes_no_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString broken = dir.filePath("broken.tdn");
  put_file(broken, "{\"table_data\": [\n  [1, 2,]\n]}");
  const QString good = dir.filePath("good.tdn");
  ASSERT_EQ(run_cli({"add", good, "--power", "1"}).status, 0);
  const QByteArray good_before = file_bytes(good);

  auto r = run_cli({"add", broken, "--power", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.startsWith("Could not load data: ")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("line 2")) << r.err.toStdString();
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
  };
  for (const c& x : cases) {
    r = run_cli(x.args);
    EXPECT_EQ(r.status, x.status) << x.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(x.err)) << r.err.toStdString();
    EXPECT_EQ(file_bytes(good), good_before);
  }
  const QString fresh = dir.filePath("fresh.tdn");
  EXPECT_EQ(run_cli({"add", fresh, "--power", "1", "--voltage", "0"}).status, 1);
  EXPECT_FALSE(QFileInfo::exists(fresh));
  EXPECT_EQ(run_cli({"add"}).status, 2);
}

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
  EXPECT_EQ(lines[0].simplified(), QString::fromUtf8("Project name: Pl\xc3\xa4nt"));
  EXPECT_TRUE(r.out.contains(QRegularExpression("\nCore type: +Multi-Core\n")));
  EXPECT_TRUE(
      r.out.contains(QRegularExpression("\nFrom +To +Phase +Volt \\(V\\) .* VD \\(%\\)\n")));
  EXPECT_TRUE(r.out.contains(QRegularExpression(
      "\nSource +Load +3-Phase +400.0 +0.8 +100.0 kW +180.42 +1 +95 Copper/XLPE +"
      "0.347 +50.0 +3.13 +0.78\n")))
      << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("Multi-Core  Flat"));  // hidden cells stay hidden
  EXPECT_TRUE(r.out.endsWith("\nTotal VD: 3.13 V (0.78%)\n"));

  // rows only: no context to show
  const QString rows_only = dir.filePath("rows.json");
  put_file(rows_only, "[]");
  const QJsonObject shown = show_json(rows_only);
  EXPECT_TRUE(shown["project_context"].isNull());
  EXPECT_TRUE(shown["table_data"].toArray().isEmpty());
  EXPECT_EQ(shown["totals"].toObject()["text"].toString(), "Total VD: 0.00 V (0.00%)");
  EXPECT_EQ(shown["totals"].toObject()["volts"].toDouble(-1), 0.0);
}

TEST(cli_project, show_failures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bom = dir.filePath("bom.tdn");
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

TEST(cli_report, default_name_in_the_current_folder_and_usage_errors) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString work = dir.filePath("work");
  ASSERT_TRUE(QDir().mkpath(work + "/sub"));
  struct c {
    const char* project;
    const char* file;
  };
  const c cases[] = {
      {"Plant A", "Voltage Drop Plant A.pdf"},
      {"", "Voltage Drop .pdf"},
      // a name from the file cannot send the report into another folder
      {"../escaped", "Voltage Drop .._escaped.pdf"},
      {"sub/x\\y", "Voltage Drop sub_x_y.pdf"},
  };
  for (const c& x : cases) {
    const QString project = dir.filePath("p.tdn");
    QFile::remove(project);
    ASSERT_EQ(
        run_cli({"add", project, "--power", "1", "--project", QString::fromUtf8(x.project)}).status,
        0);
    auto r = run_cli({"report", project}, work);
    EXPECT_EQ(r.status, 0) << x.project << ": " << r.err.toStdString();
    const QString expected = QDir(work).filePath(QString::fromUtf8(x.file));
    EXPECT_TRUE(QFileInfo::exists(expected)) << x.file;
    EXPECT_EQ(QDir::fromNativeSeparators(r.out.trimmed()), QFileInfo(expected).absoluteFilePath());
    EXPECT_TRUE(file_bytes(expected).startsWith("%PDF-")) << x.file;
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("Voltage Drop ")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.tdn"});

  struct u {
    QStringList args;
    int status;
    const char* err;
  };
  const u usage[] = {
      {{"report"}, 2, "usage"},
      {{"report", "a.tdn", "b.tdn"}, 2, "usage"},
      {{"report", "a.tdn", "-o"}, 2, "usage"},
      {{"report", "a.tdn", "--pages", "2"}, 2, "unknown option --pages"},
      {{"report", dir.filePath("missing.tdn")}, 1, "cannot load"},
  };
  for (const u& x : usage) {
    auto r = run_cli(x.args, work);
    EXPECT_EQ(r.status, x.status) << x.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(x.err)) << r.err.toStdString();
    if (x.status == 2) {
      EXPECT_EQ(r.err.count(QLatin1Char(10)), 1) << "one-line hint";
    }
  }
}

}  // namespace
