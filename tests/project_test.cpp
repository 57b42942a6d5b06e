/*
 * These tests pin down how a project is turned into bytes, read back and kept on disk. Rows of
 * cell texts pass through the writers and the reader; the tests compare the result with
 * hand-written layouts, with the original cells, or with the exact reason for a refusal. Two
 * tables of refused documents run through one shared test body. File tests then repeat the path
 * through real files, a device that fails after a set number of bytes, a full disk and a folder
 * that refuses the save, and check that the old file survives. Shared helpers near the top build
 * rows and contexts, so a change to one shifts many expectations at once.
 */
#include <gtest/gtest.h>

#include "qt_print.h"
#include "small_disk.h"
#include "test_names.h"
#include "worked_examples.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <future>
#include <iterator>
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "calc/row_values.h"
#include "project/json_text.h"
#include "project/project_file.h"

namespace {

// Fifteen cells, counted from 0. The tests lean on a few of them: cell 7 is the whole number "1",
// cell 11 is the voltage drop "3.13" and cell 12 its percentage "0.78". A change to these values
// breaks the expected layouts and totals below.
const QStringList first_example = worked::examples[0].row();

// What the writer puts first for a default-made context. It ends in a comma and a line feed, so
// that a test can append its own "table_data" part directly; it therefore fits only documents
// written with "\n".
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

// A failed assertion here leaves this helper but not the test that called it; the test is marked
// as failed and goes on.
void write_bytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // write() may only have filled the file's buffer. The bytes reach the file when `f` is destroyed
  // at the end of this function, before the caller looks at the path.
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker text instead of an empty array, so a lost file is
// not mistaken for an empty one when a comparison fails.
QByteArray read_bytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

// A row with the given cells 11 and 12 and placeholders elsewhere.
QString row_json(const QString& vd, const QString& percent, int cells = 15) {
  // `vd` and `percent` go in without escaping, so they must not hold quotes or backslashes. The
  // row can be cut short: with 13 cells it still has both values, with 12 the last cell is number
  // 11 and the percentage is gone, which is what the refusal of a short row needs.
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

// A device that takes or gives `limit` bytes and then fails, as a full disk
// or a broken medium does. Written bytes go on to `target` when there is one.
class failing_device : public QIODevice {
 public:
  // `limit` counts bytes in whichever direction the device is used. `target` is borrowed: it must
  // be open for writing and outlive this device.
  failing_device(qint64 limit, QByteArray data = {}, QIODevice* target = nullptr)
      : limit_(limit), data_(std::move(data)), target_(target) {}
  qint64 moved() const { return moved_; }

 protected:
  // Hands out the data up to the limit, then tells two ends apart. With 10 bytes of data, a limit
  // of 5 and room for 8, the first call gives min(8, 5, 10) = 5 bytes; the next finds n = 0 with 5
  // bytes still unread and fails with a reason. When the data itself is used up, the result is -1
  // with no reason set, which is a plain end.
  qint64 readData(char* out, qint64 max) override {
    const qint64 n = std::min({max, limit_ - moved_, qint64(data_.size()) - moved_});
    if (n <= 0 && moved_ < data_.size()) return fail("the medium cannot be read");
    if (n <= 0) return -1;
    std::memcpy(out, data_.constData() + moved_, static_cast<std::size_t>(n));
    moved_ += n;
    return n;
  }
  // A block that would cross the limit is refused whole, so moved_ stays at or below limit_ and
  // nothing of that block reaches the target. A target that takes less than the full block passes
  // its own reason on.
  qint64 writeData(const char* in, qint64 n) override {
    if (moved_ + n > limit_) return fail("the disk is full");
    if (target_ && target_->write(in, n) != n) return fail(target_->errorString());
    moved_ += n;
    return n;
  }

 private:
  // Returning -1 is how readData() and writeData() report failure to QIODevice; the text set here
  // is what the tests expect to find again in the project's error.
  qint64 fail(const QString& why) {
    setErrorString(why);
    return -1;
  }
  qint64 limit_;
  QByteArray data_;
  QIODevice* target_;
  // Serves as the read position in data_ as well as the count of bytes written, so one object is
  // good for one direction.
  qint64 moved_ = 0;
};

}  // namespace

// --- Cell values --------------------------------------------------------------

struct cell_case {
  const char16_t* text;
  bool integer;
  // For a whole number this is its plain form, without leading zeros, plus sign, blanks or
  // underscores. For anything else it is the input unchanged.
  const char16_t* saved;
};

class row_value_cases : public testing::TestWithParam<cell_case> {};

// Checks the flag as well as the text: "400.0" and "12" both keep their text, and the flag alone
// decides whether the file gets a quoted cell or a bare number.
TEST_P(row_value_cases, converts_whole_numbers_only) {
  const cell_case& c = GetParam();
  const calc::cell_value v = calc::row_value(QString::fromUtf16(c.text));
  EXPECT_EQ(v.integer, c.integer);
  EXPECT_EQ(v.text, QString::fromUtf16(c.saved));
}

// A whole number may have blanks around it, one sign directly before the digits, digits of any
// script and single underscores between digits. So " -007\t" becomes "-7" and "+0_0" becomes "0",
// while "1__0", "1_", "_1" and "- 5" stay texts. Zero loses its sign. The 30-digit case rules out
// a detour through a machine integer, which would overflow.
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
                    cell_case{u"0x10", false, u"0x10"}, cell_case{u"\u00bd", false, u"\u00bd"}),
    [](const testing::TestParamInfo<cell_case>& case_info) {
      // GoogleTest accepts only distinct names made of ASCII letters, digits and underscores, and
      // these texts hold signs, blanks and other scripts, so each name has to be derived from its
      // text.
      return test_names::name_of(QString::fromUtf16(case_info.param.text));
    });

// --- JSON string literals -----------------------------------------------------

struct literal_case {
  const char* name;
  const char16_t* text;
  const char* ascii;    // as the project file writes it
  const char* unicode;  // as text for people: only what JSON needs escaped
  // GoogleTest finds this through the argument's type and prints the case's name; without it a
  // failure would show the struct as raw bytes.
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
                         [](const testing::TestParamInfo<literal_case>& case_info) {
                           return std::string(case_info.param.name);
                         });

// --- Writing ------------------------------------------------------------------

TEST(project_write, empty_table_has_the_array_on_the_key_line) {
  // An empty table stays on one line as [] and the closing brace has no line end after it.
  const QByteArray expected = QByteArray(default_context_lines) +
                              "    \"table_data\": []\n"
                              "}";
  EXPECT_EQ(project::write_project({}, {}, "\n"), expected);
}

TEST(project_write, one_row_one_cell_per_line_runs_as_integer) {
  // Only the run count, cell 7, loses its quotes. "400.0" and "0.8" are not whole numbers, and "
  // 95 Copper/XLPE" keeps its leading blank and an unescaped solidus.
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
  // The writer does not insist on a row's length: two cells and none are both written, though the
  // reader refuses rows this short. "007" is written as the number 7.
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
  // U+10000 is the first character that needs a surrogate pair: its offset from 0x10000 is 0,
  // which gives d800 and dc00. The no-break space at the front is kept, since the text is not a
  // whole number and so is not trimmed.
  EXPECT_TRUE(bytes.contains("            \"\\u00a0 \\ud800\\udc00\"\n"));
  // char may be signed; without the cast a byte such as 0xC3 would be negative, lie below 0x80 and
  // pass unnoticed.
  for (char b : bytes) EXPECT_LT(static_cast<unsigned char>(b), 0x80);
}

TEST(project_write, line_end_is_chosen_and_none_follows_the_last_brace) {
  const QByteArray with_lf = project::write_project({}, {first_example}, "\n");
  QByteArray with_crlf = with_lf;
  // Replacing each line feed is right because a raw one can only come from the layout; a line feed
  // inside a text is written as the escape \n.
  with_crlf.replace("\n", "\r\n");
  EXPECT_EQ(project::write_project({}, {first_example}, "\r\n"), with_crlf);
  EXPECT_TRUE(with_crlf.endsWith("]\r\n}"));
#ifdef Q_OS_WIN
  EXPECT_EQ(project::platform_line_end(), QByteArray("\r\n"));
#else
  EXPECT_EQ(project::platform_line_end(), QByteArray("\n"));
#endif
  // Leaving out the line end must mean the platform's own. The tests that compare files on disk
  // with write_project() called without one rest on this.
  EXPECT_EQ(project::write_project({}, {}),
            project::write_project({}, {}, project::platform_line_end()));
}

// --- Round trips --------------------------------------------------------------

TEST(project_round_trip, context_and_rows_come_back) {
  project::project_context context;
  // Mixes what could be lost on the way: Latin and Arabic letters, a character above U+FFFF,
  // quotes, a backslash and a tab.
  context.project_name =
      QString::fromUtf16(u"Pl\u00e4nt \u0645\u0635\u0646\u0639 \U0001F50C \"A\"\\B\t");
  context.p_unit = "kVA";
  context.phase = "1-Phase";
  context.material = "Aluminium";
  context.core_type = "Single-Core";
  context.insulation = "PVC";
  context.formation = "Trefoil";
  QStringList odd = first_example;
  // A name made of digits is saved as a bare number and must still come back as the text "12".
  odd[0] = "12";
  odd[1] = QString::fromUtf16(u"\u0001\u007f line\nbreak");
  QStringList big = first_example;
  // Thirty digits fit neither a 64-bit integer nor exactly into a double, so these come back whole
  // only if the digits are carried as text in both directions.
  big[0] = "123456789012345678901234567890";
  big[1] = "-98765432109876543210987654321";
  const std::vector<QStringList> rows = {first_example, odd, big};

  // The reader takes either line end as blank space, whichever platform wrote the file.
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
    EXPECT_EQ(calc::cells_of(loaded->rows), rows);
    // The three rows share cells 11 and 12, so the totals are 3 x 3.13 = 9.39 and 3 x 0.78 = 2.34.
    EXPECT_EQ(loaded->totals.text, "Total VD: 9.39 V (2.34%)");
    EXPECT_EQ(loaded->totals.colour, "white");
  }
}

TEST(project_round_trip, unpaired_surrogates_are_saved_as_replacement_characters) {
  // A text can hold half a surrogate pair (pasted from elsewhere); no reader
  // takes that back, so the save writes U+FFFD and the file still loads.
  const char16_t units[] = {u'a', 0xd800, u'b', 0xdc00, 0xd83d, 0xd83d, 0xde00, 0xde00, 0xd800};
  // The length is passed because the array has no terminating zero.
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
  // Traced unit by unit: d800 is followed by b and dc00 by d83d, so both are alone; the first d83d
  // is followed by another d83d and is alone too. The second d83d and the de00 after it form
  // U+1F600. The next de00 and the final d800 have no partner. That makes one replacement, then
  // two, then the pair, then two more.
  const QString expected = QString::fromUtf16(u"a\ufffdb\ufffd\ufffd\U0001F600\ufffd\ufffd");
  EXPECT_EQ(loaded->context->project_name, expected);
  EXPECT_EQ(loaded->rows[0].cells()[0], expected);
}

TEST(project_round_trip, large_table_keeps_its_order) {
  // Large tables are formatted in pieces; the bytes must be the plain
  // layout, row after row.
  std::vector<QStringList> rows;
  // The expected bytes are built here without the writer, so an error shared by both cannot hide.
  QByteArray expected = QByteArray(default_context_lines) + "    \"table_data\": [\n";
  for (int i = 0; i < 30000; ++i) {
    QStringList row = first_example;
    // Cells 0 and 1 carry the row's number, so a piece that is lost, repeated or out of order
    // changes the bytes.
    row[0] = QStringLiteral("From %1").arg(i);
    row[1] = QString::number(i);
    rows.push_back(row);
    expected += "        [\n";
    for (int c = 0; c < row.size(); ++c) {
      expected += "            ";
      // Cells 1 and 7 hold whole numbers and stand without quotes. The others need no escaping,
      // which is why plain quotes around them are enough.
      expected += (c == 1 || c == 7) ? row[c].toLatin1() : "\"" + row[c].toLatin1() + "\"";
      expected += c + 1 < row.size() ? ",\n" : "\n";
    }
    expected += i + 1 < 30000 ? "        ],\n" : "        ]\n";
  }
  expected += "    ]\n}";
  const QByteArray bytes = project::write_project({}, rows, "\n");
  // Compared as a bool, so a mismatch does not print two documents of several megabytes.
  EXPECT_TRUE(bytes == expected);
  const auto loaded = project::read_project(bytes);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(calc::cells_of(loaded->rows), rows);
}

class helper_thread_counts : public testing::TestWithParam<unsigned> {};

TEST_P(helper_thread_counts, give_the_same_bytes) {
  // However many threads format the pieces (none when the system refuses
  // them), the bytes are the plain layout.
  std::vector<QStringList> rows(5000, first_example);
  // With equal rows, pieces written in the wrong order would go unseen; a different number in each
  // first cell makes the order count.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i][0] = QString::number(i);
  // The reference comes from the form that returns the bytes; large_table_keeps_its_order checks
  // that form against a layout built by hand.
  const QByteArray expected = project::write_project({}, rows, "\n");
  QBuffer out;
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // The last argument is the number of helper threads. With 0 the calling thread has to format
  // everything itself.
  ASSERT_TRUE(project::write_project(out, {}, rows, "\n", GetParam()).ok());
  EXPECT_TRUE(out.data() == expected);
}

INSTANTIATE_TEST_SUITE_P(project, helper_thread_counts, testing::Values(0u, 1u, 2u, 14u),
                         [](const testing::TestParamInfo<unsigned>& case_info) {
                           return std::to_string(case_info.param) + "_helpers";
                         });

// Saving is not exact for whole numbers: leading zeros and the script of the digits are given up,
// and the loaded cell has the plain form. The cells from 2 on must not change at all.
TEST(project_round_trip, whole_numbers_lose_only_their_dress) {
  QStringList row = first_example;
  row[0] = "007";
  row[1] = QString::fromUtf16(u"\u0661\u0662");
  const auto loaded = project::read_project(project::write_project({}, {row}));
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->rows[0].cells()[0], "7");
  EXPECT_EQ(loaded->rows[0].cells()[1], "12");
  EXPECT_EQ(loaded->rows[0].cells().mid(2), first_example.mid(2));
}

// --- Reading ------------------------------------------------------------------

TEST(project_read, numbers_become_texts_and_long_integers_keep_their_digits) {
  // Integers keep their digits, while numbers with a point or an exponent take the text of the
  // double they stand for: 1e2 becomes "100.0" and 0.00001 becomes "1e-05". Quoted numbers are
  // texts and stay as they are, so "0.10" keeps its last zero.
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
  EXPECT_EQ(loaded->rows.at(0).cells(), expected);
  EXPECT_FALSE(loaded->context.has_value());
  // Cell 11 is "0.10" and cell 12 is "1.5"; the total rounds to two places whatever the cells look
  // like.
  EXPECT_EQ(loaded->totals.text, "Total VD: 0.10 V (1.50%)");
}

TEST(project_read, integers_beyond_the_double_range_keep_their_digits) {
  // Four hundred digits are far past the largest double, about 1.8e308, so a parser that turned
  // the number into a double first would lose it.
  const QByteArray digits(400, '7');
  // The same digits also appear inside texts, once right after an escaped quote, and there they
  // must not be treated as a number. These twelve cells put a readable number into cells 11 and 12
  // of both rows: the first row has two cells before them, the second has one.
  const QByteArray cells =
      "\"" + digits + "\", \"\\\"" + digits + "\", 0, 0, 0, 0, 0, 0, 0, 0, \"1\", \"1\"";
  const QByteArray doc =
      "[[" + digits + ", -9" + digits + ", " + cells + "],\n [" + digits + ", " + cells + "]]";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  ASSERT_EQ(loaded->rows.size(), 2u);
  EXPECT_EQ(loaded->rows[0].cells().mid(0, 4),
            (QStringList{QString(digits), "-9" + QString(digits), QString(digits),
                         "\"" + QString(digits)}));
  EXPECT_EQ(loaded->rows[1].cells()[0], QString(digits));
  EXPECT_EQ(loaded->rows[1].cells()[4], "0");

  // Our own save of such a cell loads back.
  QStringList row = first_example;
  row[0] = QString(digits);
  const auto again = project::read_project(project::write_project({}, {row}));
  ASSERT_TRUE(again.ok()) << again.error().toStdString();
  EXPECT_EQ(again->rows[0].cells()[0], QString(digits));

  // Places after such a number are still told right, and a leading zero is
  // still refused.
  const auto bad = project::read_project("[[" + digits + ", x]]");
  ASSERT_FALSE(bad.ok());
  // The brackets take columns 1 and 2, the digits 3 to 402, the comma 403 and the blank 404, so
  // the x stands in column 405.
  EXPECT_TRUE(bad.error().contains("line 1, column 405")) << bad.error().toStdString();
  EXPECT_FALSE(project::read_project("[[0" + digits + "]]").ok());
}

TEST(project_read, without_context_only_rows) {
  const QByteArray doc = "{\"table_data\": [" + row_json("1.00", "2.00").toUtf8() + "]}";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  // A missing context is kept apart from one with default values, so the caller can tell that the
  // file said nothing about it.
  EXPECT_FALSE(loaded->context.has_value());
  EXPECT_EQ(loaded->rows.size(), 1u);
  EXPECT_EQ(loaded->totals.text, "Total VD: 1.00 V (2.00%)");
}

TEST(project_read, partial_context_takes_defaults_and_any_text) {
  // The context's texts are not checked against known choices: "Brass" and the lower-case
  // "single-core" come through as written. Members left out take their defaults, and unknown
  // members, nested ones included, are passed over.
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
  // Thirteen cells are the fewest a row may have, since the percentage is cell 12; longer rows
  // keep their extra cells. The totals are 2.50 + 0.01 = 2.51 and 2.50 + 2.51 = 5.01, and here the
  // colour is no longer white.
  const QByteArray doc = "[" + row_json("2.50", "2.50", 13).toUtf8() + ",\n " +
                         row_json("0.01", "2.51", 16).toUtf8() + "]";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_FALSE(loaded->context.has_value());
  ASSERT_EQ(loaded->rows.size(), 2u);
  EXPECT_EQ(loaded->rows[0].cells().size(), 13);
  EXPECT_EQ(loaded->rows[1].cells().size(), 16);
  EXPECT_EQ(loaded->totals.text, "Total VD: 2.51 V (5.01%)");
  EXPECT_EQ(loaded->totals.colour, "#e74c3c");
}

TEST(project_read, empty_array_is_an_empty_project) {
  const auto loaded = project::read_project(" [ ] ");
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(loaded->rows.empty());
  EXPECT_FALSE(loaded->context.has_value());
}

TEST(project_read, numbers_beyond_the_double_range_become_their_number_text) {
  // 0.5e309 equals 5e308, which is still above the largest double and so becomes "inf"; the tiny
  // values fall to zero but keep their sign. The context's members take numbers in the same way.
  const QByteArray doc =
      "{\"project_context\": {\"project_name\": 1e400, \"phase\": -1e309},\n"
      " \"table_data\": [[1e400, -1e400, 1e309, 1E+999, 0.5e309, 1e-400, -1e-400, 100000e-5,"
      " 0, 0, 0, \"1\", \"1\"]]}";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->rows.at(0).cells().mid(0, 8),
            (QStringList{"inf", "-inf", "inf", "inf", "inf", "0.0", "-0.0", "1.0"}));
  EXPECT_EQ(loaded->context->project_name, "inf");
  EXPECT_EQ(loaded->context->phase, "-inf");
}

// Inside a text U+FEFF is a character like any other, unlike at the start of a file, where the
// reader refuses it as a byte-order mark. Decoders tend to drop it at the front of whatever they
// are given, so a text that starts with it is the case at risk.
TEST(project_round_trip, a_leading_byte_order_mark_character_inside_a_text_survives) {
  // U+FEFF as an escape and as raw UTF-8, at the start of a text and inside it.
  const QByteArray doc =
      "{\"project_context\": {\"project_name\": \"\\ufeffP\", \"material\": "
      "\"\xef\xbb\xbf"
      "Cu\"},\n"
      " \"table_data\": [[\"\\ufeff\", \"a\\ufeffb\", \"\xef\xbb\xbf\", 0, 0, 0, 0, 0, 0, 0, 0, "
      "\"1\", \"1\"]]}";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  const QChar mark(0xFEFF);
  EXPECT_EQ(loaded->context->project_name, QString(mark) + "P");
  EXPECT_EQ(loaded->context->material, QString(mark) + "Cu");
  EXPECT_EQ(loaded->rows[0].cells().mid(0, 3),
            (QStringList{QString(mark), "a" + QString(mark) + "b", QString(mark)}));

  const QByteArray saved =
      project::write_project(*loaded->context, calc::cells_of(loaded->rows), "\n");
  // Both spellings read above are the same character, and the save writes it as an escape in
  // either case.
  EXPECT_TRUE(saved.contains("\"project_name\": \"\\ufeffP\",\n")) << saved.toStdString();
  const auto again = project::read_project(saved);
  ASSERT_TRUE(again.ok()) << again.error().toStdString();
  EXPECT_EQ(again->context->project_name, QString(mark) + "P");
  EXPECT_EQ(calc::cells_of(again->rows), calc::cells_of(loaded->rows));
}

TEST(project_read, rows_equal_to_those_shown_share_them) {
  // The window loads the file it shows again at start-up: the rows it still
  // holds are not held twice.
  QStringList changed = first_example;
  changed[0] = "Other";
  const std::vector<QStringList> shown = {first_example, changed, first_example};
  // These rows reach the reader as bytes, so any sharing found below must come from comparing them
  // with `shown`, not from copying lists.
  const std::vector<QStringList> in_file = {first_example, first_example};
  const auto loaded = project::read_project(project::write_project({}, in_file), shown);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(calc::cells_of(loaded->rows), in_file);
  // isSharedWith() asks whether two lists use the same storage; equal contents alone would not
  // pass.
  EXPECT_TRUE(loaded->rows[0].cells().isSharedWith(shown[0]));
  EXPECT_FALSE(loaded->rows[1].cells().isSharedWith(shown[1]));
}

TEST(project_read, ignored_members_are_checked_however_deep_they_nest) {
  // At this depth a reader that called itself once per bracket would be likely to run out of
  // stack.
  const QByteArray deep =
      QByteArray(100000, '[') + "{\"a\": [1, \"x\", {}]}" + QByteArray(100000, ']');
  const auto loaded = project::read_project("{\"note\": " + deep + ", \"table_data\": []}");
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_TRUE(loaded->rows.empty());

  // One closing bracket is missing, so the comma and "table_data" after it are read as part of the
  // outermost array and only the colon is out of place. The opening takes 9 columns and the
  // brackets 199999, to column 200008; the comma, a blank and the quoted key follow, and the colon
  // stands in column 200023.
  const QByteArray unbalanced = QByteArray(100000, '[') + QByteArray(99999, ']');
  const auto refused = project::read_project("{\"note\": " + unbalanced + ", \"table_data\": []}");
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().contains("line 1, column 200023: ':' where a comma or ']'"))
      << refused.error().toStdString();
}

struct refusal {
  const char* name;
  // A byte array rather than a C string, because some documents hold NUL bytes.
  QByteArray bytes;
  const char* reason_part;
  friend void PrintTo(const refusal& r, std::ostream* os) { *os << r.name; }
};

// Runs with two tables, this one and the one for extra data below, which is instantiated under a
// prefix of its own.
class project_refusals : public testing::TestWithParam<refusal> {};

TEST_P(project_refusals, name_the_place) {
  const auto loaded = project::read_project(GetParam().bytes);
  ASSERT_FALSE(loaded.ok());
  // Only a part of the message is compared, enough to fix the place or the rule and leave the
  // other wording free.
  EXPECT_TRUE(loaded.error().contains(QString::fromUtf8(GetParam().reason_part)))
      << loaded.error().toStdString();
}

// Lines and columns count from 1, and columns count characters: after two accented letters of two
// bytes each the x is in column 8, not 10. A document cut short is blamed just past its end, so
// five characters give column 6. Documents with a NUL byte carry an explicit length, since the
// literal would otherwise end at the first NUL; a changed text needs its length changed too. Rows
// and cells also count from 1, so cell 11 of the array is named cell 12.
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
    {"number_without_digits", "[[-]]", "line 1, column 4"},
    {"number_leading_zero", "[[01]]", "line 1, column 4"},
    {"number_bare_point", "[[1.]]", "line 1, column 5"},
    {"nul_after_the_document", QByteArray("{\"table_data\": []}\0 garbage {[ \"x", 33),
     "line 1, column 19: a NUL byte"},
    {"nul_between_two_documents",
     QByteArray("{\"project_context\": {\"project_name\": \"A\"}, \"table_data\": []}\0"
                "{\"project_context\": {\"project_name\": \"B\"}, \"table_data\": []}",
                121),
     "line 1, column 61: a NUL byte"},
    {"nul_at_the_very_end", QByteArray("[]\0", 3), "line 1, column 3: a NUL byte"},
    {"nul_inside_the_array", QByteArray("[\0]", 3), "line 1, column 2: a NUL byte"},
    {"nul_inside_a_string", QByteArray("[[\"a\0b\"]]", 9), "line 1, column 5: a NUL byte"},
    {"nul_in_an_ignored_member", QByteArray("{\"note\": \"\0\", \"table_data\": []}", 31),
     "line 1, column 11: a NUL byte"},
    {"bad_utf8_in_an_ignored_member", "{\"note\": [\"\xff\"], \"table_data\": []}",
     "line 1, column 12"},
    {"bad_escape_in_an_ignored_key", "{\"n\\q\": 1, \"table_data\": []}", "line 1, column 5"},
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
                         [](const testing::TestParamInfo<refusal>& case_info) {
                           return std::string(case_info.param.name);
                         });

// --- Extra data and the format version ---------------------------------------

// A context and stages with every kind of extra data: a set load type, a row
// without, and the project's supply and limit.
struct extra_project {
  project::project_context context;
  std::vector<calc::stage_record> stages;
};

// The two flags switch the project's and the stages' extra data separately, so that each can be
// seen to appear in the file without the other.
extra_project with_extras(bool project_data, bool stage_data) {
  extra_project p;
  p.context.project_name = "Plant";
  if (project_data) {
    p.context.extras.supply = calc::supply::private_supply;
    p.context.extras.own_limit_percent = 4.5;
  }
  QStringList second = first_example;
  second[0] = "Load";
  second[1] = "Lamp";
  p.stages = {calc::stage_record(first_example), calc::stage_record(second)};
  // Only the second stage gets a load type. The first stays without extra data, which the file has
  // to mark with a null to keep the entries in step with the rows.
  if (stage_data) p.stages[1].set_extras({calc::load_type::lighting});
  return p;
}

std::vector<calc::stage_extras> extras_of(const std::vector<calc::stage_record>& stages) {
  std::vector<calc::stage_extras> out;
  for (const calc::stage_record& s : stages) out.push_back(s.extras());
  return out;
}

// There is no case with both flags off: such a file has no format version, and the test body
// expects one.
struct extras_case {
  const char* name;
  bool project_data, stage_data;
};

class project_extra_data : public testing::TestWithParam<extras_case> {};

TEST_P(project_extra_data, comes_back_as_it_was_saved) {
  const extra_project p = with_extras(GetParam().project_data, GetParam().stage_data);
  const QByteArray bytes = project::write_project_stages(p.context, p.stages, "\n");
  const auto loaded = project::read_project(bytes);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->context->extras, p.context.extras);
  EXPECT_EQ(extras_of(loaded->rows), extras_of(p.stages));
  EXPECT_EQ(calc::cells_of(loaded->rows), calc::cells_of(p.stages));
  // Saved again, the file is the same.
  EXPECT_EQ(project::write_project_stages(*loaded->context, loaded->rows, "\n"), bytes);
  // The version and the data follow the two members a project has always had,
  // whose bytes are those of a file without extra data.
  const QByteArray plain = project::write_project(p.context, calc::cells_of(p.stages), "\n");
  // chopped(2) takes the line feed and the closing brace off the plain file. What is left must be
  // the start of the extended file, followed by a comma and the version.
  EXPECT_TRUE(bytes.startsWith(plain.chopped(2) + ",\n    \"format_version\": 2"))
      << bytes.toStdString();
  EXPECT_EQ(bytes.contains("\"project_data\""), GetParam().project_data);
  EXPECT_EQ(bytes.contains("\"stage_data\""), GetParam().stage_data);
}

INSTANTIATE_TEST_SUITE_P(project, project_extra_data,
                         testing::Values(extras_case{"project_data_only", true, false},
                                         extras_case{"stage_data_only", false, true},
                                         extras_case{"both", true, true}),
                         test_names::by_name{});

TEST(project_extra_data, the_layout_of_a_file_with_extra_data) {
  const extra_project p = with_extras(true, true);
  // CRLF here also shows that the members added after the table use the chosen line end.
  const QByteArray bytes = project::write_project_stages(p.context, p.stages, "\r\n");
  EXPECT_TRUE(
      bytes.endsWith("        ]\r\n"
                     "    ],\r\n"
                     "    \"format_version\": 2,\r\n"
                     "    \"project_data\": {\r\n"
                     "        \"supply\": \"Private supply\",\r\n"
                     "        \"own_limit_percent\": 4.5\r\n"
                     "    },\r\n"
                     "    \"stage_data\": [\r\n"
                     "        null,\r\n"
                     "        {\r\n"
                     "            \"load_type\": \"Lighting\"\r\n"
                     "        }\r\n"
                     "    ]\r\n"
                     "}"))
      << bytes.toStdString();
  // An empty table with project data.
  project::project_context context;
  context.extras.supply = calc::supply::public_low_voltage;
  // Each part appears only when it has something to say: the limit is not set, so it is left out,
  // and with no rows there is no "stage_data".
  EXPECT_EQ(project::write_project_stages(context, {}, "\n"),
            QByteArray(default_context_lines) +
                "    \"table_data\": [],\n"
                "    \"format_version\": 2,\n"
                "    \"project_data\": {\n"
                "        \"supply\": \"Public low-voltage supply\"\n"
                "    }\n"
                "}");
}

TEST(project_extra_data, without_any_the_file_is_that_of_the_cells_alone) {
  // Also when the context's extra data is given through the cells' writer,
  // which has no place for it.
  extra_project p = with_extras(false, false);
  for (const QByteArray& line_end : {QByteArray("\n"), QByteArray("\r\n")}) {
    EXPECT_EQ(project::write_project_stages(p.context, p.stages, line_end),
              project::write_project(p.context, calc::cells_of(p.stages), line_end));
    EXPECT_EQ(project::write_project_stages(p.context, {}, line_end),
              project::write_project(p.context, {}, line_end));
  }
  // The form that writes to a device, here with three helper threads, must leave out the version
  // just as the others do.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(project::write_project_stages(buffer, p.context, p.stages, "\n", 3).ok());
  EXPECT_EQ(buffer.data(), project::write_project(p.context, calc::cells_of(p.stages), "\n"));
  // From here on the context does have extra data, and write_project() must still leave it out.
  p.context.extras.supply = calc::supply::private_supply;
  EXPECT_FALSE(
      project::write_project(p.context, calc::cells_of(p.stages), "\n").contains("format_version"));
}

TEST(project_extra_data, a_reader_of_the_first_two_members_alone_reads_the_same_project) {
  // A reader that knows only "project_context" and "table_data" and passes
  // over the rest, as every earlier program did.
  const extra_project p = with_extras(true, true);
  const QJsonObject v2 =
      QJsonDocument::fromJson(project::write_project_stages(p.context, p.stages, "\n")).object();
  const QJsonObject v1 =
      QJsonDocument::fromJson(project::write_project(p.context, calc::cells_of(p.stages), "\n"))
          .object();
  // QJsonDocument gives an empty object for a text it cannot parse; without this check two
  // unreadable files would compare as equal.
  ASSERT_FALSE(v2.isEmpty());
  EXPECT_EQ(v2.value("project_context"), v1.value("project_context"));
  EXPECT_EQ(v2.value("table_data"), v1.value("table_data"));
  // QJsonObject lists its keys in alphabetical order, not in the order of the file.
  EXPECT_EQ(v2.keys(), (QStringList{"format_version", "project_context", "project_data",
                                    "stage_data", "table_data"}));
}

TEST(project_extra_data, a_newer_format_version_is_refused_naming_both) {
  QByteArray bytes = project::write_project_stages(with_extras(true, true).context,
                                                   with_extras(true, true).stages, "\n");
  bytes.replace("\"format_version\": 2", "\"format_version\": 3");
  const auto loaded = project::read_project(bytes);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(),
            "the file has format version 3; this program reads files up to "
            "format version 2");
  // This number does not fit into 64 bits, so the message can only name it if the reader keeps the
  // digits as they stand in the file.
  bytes.replace("\"format_version\": 3", "\"format_version\": 99999999999999999999");
  EXPECT_TRUE(project::read_project(bytes).error().contains("version 99999999999999999999"));
}

TEST(project_extra_data, is_read_only_after_a_version_that_has_it) {
  // Before a format version of 2 "stage_data" is a member like any other, as
  // it was to every earlier program: not read, and no fault.
  const QByteArray doc = "{\"stage_data\": 7, \"project_data\": {\"supply\": 1}, \"table_data\": " +
                         ("[" + row_json("1", "1") + "]").toUtf8() + "}";
  const auto loaded = project::read_project(doc);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  // Neither the 7 nor the object beside it leaves a trace in the row. With format version 2 a
  // "stage_data" that is not an array is a refusal instead.
  EXPECT_TRUE(loaded->rows[0].extras().empty());
  // Explicitly version 1: the same.
  const QByteArray v1 = "{\"format_version\": 1, \"stage_data\": 7, \"table_data\": []}";
  EXPECT_TRUE(project::read_project(v1).ok());
  // Members of the extra data this program does not know are not kept.
  const QByteArray unknown =
      "{\"project_context\": {}, \"table_data\": [" + row_json("1", "1").toUtf8() +
      "], \"format_version\": 2, \"project_data\": {\"later\": [1, {}], \"supply\": \"Private "
      "supply\"}, \"stage_data\": [{\"load_type\": \"Other uses\", \"later\": null}]}";
  const auto read = project::read_project(unknown);
  ASSERT_TRUE(read.ok()) << read.error().toStdString();
  EXPECT_EQ(read->context->extras.supply, calc::supply::private_supply);
  EXPECT_EQ(read->rows[0].extras().load, calc::load_type::other_uses);
}

TEST(project_extra_data, installation_conditions_come_back_exactly) {
  extra_project p = with_extras(true, true);
  // Sets three fields and leaves the rest, so that the bytes checked below show which unset ones
  // are written: the soil value appears with its default of 2.5, the device's current does not
  // appear.
  calc::installation_conditions defaults;
  defaults.method = calc::installation_method::B2;
  defaults.ambient_c = 35;
  defaults.circuits = 3;
  p.context.extras.default_conditions = defaults;
  calc::installation_conditions buried;
  buried.method = calc::installation_method::D1;
  buried.ambient_c = 25.5;
  buried.soil_resistivity = 1.5;
  buried.device_a = 32;
  calc::stage_extras first;
  first.conditions = buried;
  p.stages[0].set_extras(first);
  // Starts from the stage's present extra data; a fresh record would drop the lighting load type
  // that with_extras() gave it.
  calc::stage_extras second = p.stages[1].extras();
  calc::installation_conditions grouped;
  grouped.circuits = 4;
  grouped.arrangement = "perforated_tray";
  second.conditions = grouped;
  p.stages[1].set_extras(second);

  const QByteArray bytes = project::write_project_stages(p.context, p.stages, "\n");
  EXPECT_TRUE(
      bytes.contains("        \"own_limit_percent\": 4.5,\n"
                     "        \"method\": \"B2\",\n"
                     "        \"ambient_c\": 35,\n"
                     "        \"circuits\": 3,\n"
                     "        \"soil_k_m_per_w\": 2.5\n"
                     "    },"))
      << bytes.toStdString();
  // The number of circuits was not set for this stage and is written with its default of 1; the
  // device's current was set, so it follows.
  EXPECT_TRUE(
      bytes.contains("            \"method\": \"D1\",\n"
                     "            \"ambient_c\": 25.5,\n"
                     "            \"circuits\": 1,\n"
                     "            \"soil_k_m_per_w\": 1.5,\n"
                     "            \"device_a\": 32\n"))
      << bytes.toStdString();
  const auto loaded = project::read_project(bytes);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->context->extras, p.context.extras);
  EXPECT_EQ(extras_of(loaded->rows), extras_of(p.stages));
  EXPECT_EQ(project::write_project_stages(*loaded->context, loaded->rows, "\n"), bytes);

  // A stage given the conditions' keys in any order and only some of them
  // takes the defaults for the rest.
  const auto partial = project::read_project(
      "{\"project_context\": {}, \"table_data\": [" + row_json("1", "1").toUtf8() +
      "], \"format_version\": 2, \"stage_data\": [{\"circuits\": 2, \"method\": \"E\"}]}");
  ASSERT_TRUE(partial.ok()) << partial.error().toStdString();
  // Built from the defaults plus the two keys in the document, so the comparison covers the fields
  // that the document leaves out.
  calc::installation_conditions expected;
  expected.method = calc::installation_method::E;
  expected.circuits = 2;
  EXPECT_EQ(partial->rows[0].extras().conditions, expected);
  // The document has no "project_data", and the conditions of one stage must not turn into the
  // project's defaults.
  EXPECT_FALSE(partial->context->extras.default_conditions);
}

// A version 2 document with the rows of `rows` cells each and this tail.
QByteArray version_2(const QByteArray& tail, int rows = 1) {
  // The tail follows the version directly, so it has to bring its own leading comma. version_2(",
  // \"stage_data\": [null]", 2) makes two rows with a single entry, which the reader refuses as 1
  // entries for 2 rows.
  QByteArray doc = "{\"project_context\": {}, \"table_data\": [";
  for (int i = 0; i < rows; ++i) doc += (i ? ", " : "") + row_json("1", "1").toUtf8();
  return doc + "], \"format_version\": 2" + tail + "}";
}

// Known members are held to strict rules, unlike unknown ones. The version must be written as an
// integer, so 2.0 is refused though its value is 2. The limit must lie above 0 and not exceed 100.
// Choices are compared with case, so "lighting" is not "Lighting". The entries of "stage_data"
// must match the rows in number, and messages count them from 1.
const refusal extra_data_refusals[] = {
    {"version_text", "{\"format_version\": \"2\", \"table_data\": []}",
     "\"format_version\" is not a whole number"},
    {"version_fraction", "{\"format_version\": 2.0, \"table_data\": []}",
     "\"format_version\" is not a whole number"},
    {"version_zero", "{\"format_version\": 0, \"table_data\": []}", "0 is no format version"},
    {"version_null", "{\"format_version\": null, \"table_data\": []}",
     "\"format_version\" is not a whole number"},
    {"version_object", "{\"format_version\": {}, \"table_data\": []}",
     "\"format_version\" is not a whole number"},
    {"project_data_array", version_2(", \"project_data\": []"),
     "\"project_data\" is not an object"},
    {"unknown_supply", version_2(", \"project_data\": {\"supply\": \"Mains\"}"),
     "the project data's \"supply\" is not one of \"Public low-voltage supply\", \"Private "
     "supply\""},
    {"limit_text", version_2(", \"project_data\": {\"own_limit_percent\": \"4\"}"),
     "\"own_limit_percent\" is not a percentage above 0 and at most 100"},
    {"limit_zero", version_2(", \"project_data\": {\"own_limit_percent\": 0}"),
     "\"own_limit_percent\" is not a percentage"},
    {"limit_above_100", version_2(", \"project_data\": {\"own_limit_percent\": 100.5}"),
     "\"own_limit_percent\" is not a percentage"},
    {"stage_data_object", version_2(", \"stage_data\": {}"),
     "\"stage_data\" is not an array of objects and nulls"},
    {"stage_entry_text", version_2(", \"stage_data\": [\"Lighting\"]"),
     "the stage data of row 1 is neither an object nor null"},
    {"stage_entry_true", version_2(", \"stage_data\": [true]"),
     "the stage data of row 1 is neither an object nor null"},
    {"unknown_load_type", version_2(", \"stage_data\": [null, {\"load_type\": \"lighting\"}]", 2),
     "the stage data of row 2: \"load_type\" is not one of \"Lighting\", \"Other uses\""},
    {"load_type_null", version_2(", \"stage_data\": [{\"load_type\": null}]"),
     "\"load_type\" is not one of"},
    {"unknown_method", version_2(", \"stage_data\": [{\"method\": \"H\"}]"),
     "the stage data of row 1: \"method\": \"H\" is not an installation method"},
    {"method_number", version_2(", \"project_data\": {\"method\": 3}"),
     "the project data's \"method\" is not a text"},
    {"ambient_text", version_2(", \"stage_data\": [{\"ambient_c\": \"35\"}]"),
     "\"ambient_c\" is not a number"},
    {"no_circuits", version_2(", \"stage_data\": [{\"circuits\": 0}]"),
     "circuits must be a whole number of at least 1"},
    {"device_null", version_2(", \"stage_data\": [{\"device_a\": null}]"),
     "\"device_a\" is not a number"},
    {"too_few_entries", version_2(", \"stage_data\": [null]", 2),
     "\"stage_data\" holds 1 entries for 2 rows"},
    {"too_many_entries", version_2(", \"stage_data\": [null, null]"),
     "\"stage_data\" holds 2 entries for 1 rows"},
};

// GoogleTest needs a prefix of its own for each instantiation of a suite, so this table cannot
// reuse "project".
INSTANTIATE_TEST_SUITE_P(extra_data, project_refusals, testing::ValuesIn(extra_data_refusals),
                         [](const testing::TestParamInfo<refusal>& case_info) {
                           return std::string(case_info.param.name);
                         });

// --- Files --------------------------------------------------------------------

TEST(project_files, save_then_load) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("PLANT.tdn");
  project::project_context context;
  context.project_name = "Plant";
  ASSERT_TRUE(project::save_project_file(path, context, {first_example}).ok());
  // Both sides use the platform's line end, so this also shows that the file layer adds or changes
  // nothing.
  EXPECT_EQ(read_bytes(path), project::write_project(context, {first_example}));
  const auto loaded = project::load_project_file(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->context->project_name, "Plant");
  EXPECT_EQ(calc::cells_of(loaded->rows), std::vector<QStringList>{first_example});
  EXPECT_EQ(loaded->totals.text, "Total VD: 3.13 V (0.78%)");

  // Saving again replaces the whole file.
  ASSERT_TRUE(project::save_project_file(path, {}, {}).ok());
  // The second document is shorter than the first; a save that wrote over the old bytes without
  // cutting the file would leave a tail behind.
  EXPECT_EQ(read_bytes(path), project::write_project({}, {}));
  // The folder must hold nothing else, so no working file of the save is left.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"PLANT.tdn"});
}

TEST(project_files, load_failures_name_the_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto missing = project::load_project_file(dir.filePath("missing.tdn"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().contains("missing.tdn")) << missing.error().toStdString();
  // A folder with the right suffix exists but cannot be read as a file, which is a different
  // failure from a missing path.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.tdn"));
  const auto folder = project::load_project_file(dir.filePath("folder.tdn"));
  ASSERT_FALSE(folder.ok());
  EXPECT_TRUE(folder.error().contains("folder.tdn"));
}

#ifdef Q_OS_UNIX
// Loads the path on a thread of its own, so that a load that would wait for
// ever fails the test instead of hanging it; `unblock` then frees it.
result<project::project_data, QString> load_without_waiting(const QString& path,
                                                            const std::function<void()>& unblock) {
  // launch::async forces a real thread; a deferred call would run inside get() and could hang the
  // test. The path is captured by value, so the thread does not depend on the caller's string.
  auto load = std::async(std::launch::async, [path] { return project::load_project_file(path); });
  if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // The order matters: the load has to be freed before it is waited for. The wait cannot simply
    // be skipped, because the future's destructor would block until the thread ends anyway.
    unblock();
    load.wait();
    return failed{QStringLiteral("the load waited")};
  }
  return load.get();
}

TEST(project_files, what_is_not_a_regular_file_is_refused_at_once) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath("p.tdn");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const auto from_fifo = load_without_waiting(fifo, [&] {
    // A writer that comes and goes ends the reader's wait.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  ASSERT_FALSE(from_fifo.ok());
  EXPECT_EQ(from_fifo.error(), "p.tdn is a named pipe, not a file");

  // Reading this device never reaches an end, so a load that reads until the end would not return.
  const auto from_device = load_without_waiting("/dev/zero", [] {});
  ASSERT_FALSE(from_device.ok());
  EXPECT_EQ(from_device.error(), "zero is a device, not a file");

  const QString socket_path = dir.filePath("s.tdn");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(socket_path);
  // sun_path is a short array of fixed size. Strictly less leaves room for the ending zero, which
  // the zeroed address supplies after the copied name.
  ASSERT_LT(static_cast<std::size_t>(native.size()), sizeof(address.sun_path));
  std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
  // bind() creates the socket's entry in the folder; nothing has to listen for the load to meet
  // it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  const auto from_socket = load_without_waiting(socket_path, [] {});
  ::close(sock);
  ASSERT_FALSE(from_socket.ok());
  EXPECT_EQ(from_socket.error(), "s.tdn is a socket, not a file");
}

TEST(project_files, a_file_larger_than_memory_is_refused_before_it_is_read) {
  // A sparse file: its size costs no disk.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("huge.tdn");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const qint64 size = qint64{1} << 43;  // 8 TiB
  // Setting the length alone allocates no blocks, but file systems limit how long a file may be,
  // so a refusal here says nothing about the loader.
  if (!file.resize(size)) GTEST_SKIP() << "the file system holds no sparse file this large";
  file.close();
  const auto loaded = project::load_project_file(path);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), QStringLiteral("huge.tdn holds %1 bytes, more than this computer's "
                                           "memory could take")
                                .arg(size));
}
#endif

TEST(project_files, save_into_missing_folder_fails) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Two levels are missing: a save must not create folders on its own.
  const auto saved = project::save_project_file(dir.filePath("no/such/x.tdn"), {}, {});
  ASSERT_FALSE(saved.ok());
  // The reason comes from the system and differs between platforms, so only its presence is
  // checked.
  EXPECT_FALSE(saved.error().isEmpty());
}

TEST(project_devices, a_refused_write_stops_the_save_with_its_reason) {
  // With plain line feeds a row takes 344 bytes, so the document has about 6.9 million, well past
  // the device's limit of 2097152.
  std::vector<QStringList> rows(20000, first_example);
  failing_device out(2 * 1024 * 1024);  // a few pieces get written first
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  const auto written = project::write_project(out, {}, rows);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "the disk is full");
  // Shows that the failure came in the middle of the save and not with the first write.
  EXPECT_GT(out.moved(), 0);
}

TEST(project_devices, a_failed_read_fails_the_load_with_its_reason) {
  const QByteArray doc = project::write_project({}, std::vector<QStringList>(2000, first_example));
  // Half of the document arrives before the medium fails. The load has to report the medium's
  // reason and not complain of a document that ends too soon.
  failing_device in(doc.size() / 2, doc);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
  const auto loaded = project::read_project(in);
  ASSERT_FALSE(loaded.ok());
  EXPECT_TRUE(loaded.error().contains("the medium cannot be read")) << loaded.error().toStdString();
}

TEST(project_files, failed_write_keeps_the_old_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("old.tdn");
  const QByteArray old = project::write_project({}, {first_example});
  write_bytes(path, old);

  std::vector<QStringList> rows(20000, first_example);
  const auto saved = project::save_atomically(path, [&](QIODevice& file) {
    // Passes the bytes on to the real file until the limit, so the save breaks off with part of
    // the new document already written, which is when the old file is most at risk.
    failing_device disk(2 * 1024 * 1024, {}, &file);
    if (!disk.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
      return result<done, QString>(failed{disk.errorString()});
    return project::write_project(disk, {}, rows);
  });

  ASSERT_FALSE(saved.ok());
  // The callback returns the bare reason; save_atomically() puts the file's name in front of it.
  EXPECT_EQ(saved.error(), "cannot write old.tdn: the disk is full");
  EXPECT_EQ(read_bytes(path), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.tdn"});
}

// A save that meets a full disk fails with the system's reason and leaves
// the old file byte for byte: a small document that sat whole in the write
// buffer until the rename, and a large one that fills the last pages first.
struct full_disk_save {
  const char* name;
  int rows;
  // Passed to small_disk::fill(): nothing to spare for the small project, 12288 bytes for the
  // large one.
  qint64 spare;
};

class project_full_disk : public testing::TestWithParam<full_disk_save> {};

TEST_P(project_full_disk, keeps_the_old_file) {
  small_disk disk;
  if (!disk.ready()) GTEST_SKIP() << disk.why_not();
  const QString path = disk.path("old.tdn");
  const QByteArray old = project::write_project({}, {first_example});
  // The old file has to be in place before the disk is filled, or there would be no room for it.
  write_bytes(path, old);
  ASSERT_TRUE(disk.fill(GetParam().spare));

  const std::vector<QStringList> rows(static_cast<std::size_t>(GetParam().rows), first_example);
  const auto saved = project::save_project_file(path, {}, rows);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "cannot write old.tdn: No space left on device");
  EXPECT_EQ(read_bytes(path), old);
  // "filler" is the file that takes up the disk; besides it only the old project may remain.
  EXPECT_EQ(QDir(disk.path(".")).entryList(QDir::Files), (QStringList{"filler", "old.tdn"}));
}

const full_disk_save full_disk_saves[] = {
    {"small_project_on_a_full_disk", 3, 0},
    {"large_project_past_the_last_pages", 20000, 3 * 4096},
};

INSTANTIATE_TEST_SUITE_P(project, project_full_disk, testing::ValuesIn(full_disk_saves),
                         [](const testing::TestParamInfo<full_disk_save>& case_info) {
                           return std::string(case_info.param.name);
                         });

TEST(project_files, a_name_the_system_cannot_represent_is_refused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A lone surrogate that no system name can hold, and on Linux what a name
  // that is not valid UTF-8 becomes as text (on Windows U+FFFD is a character
  // of a name like any other).
  QStringList names{QString(QChar(0xD800)) + ".tdn"};
#ifndef Q_OS_WIN
  // U+FFFD stands in for bytes that could not be decoded, so the name no longer tells which file
  // was meant, and the save must not create another one under the replacement character.
  names << QStringLiteral("caf\uFFFD.tdn");
#endif
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    const auto saved = project::save_project_file(path, {}, {first_example});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), QStringLiteral("cannot write %1: its name cannot be represented on "
                                            "this system")
                                 .arg(name));
    // Loading gives the same reason as saving instead of calling the file missing.
    const auto loaded = project::load_project_file(path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), QStringLiteral("cannot open %1: its name cannot be represented on "
                                             "this system")
                                  .arg(name));
  }
  // A refused save must not leave a file under some altered name either.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

  // Names outside the ANSI code page are names like any other on every system.
  const QString named = dir.filePath(QStringLiteral("Программы-Ω.tdn"));
  const auto saved = project::save_project_file(named, {}, {first_example});
  ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
  EXPECT_TRUE(project::load_project_file(named).ok());
}

// Names outside Windows' ANSI code page, which its wide functions hold.
TEST(project_files, a_name_in_any_script_is_saved_and_loaded) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder =
      dir.filePath(QStringLiteral(u"\u041f\u0440\u043e\u0435\u043a\u0442\u044b-\u03a9"));
  // The folder's name is in another script as well, so the whole path is tested and not just its
  // last part.
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path =
      folder + QStringLiteral(u"/\u03a9mega \u0645\u0635\u0646\u0639 \U0001F50C.tdn");
  const auto saved = project::save_project_file(path, {}, {first_example});
  ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
  const auto loaded = project::load_project_file(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  EXPECT_EQ(loaded->rows.size(), 1u);
}

// A save that the system refuses keeps the old file. On Windows, where a
// folder's read-only flag does not stop new files, the old file is held open
// without sharing, so it cannot be replaced; elsewhere its folder is made
// read-only, for an unprivileged user when the tests run as the superuser.
TEST(project_files, read_only_folder_keeps_the_old_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("old.tdn");
  write_bytes(path, "old");
#ifdef Q_OS_WIN
  // A share mode of 0 keeps everyone else from opening the file for reading, writing or deleting
  // while the handle is open. It must be closed before read_bytes() looks at the file below.
  const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto saved = project::save_project_file(path, {}, {first_example});
  CloseHandle(held);
#else
  // The superuser passes every permission: the save runs as "nobody", whose
  // folder it is.
  const bool as_superuser = geteuid() == 0;
  const passwd* nobody = as_superuser ? getpwnam("nobody") : nullptr;
  if (as_superuser && !nobody) GTEST_SKIP() << "no unprivileged user \"nobody\" to save as";
  if (nobody) {
    // The folder has to belong to the user who saves: the permissions set below are those of its
    // owner.
    ASSERT_EQ(chown(QFile::encodeName(dir.path()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    // Only the effective user changes. The real one stays the superuser, which is what allows the
    // way back further down.
    ASSERT_EQ(seteuid(nobody->pw_uid), 0);
  }
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // If the old file were out of this user's reach, the save would fail for that reason and the
  // test would prove nothing about a read-only folder.
  const bool reachable = QFileInfo(path).isReadable();
  // Tries to create a file in the folder. If that works, the permissions have no effect for this
  // user or on this file system, and the save cannot be expected to fail.
  QFile probe(dir.filePath("probe"));
  const bool binds = !probe.open(QIODevice::WriteOnly);
  const auto saved = project::save_project_file(path, {}, {first_example});
  // The write permission comes back first, so that the probe and later the temporary folder can be
  // removed. The results are only stored up to here: leaving the test earlier would keep the
  // folder read-only and the process running as the other user for the tests that follow.
  QFile::setPermissions(dir.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  probe.remove();
  if (nobody) {
    ASSERT_EQ(seteuid(0), 0);
  }
  ASSERT_TRUE(reachable) << "the old file can be read by the user who saves";
  if (!binds) GTEST_SKIP() << "folder permissions do not bind this user";
#endif
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(read_bytes(path), QByteArray("old"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.tdn"});
}

// --- Texts around the file ----------------------------------------------------

TEST(project_texts, names_titles_and_paths) {
  // An empty project name falls back to a fixed one; any other is taken as it stands, blanks
  // included.
  EXPECT_EQ(project::proposed_file_name(""), "Project.tdn");
  EXPECT_EQ(project::proposed_file_name("Plant 7"), "Plant 7.tdn");
  EXPECT_EQ(project::proposed_file_name(" x "), " x .tdn");
  // The title shows the last part of the path only, in its own case.
  EXPECT_EQ(project::window_title(QDir::temp().filePath("sub/PLANT.TDN")), "Tridano - PLANT.TDN");
  EXPECT_EQ(project::load_failure_text("why"), "Could not load data: why");
  EXPECT_EQ(project::save_failure_text("why"), "Could not save project: why");
  EXPECT_EQ(project::file_suffix, ".tdn");
  // The suffix counts in any case and even when nothing stands before it, but it has to end the
  // name: "a.tdn.bak" and "a.tdnx" are refused, and so is "tdn" without its point.
  for (const char* yes : {"a.tdn", "PLANT.TDN", "x.Tdn", ".tdn"})
    EXPECT_TRUE(project::is_project_path(yes)) << yes;
  for (const char* no : {"a.json", "a.tdn.bak", "tdn", "", "a.tdnx"})
    EXPECT_FALSE(project::is_project_path(no)) << no;
}
