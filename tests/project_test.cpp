#include <gtest/gtest.h>

#include "qt_print.h"
#include "worked_examples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <iterator>
#include <system_error>
#include <thread>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "project/json_text.h"
#include "project/project_file.h"
#include "project/row_values.h"

namespace {

const QStringList first_example = worked::examples[0].row();

const char* const default_context_lines =
    "{\n"
    "    \"project_context\": {\n"
    "        \"project_name\": \"\",\n"
    "        \"p_unit\": \"kW\",\n"
    "        \"phase\": \"3-Phase\",\n"
    "        \"material\": \"Copper\",\n"
    "        \"core_type\": \"Multi-Core\",\n"
    "        \"insulation\": \"XLPE\",\n"
    "        \"formation\": \"Flat\"\n"
    "    },\n";

void write_bytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray read_bytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

// A row with the given cells 11 and 12 and placeholders elsewhere.
QString row_json(const QString& vd, const QString& percent, int cells = 15) {
  QStringList parts;
  for (int i = 0; i < cells; ++i) {
    if (i == 11)
      parts << "\"" + vd + "\"";
    else if (i == 12)
      parts << "\"" + percent + "\"";
    else
      parts << QStringLiteral("\"c%1\"").arg(i);
  }
  return "[" + parts.join(", ") + "]";
}

}  // namespace

// --- Cell values --------------------------------------------------------------

struct cell_case {
  const char16_t* text;
  bool integer;
  const char16_t* saved;
};

class row_value_cases : public testing::TestWithParam<cell_case> {};

TEST_P(row_value_cases, converts_whole_numbers_only) {
  const cell_case& c = GetParam();
  const project::cell_value v = project::row_value(QString::fromUtf16(c.text));
  EXPECT_EQ(v.integer, c.integer);
  EXPECT_EQ(v.text, QString::fromUtf16(c.saved));
}

INSTANTIATE_TEST_SUITE_P(
    project, row_value_cases,
    testing::Values(cell_case{u"12", true, u"12"}, cell_case{u"007", true, u"7"},
                    cell_case{u" +5 ", true, u"5"}, cell_case{u"-12", true, u"-12"},
                    cell_case{u"1_000", true, u"1000"},
                    cell_case{u"\u0663\u0664", true, u"34"},  // Arabic-Indic digits
                    cell_case{u"123456789012345678901234567890", true,
                              u"123456789012345678901234567890"},
                    cell_case{u"400.0", false, u"400.0"}, cell_case{u"1e3", false, u"1e3"},
                    cell_case{u"inf", false, u"inf"}, cell_case{u"1__0", false, u"1__0"},
                    cell_case{u"_1", false, u"_1"}, cell_case{u"", false, u""},
                    cell_case{u"100.0 kW", false, u"100.0 kW"}, cell_case{u"+", false, u"+"},
                    cell_case{u"-0", true, u"0"}, cell_case{u" -007\t", true, u"-7"},
                    cell_case{u"000", true, u"0"}, cell_case{u"+0_0", true, u"0"},
                    cell_case{u"\U0001D7D7", true, u"9"},  // a digit above U+FFFF
                    cell_case{u"- 5", false, u"- 5"}, cell_case{u"1_", false, u"1_"},
                    cell_case{u"0x10", false, u"0x10"}, cell_case{u"\u00bd", false, u"\u00bd"}));

// --- JSON string literals -----------------------------------------------------

struct literal_case {
  const char* name;
  const char16_t* text;
  const char* ascii;    // as the project file writes it
  const char* unicode;  // as text for people: only what JSON needs escaped
  friend void PrintTo(const literal_case& c, std::ostream* os) { *os << c.name; }
};

class json_string_cases : public testing::TestWithParam<literal_case> {};

TEST_P(json_string_cases, escape_what_each_form_needs) {
  const literal_case& c = GetParam();
  const QString text = QStringView(c.text).toString();  // keeps a leading U+FEFF
  EXPECT_EQ(project::json_string(text, project::json_chars::ascii), QByteArray(c.ascii));
  EXPECT_EQ(project::json_string(text, project::json_chars::unicode), QByteArray(c.unicode));
}

const literal_case literal_cases[] = {
    {"empty", u"", "\"\"", "\"\""},
    {"plain_ascii_and_solidus", u"a/b 1", "\"a/b 1\"", "\"a/b 1\""},
    {"quote_and_backslash", u"\"\\", "\"\\\"\\\\\"", "\"\\\"\\\\\""},
    {"short_escapes", u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"", "\"\\b\\f\\n\\r\\t\""},
    {"other_controls_and_delete", u"\u0001\u001f\u007f", "\"\\u0001\\u001f\\u007f\"",
     "\"\\u0001\\u001f\\u007f\""},
    {"accented_letter", u"\u00e9", "\"\\u00e9\"", "\"\xc3\xa9\""},
    {"arabic_letter", u"\u0628", "\"\\u0628\"", "\"\xd8\xa8\""},
    {"byte_order_mark_character", u"\ufeffP", "\"\\ufeffP\"", "\"\xef\xbb\xbfP\""},
    {"above_u_ffff", u"\U0001F600", "\"\\ud83d\\ude00\"", "\"\xf0\x9f\x98\x80\""},
    {"lone_high_surrogate", u"a\xd800", "\"a\\ufffd\"", "\"a\xef\xbf\xbd\""},
    {"lone_low_surrogate",
     u"\xdc00"
     u"b",
     "\"\\ufffdb\"",
     "\"\xef\xbf\xbd"
     "b\""},
};

INSTANTIATE_TEST_SUITE_P(project, json_string_cases, testing::ValuesIn(literal_cases),
                         [](const testing::TestParamInfo<literal_case>& info) {
                           return std::string(info.param.name);
                         });

// --- Writing ------------------------------------------------------------------

TEST(project_write, empty_table_has_the_array_on_the_key_line) {
  const QByteArray expected = QByteArray(default_context_lines) +
                              "    \"table_data\": []\n"
                              "}";
  EXPECT_EQ(project::write_project({}, {}, "\n"), expected);
}

TEST(project_write, one_row_one_cell_per_line_runs_as_integer) {
  const QByteArray expected = QByteArray(default_context_lines) +
                              "    \"table_data\": [\n"
                              "        [\n"
                              "            \"Source\",\n"
                              "            \"Load\",\n"
                              "            \"3-Phase\",\n"
                              "            \"400.0\",\n"
                              "            \"0.8\",\n"
                              "            \"100.0 kW\",\n"
                              "            \"180.42\",\n"
                              "            1,\n"
                              "            \" 95 Copper/XLPE\",\n"
                              "            \"0.347\",\n"
                              "            \"50.0\",\n"
                              "            \"3.13\",\n"
                              "            \"0.78\",\n"
                              "            \"Multi-Core\",\n"
                              "            \"Flat\"\n"
                              "        ]\n"
                              "    ]\n"
                              "}";
  EXPECT_EQ(project::write_project({}, {first_example}, "\n"), expected);
}

TEST(project_write, two_rows_and_an_empty_row) {
  const QByteArray bytes = project::write_project({}, {{"007", "x"}, {}}, "\n");
  EXPECT_TRUE(
      bytes.endsWith("    \"table_data\": [\n"
                     "        [\n"
                     "            7,\n"
                     "            \"x\"\n"
                     "        ],\n"
                     "        []\n"
                     "    ]\n"
                     "}"));
}

TEST(project_write, escapes_keep_the_file_ascii) {
  project::project_context context;
  // quote, backslash, solidus, the five short escapes, other controls, DEL,
  // Latin, Arabic and a character above U+FFFF
  context.project_name =
      QString::fromUtf16(u"\"\\/\b\f\n\r\t\u0001\u001f\u007f~\u00e9\u0645\U0001F600");
  context.material = QString::fromUtf16(u"Cu\u00C9");
  const QByteArray bytes =
      project::write_project(context, {{QString::fromUtf16(u"\u00A0 \U00010000")}}, "\n");
  EXPECT_TRUE(bytes.contains(
      "        \"project_name\": "
      "\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\\u007f~\\u00e9\\u0645\\ud83d\\ude00\",\n"));
  EXPECT_TRUE(bytes.contains("        \"material\": \"Cu\\u00c9\",\n"));
  EXPECT_TRUE(bytes.contains("            \"\\u00a0 \\ud800\\udc00\"\n"));
  for (char b : bytes) EXPECT_LT(static_cast<unsigned char>(b), 0x80);
}

TEST(project_write, line_end_is_chosen_and_none_follows_the_last_brace) {
  const QByteArray with_lf = project::write_project({}, {first_example}, "\n");
  QByteArray with_crlf = with_lf;
  with_crlf.replace("\n", "\r\n");
  EXPECT_EQ(project::write_project({}, {first_example}, "\r\n"), with_crlf);
  EXPECT_TRUE(with_crlf.endsWith("]\r\n}"));
#ifdef Q_OS_WIN
  EXPECT_EQ(project::platform_line_end(), QByteArray("\r\n"));
#else
  EXPECT_EQ(project::platform_line_end(), QByteArray("\n"));
#endif
  EXPECT_EQ(project::write_project({}, {}),
            project::write_project({}, {}, project::platform_line_end()));
}

// --- Round trips --------------------------------------------------------------

TEST(project_round_trip, context_and_rows_come_back) {
  project::project_context context;
  context.project_name =
      QString::fromUtf16(u"Pl\u00e4nt \u0645\u0635\u0646\u0639 \U0001F50C \"A\"\\B\t");
  context.p_unit = "kVA";
  context.phase = "1-Phase";
  context.material = "Aluminium";
  context.core_type = "Single-Core";
  context.insulation = "PVC";
  context.formation = "Trefoil";
  QStringList odd = first_example;
  odd[0] = "12";
  odd[1] = QString::fromUtf16(u"\u0001\u007f line\nbreak");
  QStringList big = first_example;
  big[0] = "123456789012345678901234567890";
  big[1] = "-98765432109876543210987654321";
  const std::vector<QStringList> rows = {first_example, odd, big};

  for (const QByteArray& line_end : {QByteArray("\n"), QByteArray("\r\n")}) {
    const auto loaded = project::read_project(project::write_project(context, rows, line_end));
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    ASSERT_TRUE(loaded->context.has_value());
    EXPECT_EQ(loaded->context->project_name, context.project_name);
    EXPECT_EQ(loaded->context->p_unit, "kVA");
    EXPECT_EQ(loaded->context->phase, "1-Phase");
    EXPECT_EQ(loaded->context->material, "Aluminium");
    EXPECT_EQ(loaded->context->core_type, "Single-Core");
    EXPECT_EQ(loaded->context->insulation, "PVC");
    EXPECT_EQ(loaded->context->formation, "Trefoil");
    EXPECT_EQ(loaded->rows, rows);
    EXPECT_EQ(loaded->totals.text, "Total VD: 9.39 V (2.34%)");
    EXPECT_EQ(loaded->totals.colour, "white");
  }
}

TEST(project_round_trip, unpaired_surrogates_are_saved_as_replacement_characters) {
  // A text can hold half a surrogate pair (pasted from elsewhere); no reader
  // takes that back, so the save writes U+FFFD and the file still loads.
  const char16_t units[] = {u'a', 0xd800, u'b', 0xdc00, 0xd83d, 0xd83d, 0xde00, 0xde00, 0xd800};
  const QString odd = QString::fromUtf16(units, std::size(units));
  project::project_context context;
  context.project_name = odd;
  QStringList row = first_example;
  row[0] = odd;
  const QByteArray bytes = project::write_project(context, {row}, "\n");
  EXPECT_TRUE(bytes.contains(
      "\"project_name\": \"a\\ufffdb\\ufffd\\ufffd\\ud83d\\ude00\\ufffd\\ufffd\",\n"))
      << bytes.left(300).toStdString();
  const auto loaded = project::read_project(bytes);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  const QString expected = QString::fromUtf16(u"a\ufffdb\ufffd\ufffd\U0001F600\ufffd\ufffd");
  EXPECT_EQ(loaded->context->project_name, expected);
  EXPECT_EQ(loaded->rows[0][0], expected);
}

TEST(project_round_trip, large_table_keeps_its_order) {
  // Large tables are formatted in pieces; the bytes must be the plain
  // layout, row after row.
  std::vector<QStringList> rows;
  QByteArray expected = QByteArray(default_context_lines) + "    \"table_data\": [\n";
  for (int i = 0; i < 30000; ++i) {
    QStringList row = first_example;
    row[0] = QStringLiteral("From %1").arg(i);
    row[1] = QString::number(i);
    rows.push_back(row);
    expected += "        [\n";
    for (int c = 0; c < row.size(); ++c) {
      expected += "            ";
      expected += (c == 1 || c == 7) ? row[c].toLatin1() : "\"" + row[c].toLatin1() + "\"";
      expected += c + 1 < row.size() ? ",\n" : "\n";
    }
    expected += i + 1 < 30000 ? "        ],\n" : "        ]\n";
  }
  expected += "    ]\n}";
  const QByteArray bytes = project::write_project({}, rows, "\n");
  EXPECT_TRUE(bytes == expected);
  const auto loaded = project::read_project(bytes);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->rows, rows);
}

#ifdef Q_OS_UNIX
TEST(project_round_trip, large_table_without_helper_threads) {
  // When the system refuses new threads, the save formats every piece itself
  // and the bytes are the same. A child process runs it under a process
  // limit of one, as an ordinary user so that the limit binds.
  std::vector<QStringList> rows(5000, first_example);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i][0] = QString::number(i);
  const QByteArray expected = project::write_project({}, rows, "\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit one{1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(77);
    if (geteuid() == 0 && setuid(65534) != 0) _exit(77);
    try {
      std::thread probe([] {});
      probe.join();
      _exit(77);  // threads still start: nothing to prove here
    } catch (const std::system_error&) {
    }
    try {
      _exit(project::write_project({}, rows, "\n") == expected ? 0 : 1);
    } catch (...) {
      _exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "cannot keep a child process from starting threads";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: other bytes, 2: an exception";
}
#endif

TEST(project_round_trip, whole_numbers_lose_only_their_dress) {
  QStringList row = first_example;
  row[0] = "007";
  row[1] = QString::fromUtf16(u"\u0661\u0662");
  const auto loaded = project::read_project(project::write_project({}, {row}));
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->rows[0][0], "7");
  EXPECT_EQ(loaded->rows[0][1], "12");
  EXPECT_EQ(loaded->rows[0].mid(2), first_example.mid(2));
}

// --- Reading ------------------------------------------------------------------

TEST(project_read, numbers_become_texts_and_long_integers_keep_their_digits) {
  const QByteArray doc =
      "[[123456789012345678901234567890, -1234567890123456789012345, 18446744073709551615, "
      "-9223372036854775808, 7, -12, 3.5, 1e2, 1.5e20, 0.00001, -0.0, \"0.10\", \"1.5\", 0]]";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  const QStringList expected = {"123456789012345678901234567890",
                                "-1234567890123456789012345",
                                "18446744073709551615",
                                "-9223372036854775808",
                                "7",
                                "-12",
                                "3.5",
                                "100.0",
                                "1.5e+20",
                                "1e-05",
                                "-0.0",
                                "0.10",
                                "1.5",
                                "0"};
  EXPECT_EQ(loaded->rows.at(0), expected);
  EXPECT_FALSE(loaded->context.has_value());
  EXPECT_EQ(loaded->totals.text, "Total VD: 0.10 V (1.50%)");
}

TEST(project_read, integers_beyond_the_double_range_keep_their_digits) {
  const QByteArray digits(400, '7');
  const QByteArray cells =
      "\"" + digits + "\", \"\\\"" + digits + "\", 0, 0, 0, 0, 0, 0, 0, 0, \"1\", \"1\"";
  const QByteArray doc =
      "[[" + digits + ", -9" + digits + ", " + cells + "],\n [" + digits + ", " + cells + "]]";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  ASSERT_EQ(loaded->rows.size(), 2u);
  EXPECT_EQ(loaded->rows[0].mid(0, 4), (QStringList{QString(digits), "-9" + QString(digits),
                                                    QString(digits), "\"" + QString(digits)}));
  EXPECT_EQ(loaded->rows[1][0], QString(digits));
  EXPECT_EQ(loaded->rows[1][4], "0");

  // Our own save of such a cell loads back.
  QStringList row = first_example;
  row[0] = QString(digits);
  const auto again = project::read_project(project::write_project({}, {row}));
  ASSERT_TRUE(again.ok()) << again.error().toStdString();
  EXPECT_EQ(again->rows[0][0], QString(digits));

  // Places after such a number are still told right, and a leading zero is
  // still refused.
  const auto bad = project::read_project("[[" + digits + ", x]]");
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().contains("line 1, column 405")) << bad.error().toStdString();
  EXPECT_FALSE(project::read_project("[[0" + digits + "]]").ok());
}

TEST(project_read, without_context_only_rows) {
  const QByteArray doc = "{\"table_data\": [" + row_json("1.00", "2.00").toUtf8() + "]}";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_FALSE(loaded->context.has_value());
  EXPECT_EQ(loaded->rows.size(), 1u);
  EXPECT_EQ(loaded->totals.text, "Total VD: 1.00 V (2.00%)");
}

TEST(project_read, partial_context_takes_defaults_and_any_text) {
  const QByteArray doc =
      "{\"project_context\": {\"project_name\": \"Mill\", \"material\": \"Brass\", \"core_type\": "
      "\"single-core\","
      " \"extra\": [1, {\"x\": null}]}, \"other\": {\"a\": [true]}, \"table_data\": []}";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  ASSERT_TRUE(loaded->context.has_value());
  EXPECT_EQ(loaded->context->project_name, "Mill");
  EXPECT_EQ(loaded->context->material, "Brass");
  EXPECT_EQ(loaded->context->core_type, "single-core");
  EXPECT_EQ(loaded->context->p_unit, "kW");
  EXPECT_EQ(loaded->context->phase, "3-Phase");
  EXPECT_EQ(loaded->context->insulation, "XLPE");
  EXPECT_EQ(loaded->context->formation, "Flat");
  EXPECT_TRUE(loaded->rows.empty());
  EXPECT_EQ(loaded->totals.text, "Total VD: 0.00 V (0.00%)");
  EXPECT_EQ(loaded->totals.colour, "white");
}

TEST(project_read, top_level_array_of_rows_with_thirteen_cells) {
  const QByteArray doc = "[" + row_json("2.50", "2.50", 13).toUtf8() + ",\n " +
                         row_json("0.01", "2.51", 16).toUtf8() + "]";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_FALSE(loaded->context.has_value());
  ASSERT_EQ(loaded->rows.size(), 2u);
  EXPECT_EQ(loaded->rows[0].size(), 13);
  EXPECT_EQ(loaded->rows[1].size(), 16);
  EXPECT_EQ(loaded->totals.text, "Total VD: 2.51 V (5.01%)");
  EXPECT_EQ(loaded->totals.colour, "#e74c3c");
}

TEST(project_read, empty_array_is_an_empty_project) {
  const auto loaded = project::read_project(" [ ] ");
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(loaded->rows.empty());
  EXPECT_FALSE(loaded->context.has_value());
}

struct refusal {
  const char* name;
  QByteArray bytes;
  const char* reason_part;
  friend void PrintTo(const refusal& r, std::ostream* os) { *os << r.name; }
};

class project_refusals : public testing::TestWithParam<refusal> {};

TEST_P(project_refusals, name_the_place) {
  const auto loaded = project::read_project(GetParam().bytes);
  ASSERT_FALSE(loaded.ok());
  EXPECT_TRUE(loaded.error().contains(QString::fromUtf8(GetParam().reason_part)))
      << loaded.error().toStdString();
}

const refusal refusals[] = {
    {"empty", "", "line 1, column 1"},
    {"unclosed", "[[\"a\"", "line 1, column 6"},
    {"bad_literal_line_3", "{\n  \"table_data\": [\n  x ]}", "line 3, column 3"},
    {"column_counts_characters", "[[\"\xc3\xa9\xc3\xa9\" x]]", "line 1, column 8"},
    {"trailing_text", "[]\n[]", "line 2, column 1"},
    {"comment", "[] // note", "line 1, column 4"},
    {"byte_order_mark", "\xEF\xBB\xBF[]", "byte-order mark"},
    {"bad_utf8_in_string", "[[\"\xff\"]]", "line 1, column 4"},
    {"overlong_utf8", "[[\"\xc0\xaf\"]]", "line 1"},
    {"utf8_surrogate", "[[\"\xed\xa0\x80\"]]", "line 1"},
    {"lone_surrogate_escape", "[[\"\\ud800\"]]", "line 1"},
    {"number_overflow", "[[1e400]]", "line 1"},
    {"scalar_top", "42", "neither an object nor an array"},
    {"string_top", "\"[]\"", "neither an object nor an array"},
    {"context_not_object", "{\"project_context\": [], \"table_data\": []}",
     "\"project_context\" is not an object"},
    {"context_string", "{\"project_context\": \"x\", \"table_data\": []}",
     "\"project_context\" is not an object"},
    {"context_member_bool", "{\"project_context\": {\"phase\": true}, \"table_data\": []}",
     "\"phase\""},
    {"context_member_array", "{\"project_context\": {\"material\": []}, \"table_data\": []}",
     "\"material\""},
    {"rows_not_array", "{\"table_data\": {}}", "\"table_data\" is not an array"},
    {"rows_null", "{\"table_data\": null}", "\"table_data\" is not an array"},
    {"no_table_data", "{\"project_context\": {}}", "no \"table_data\""},
    {"empty_object", "{}", "no \"table_data\""},
    {"row_not_array", "[\"Source\"]", "row 1 is not an array"},
    {"row_object", "[{}]", "row 1 is not an array"},
    {"empty_row", "[[]]", "row 1 has 0 cells"},
    {"short_row", ("[" + row_json("1", "1", 12) + "]").toUtf8(), "row 1 has 12 cells"},
    {"null_cell", "[[\"a\", \"b\", null]]", "row 1, cell 3 (\"Phase\")"},
    {"bool_cell", "[[true]]", "row 1, cell 1 (\"From\")"},
    {"array_cell", "[[\"a\", []]]", "row 1, cell 2 (\"To\")"},
    {"volts_not_number", ("[" + row_json("1", "1") + ", " + row_json("abc", "1") + "]").toUtf8(),
     "row 2, cell 12 (\"VD (V)\"): \"abc\""},
    {"percent_not_number", ("[" + row_json("1", "") + "]").toUtf8(), "row 1, cell 13 (\"VD (%)\")"},
};

INSTANTIATE_TEST_SUITE_P(project, project_refusals, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<refusal>& info) {
                           return std::string(info.param.name);
                         });

// --- Files --------------------------------------------------------------------

TEST(project_files, save_then_load) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("PLANT.tdn");
  project::project_context context;
  context.project_name = "Plant";
  ASSERT_TRUE(project::save_project_file(path, context, {first_example}).ok());
  EXPECT_EQ(read_bytes(path), project::write_project(context, {first_example}));
  const auto loaded = project::load_project_file(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->context->project_name, "Plant");
  EXPECT_EQ(loaded->rows, std::vector<QStringList>{first_example});
  EXPECT_EQ(loaded->totals.text, "Total VD: 3.13 V (0.78%)");

  // Saving again replaces the whole file.
  ASSERT_TRUE(project::save_project_file(path, {}, {}).ok());
  EXPECT_EQ(read_bytes(path), project::write_project({}, {}));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"PLANT.tdn"});
}

TEST(project_files, load_failures_name_the_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto missing = project::load_project_file(dir.filePath("missing.tdn"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().contains("missing.tdn")) << missing.error().toStdString();
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.tdn"));
  const auto folder = project::load_project_file(dir.filePath("folder.tdn"));
  ASSERT_FALSE(folder.ok());
  EXPECT_TRUE(folder.error().contains("folder.tdn"));
}

TEST(project_files, save_into_missing_folder_fails) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto saved = project::save_project_file(dir.filePath("no/such/x.tdn"), {}, {});
  ASSERT_FALSE(saved.ok());
  EXPECT_FALSE(saved.error().isEmpty());
}

#ifdef Q_OS_UNIX
TEST(project_files, failed_write_keeps_the_old_file) {
  // A file-size limit makes the write fail part-way, for any user.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("old.tdn");
  const QByteArray old = project::write_project({}, {first_example});
  write_bytes(path, old);

  std::vector<QStringList> rows(20000, first_example);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 2 * 1024 * 1024;  // a few pieces get written first
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto saved = project::save_project_file(path, {}, rows);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(saved.ok());
  EXPECT_FALSE(saved.error().isEmpty());
  EXPECT_EQ(read_bytes(path), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.tdn"});
}
#endif

TEST(project_files, read_only_folder_keeps_the_old_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("old.tdn");
  write_bytes(path, "old");
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QFile probe(dir.filePath("probe"));
  if (probe.open(QIODevice::WriteOnly)) {
    probe.close();
    probe.remove();
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GTEST_SKIP() << "folder permissions do not bind this user";
  }
  const auto saved = project::save_project_file(path, {}, {first_example});
  QFile::setPermissions(dir.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(read_bytes(path), QByteArray("old"));
}

// --- Texts around the file ----------------------------------------------------

TEST(project_texts, names_titles_and_paths) {
  EXPECT_EQ(project::proposed_file_name(""), "Project.tdn");
  EXPECT_EQ(project::proposed_file_name("Plant 7"), "Plant 7.tdn");
  EXPECT_EQ(project::proposed_file_name(" x "), " x .tdn");
  EXPECT_EQ(project::window_title(QDir::temp().filePath("sub/PLANT.TDN")), "Tridano - PLANT.TDN");
  EXPECT_EQ(project::load_failure_text("why"), "Could not load data: why");
  EXPECT_EQ(project::save_failure_text("why"), "Could not save project: why");
  EXPECT_EQ(project::file_filter, "Tridano (*.tdn)");
  for (const char* yes : {"a.tdn", "PLANT.TDN", "x.Tdn", ".tdn"})
    EXPECT_TRUE(project::is_project_path(yes)) << yes;
  for (const char* no : {"a.json", "a.tdn.bak", "tdn", "", "a.tdnx"})
    EXPECT_FALSE(project::is_project_path(no)) << no;
}
