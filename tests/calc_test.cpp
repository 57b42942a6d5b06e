/*
 * Tests a voltage-drop calculation from the texts typed in a form to the totals line over a list
 * of stages. Number parsing and compute_stage turn the form into a row of text cells; other tests
 * split such a row back into panel fields, read it as a record, keep it in a stage_list and add up
 * its drops. Many cases take a copy of one example row or one filled form and change a cell or a
 * field, so a failure points at that change. Texts and doubles are mostly compared exactly, which
 * makes rounding, the sign of zero and the cell layout part of what is fixed here.
 */
#include <gtest/gtest.h>

#include "qt_print.h"
#include "test_names.h"
#include "worked_examples.h"

#include <cmath>
#include <functional>
#include <limits>

#include "calc/axis_ticks.h"
#include "calc/cable_name.h"
#include "calc/cable_table.h"
#include "calc/drop_sense.h"
#include "calc/kept_tables.h"
#include "calc/number.h"
#include "calc/row_copy.h"
#include "calc/stage.h"
#include "calc/stage_list.h"
#include "calc/start_texts.h"
#include "calc/totals.h"
#include "calc/totals_tracker.h"

using namespace calc;

namespace {

// ---------------------------------------------------------------- copy of a row

// The copy as "field=value" lines in the order the panel takes them; fields
// the copy does not reach are left out.
QStringList copy_lines(const row_copy& c) {
  // A field that is present but empty still gives a line, such as "material=", while an absent one
  // gives none. The cases rely on that difference to tell an empty cable piece from a cable block
  // that stopped early.
  QStringList lines;
  // Pairs a label with a pointer to its field, so one loop prints them in a fixed order without
  // copying the texts. The pointers lead into c and are used just for this call. A field added to
  // row_copy needs an entry here, or the tests will not see it.
  const std::pair<const char*, const std::optional<QString>*> fields[] = {
      {"from", &c.from},
      {"to", &c.to},
      {"phase", &c.phase},
      {"volts", &c.volts},
      {"pf", &c.pf},
      {"unit", &c.unit},
      {"power", &c.power},
      {"material", &c.material},
      {"insulation", &c.insulation},
      {"core_type", &c.core_type},
      {"formation", &c.formation},
      {"size", &c.size},
      {"runs", &c.runs},
      {"mv_amp", &c.mv_amp},
      {"length", &c.length}};
  for (const auto& [name, value] : fields)
    if (*value) lines << QLatin1String(name) + u'=' + **value;
  // Completeness is a verdict of its own, not a count of the fields above: a fourteen-cell row
  // lacks its size and is still complete, while a row ending before the length is not.
  if (c.complete()) lines << QStringLiteral("complete");
  return lines;
}

struct copy_case {
  const char* name;
  QStringList row;
  QStringList expected;
};

class row_copy_test : public testing::TestWithParam<copy_case> {};

TEST_P(row_copy_test, splits_the_cells_for_the_panel) {
  EXPECT_EQ(copy_lines(copy_of_row(GetParam().row)), GetParam().expected);
}

// Cell order: 0 from, 1 to, 2 phase, 3 volts, 4 power factor, 5 load, 6 current, 7 runs, 8 cable,
// 9 mV/A/m figure, 10 length, 11 drop in volts, 12 drop in percent, 13 core type, 14 formation.
// The numbers belong together: 100000 / (√3 x 400 x 0.8) = 180.42 A, then 180.42 x 50 x 0.347 /
// 1000 = 3.13 V, which is 0.78 % of 400 V.
const QStringList first_example_row{"Source",   "Load",   "3-Phase", "400.0",           "0.8",
                                    "100.0 kW", "180.42", "1",       " 95 Copper/XLPE", "0.347",
                                    "50.0",     "3.13",   "0.78",    "Multi-Core",      "Flat"};

// Takes the row by value, so the shared example stays as it is and calls can be nested to change
// two cells. The cell must already exist, because operator[] replaces a text and does not extend
// the list.
QStringList with_cell(QStringList row, cell c, const char* text) {
  row[index_of(c)] = QString::fromUtf8(text);
  return row;
}

// mid(0, n) keeps cells 0 to n - 1, which is how the rows that end early are made. With thirteen
// cells the core type and formation are skipped and the size is still copied; with fourteen the
// core type is there, but the missing formation stops the block, so the size goes too. Runs,
// figure and length lie outside that block and are copied even when the cable cell cannot be
// split.
INSTANTIATE_TEST_SUITE_P(
    rows, row_copy_test,
    testing::Values(
        copy_case{
            "full_row",
            first_example_row,
            {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
             "power=100.0", "material=Copper", "insulation=XLPE", "core_type=Multi-Core",
             "formation=Flat", "size=95", "runs=1", "mv_amp=0.347", "length=50.0", "complete"}},
        copy_case{
            "kva_load",
            with_cell(first_example_row, cell::load, " 5.0 kVA "),
            {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kVA",
             "power=5.0", "material=Copper", "insulation=XLPE", "core_type=Multi-Core",
             "formation=Flat", "size=95", "runs=1", "mv_amp=0.347", "length=50.0", "complete"}},
        // Every "kW" goes, and a load naming neither unit counts as kVA.
        copy_case{
            "load_with_two_kw",
            with_cell(first_example_row, cell::load, "1kW2kW"),
            {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
             "power=12", "material=Copper", "insulation=XLPE", "core_type=Multi-Core",
             "formation=Flat", "size=95", "runs=1", "mv_amp=0.347", "length=50.0", "complete"}},
        copy_case{
            "load_without_unit",
            with_cell(first_example_row, cell::load, "7"),
            {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kVA",
             "power=7", "material=Copper", "insulation=XLPE", "core_type=Multi-Core",
             "formation=Flat", "size=95", "runs=1", "mv_amp=0.347", "length=50.0", "complete"}},
        copy_case{
            "design_current_load",
            with_cell(first_example_row, cell::load, "16.0 A"),
            {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=A",
             "power=16.0", "material=Copper", "insulation=XLPE", "core_type=Multi-Core",
             "formation=Flat", "size=95", "runs=1", "mv_amp=0.347", "length=50.0", "complete"}},
        copy_case{"older_thirteen_cells_keep_core_and_formation",
                  first_example_row.mid(0, 13),
                  {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
                   "power=100.0", "material=Copper", "insulation=XLPE", "size=95", "runs=1",
                   "mv_amp=0.347", "length=50.0", "complete"}},
        copy_case{"fourteen_cells_end_the_cable_block_at_the_formation",
                  first_example_row.mid(0, 14),
                  {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
                   "power=100.0", "material=Copper", "insulation=XLPE", "core_type=Multi-Core",
                   "runs=1", "mv_amp=0.347", "length=50.0", "complete"}},
        copy_case{"cable_without_a_second_piece_ends_the_block",
                  with_cell(first_example_row, cell::cable, " nonsense "),
                  {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
                   "power=100.0", "runs=1", "mv_amp=0.347", "length=50.0", "complete"}},
        copy_case{"cable_without_insulation_keeps_the_material",
                  with_cell(first_example_row, cell::cable, "95 Copper"),
                  {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
                   "power=100.0", "material=Copper", "runs=1", "mv_amp=0.347", "length=50.0",
                   "complete"}},
        // Split at every single blank: two blanks leave an empty second piece.
        copy_case{
            "cable_with_two_blanks_gives_an_empty_material",
            with_cell(first_example_row, cell::cable, "95  Copper/XLPE"),
            {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
             "power=100.0", "material=", "runs=1", "mv_amp=0.347", "length=50.0", "complete"}},
        copy_case{"row_ending_before_the_load",
                  {"C", "D", "1-Phase", "230"},
                  {"from=C", "to=D", "phase=1-Phase", "volts=230"}},
        // Cell 6 (current) is not copied; a row without runs ends after the load.
        copy_case{"row_ending_at_the_current",
                  first_example_row.mid(0, 7),
                  {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
                   "power=100.0"}},
        copy_case{"row_ending_before_the_cable",
                  first_example_row.mid(0, 8),
                  {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
                   "power=100.0", "runs=1"}},
        copy_case{"row_ending_before_the_length",
                  first_example_row.mid(0, 10),
                  {"from=Source", "to=Load", "phase=3-Phase", "volts=400.0", "pf=0.8", "unit=kW",
                   "power=100.0", "material=Copper", "insulation=XLPE", "size=95", "runs=1",
                   "mv_amp=0.347"}},
        copy_case{"empty_row", {}, {}}),
    test_names::by_name{});

// ---------------------------------------------------------------- cable table

struct lookup_case {
  const char* core;
  const char* material;
  const char* insulation;
  const char* formation;
  const char* size;
  // std::nullopt stands for a miss. Comparing the optionals directly covers both outcomes with one
  // check, and a hit has to give the very double written in the case.
  std::optional<double> expected;
};

class cable_lookup : public testing::TestWithParam<lookup_case> {};

TEST_P(cable_lookup, gives_the_listed_figure_or_none) {
  const auto& c = GetParam();
  // A table built without arguments is ready for lookups, so nothing has to be loaded first.
  cable_table db;
  auto got = db.lookup_mv_amp(QString::fromUtf8(c.core), QString::fromUtf8(c.material),
                              QString::fromUtf8(c.insulation), QString::fromUtf8(c.formation),
                              QString::fromUtf8(c.size));
  EXPECT_EQ(got, c.expected);
}

// The formation counts for single-core cables and not for multi-core ones: with an empty
// formation, Multi-Core Copper PVC 16 still gives 1.275, while Single-Core Copper PVC 4 gives
// nothing. A size that is not listed is a plain miss; no neighbouring size is used in its place.
INSTANTIATE_TEST_SUITE_P(
    table, cable_lookup,
    testing::Values(lookup_case{"Multi-Core", "Copper", "XLPE", "Flat", "1.5", 20.341},
                    lookup_case{"Single-Core", "Aluminium", "PVC", "Trefoil", "630", 0.162},
                    lookup_case{"Single-Core", "Copper", "XLPE", "Flat", "25", 1.44},
                    // multi-core ignores the formation
                    lookup_case{"Multi-Core", "Copper", "PVC", "Trefoil", "16", 1.275},
                    lookup_case{"Multi-Core", "Copper", "PVC", "Flat", "16", 1.275},
                    lookup_case{"Multi-Core", "Copper", "PVC", "", "16", 1.275},
                    // figures that break the trend are kept
                    lookup_case{"Multi-Core", "Copper", "PVC", "", "2.5", 12.397},
                    lookup_case{"Multi-Core", "Copper", "XLPE", "", "2.5", 13.197},
                    lookup_case{"Single-Core", "Copper", "XLPE", "Trefoil", "630", 0.131},
                    // letter case is normalised, the size key is not
                    lookup_case{"single-core", "copper", "pvc", "trefoil", "4", 7.77},
                    lookup_case{"SINGLE-CORE", "COPPER", "Pvc", "TREFOIL", "4", 7.77},
                    lookup_case{"single-core", "copper", "pvc", "trefoil", "4.0", std::nullopt},
                    lookup_case{"single-core", "copper", "pvc", "trefoil", " 4", std::nullopt},
                    // outside a combination's range
                    lookup_case{"Single-Core", "Copper", "PVC", "Flat", "1.5", std::nullopt},
                    lookup_case{"Single-Core", "Copper", "PVC", "Flat", "2.5", std::nullopt},
                    lookup_case{"Multi-Core", "Copper", "PVC", "", "500", std::nullopt},
                    lookup_case{"Multi-Core", "Aluminium", "XLPE", "", "630", std::nullopt},
                    lookup_case{"Single-Core", "Aluminium", "PVC", "Flat", "10", std::nullopt},
                    lookup_case{"Multi-Core", "Aluminium", "PVC", "", "4", std::nullopt},
                    // a blank instead of the hyphen takes the four-key path and misses
                    lookup_case{"Single Core", "Copper", "PVC", "Flat", "4", std::nullopt},
                    lookup_case{"Single-Core", "Copper", "PVC", "", "4", std::nullopt},
                    lookup_case{"Multi-Core", "Gold", "PVC", "", "16", std::nullopt}),
    [](const testing::TestParamInfo<lookup_case>& case_info) {
      // There is no name field, so the test's name is made from the five keys. GoogleTest needs
      // names that differ within one instantiation, and rows such as "4", "4.0" and " 4" differ in
      // the size alone, so name_of must keep even those apart.
      const lookup_case& c = case_info.param;
      return test_names::name_of({c.core, c.material, c.insulation, c.formation, c.size});
    });

TEST(cable_table, holds_182_figures_in_four_size_ranges) {
  cable_table db;
  // The count follows from the sizes below: single-core sizes carry four figures and multi-core
  // ones two, so 17 x 4 + 14 x 4 + 17 x 2 + 12 x 2 = 68 + 56 + 34 + 24 = 182. Adding a size
  // changes this total together with the count of its range.
  EXPECT_EQ(db.entries().size(), 182u);
  struct range {
    const char* core;
    const char* mat;
    int count;
    const char* first;
    const char* last;
  };
  for (const range& r : {range{"Single-Core", "Copper", 17, "4", "630"},
                         range{"Single-Core", "Aluminium", 14, "16", "630"},
                         range{"Multi-Core", "Copper", 17, "1.5", "400"},
                         range{"Multi-Core", "Aluminium", 12, "16", "400"}}) {
    auto sizes = db.list_csa_options(QString::fromLatin1(r.core), QString::fromLatin1(r.mat));
    // The list is read through this result in the next lines, so a missing one has to end the test
    // here instead of being dereferenced.
    ASSERT_TRUE(sizes) << r.core << " " << r.mat;
    EXPECT_EQ(sizes->size(), r.count);
    EXPECT_EQ(sizes->front(), QString::fromLatin1(r.first));
    EXPECT_EQ(sizes->back(), QString::fromLatin1(r.last));
  }
  // Table order, not text order.
  auto mc = db.list_csa_options(QStringLiteral("multi-core"), QStringLiteral("copper"));
  ASSERT_TRUE(mc);
  EXPECT_EQ(mc->join(u','),
            QStringLiteral("1.5,2.5,4,6,10,16,25,35,50,70,95,120,150,185,240,300,400"));
  // An unknown material or a core type spelt with a blank gives no list at all, not an empty one,
  // so callers have to test the result before using it.
  EXPECT_FALSE(db.list_csa_options(QStringLiteral("Multi-Core"), QStringLiteral("Gold")));
  EXPECT_FALSE(db.list_csa_options(QStringLiteral("Multi Core"), QStringLiteral("Copper")));
  // Every single-core size has all four figures, every multi-core size two.
  for (const auto& e : db.entries()) {
    EXPECT_GT(e.mv_amp, 0);
    // Goes into the failure message alone. The loops below ask for both formations either way,
    // which also holds for multi-core entries because their lookup ignores the formation.
    const bool single = e.core_type == QLatin1StringView("Single-Core");
    for (const char* ins : {"PVC", "XLPE"})
      for (const char* form : {"Flat", "Trefoil"})
        EXPECT_TRUE(db.lookup_mv_amp(e.core_type, e.material, QString::fromLatin1(ins),
                                     QString::fromLatin1(form), e.size))
            << e.size.toStdString() << single;
  }
}

// Title case starts a new word after a character that is not a letter, so "x2y" becomes "X2Y" and
// "multi-core" becomes "Multi-Core". A text can grow: a leading ß turns into "Ss" and "straße"
// into "STRASSE", so one character in does not mean one character out. "Xlpe" shows why an
// insulation name needs upper case instead.
TEST(case_mapping, title_and_upper_case_over_unicode) {
  struct c {
    const char* in;
    const char* title;
    const char* upper;
  };
  for (const c& x :
       {c{"multi-core", "Multi-Core", "MULTI-CORE"}, c{"MULTI-CORE", "Multi-Core", "MULTI-CORE"},
        c{"aluminium", "Aluminium", "ALUMINIUM"}, c{"xlpe", "Xlpe", "XLPE"}, c{"ß", "Ss", "SS"},
        c{"straße", "Straße", "STRASSE"}, c{"élan vital", "Élan Vital", "ÉLAN VITAL"},
        c{"x2y", "X2Y", "X2Y"}, c{"", "", ""}}) {
    EXPECT_EQ(title_case(QString::fromUtf8(x.in)), QString::fromUtf8(x.title)) << x.in;
    EXPECT_EQ(upper_case(QString::fromUtf8(x.in)), QString::fromUtf8(x.upper)) << x.in;
  }
}

// --------------------------------------------------------------- number parse

struct parse_case {
  const char* text;  // UTF-8
  // Codes three outcomes: std::nullopt for a text that must be refused, not-a-number for one that
  // must read as such, and otherwise a double that must match in value and sign.
  std::optional<double> value;
};

class number_parse : public testing::TestWithParam<parse_case> {};

TEST_P(number_parse, reads_decimal_literals_only) {
  const auto& c = GetParam();
  auto got = parse_number(QString::fromUtf8(c.text));
  if (!c.value) {
    EXPECT_FALSE(got) << c.text << " read as " << (got ? *got : 0);
  } else if (std::isnan(*c.value)) {
    // Not-a-number needs this branch of its own, since it compares unequal even to itself and the
    // equality check below would fail on a correct result.
    ASSERT_TRUE(got) << c.text;
    EXPECT_TRUE(std::isnan(*got));
  } else {
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, *c.value) << c.text;
    // -0.0 == 0.0 is true, so the equality above would not notice if "-0" or "-1e-400" lost its
    // minus.
    EXPECT_EQ(std::signbit(*got), std::signbit(*c.value)) << c.text;
  }
}

constexpr double inf = std::numeric_limits<double>::infinity();
// The parse check does not look at the sign of a not-a-number, so "nan" and "-NaN" can share this
// value.
constexpr double nan_v = std::numeric_limits<double>::quiet_NaN();

// An underscore may stand between two digits, also in the exponent: "1_0e1_0" is 10e10, or 1e11.
// An exponent too large for an int must not wrap round: other numbers then become infinity or
// zero, while "0e999999999999999999" stays zero because its digits are. 9007199254740993 is 2^53 +
// 1, midway between 2^53 and 2^53 + 2, and the result is 2^53. Decimal digits of several scripts
// count, but "²" and "½" are not decimal digits.
INSTANTIATE_TEST_SUITE_P(
    literals, number_parse,
    testing::Values(
        parse_case{"12.5", 12.5}, parse_case{"  12.5\t", 12.5}, parse_case{"-3", -3.0},
        parse_case{"+3", 3.0}, parse_case{"5.", 5.0}, parse_case{".5", 0.5},
        parse_case{"1e3", 1000.0}, parse_case{"1E-2", 0.01}, parse_case{"2.5e+2", 250.0},
        parse_case{"-0", -0.0}, parse_case{"0.1", 0.1}, parse_case{"1_000.5", 1000.5},
        parse_case{"1_0e1_0", 1e11}, parse_case{"0.000_1", 0.0001}, parse_case{"007.50", 7.5},
        parse_case{"..5", std::nullopt},
        // longer than the short-cell path takes: the same rule still reads it
        parse_case{"0000000000000000000000000000000001.5", 1.5},
        parse_case{"3.14159265358979311599796346854418516", 3.141592653589793},
        // correctly rounded: the halfway case between two doubles goes to even
        parse_case{"9007199254740993", 9007199254740992.0},
        parse_case{"0.30000000000000004", 0.30000000000000004},
        parse_case{"2.2250738585072011e-308", 2.2250738585072011e-308},
        parse_case{"4.9e-324", 4.9e-324},
        // beyond the range
        parse_case{"1e400", inf}, parse_case{"-1e400", -inf}, parse_case{"1e-400", 0.0},
        parse_case{"-1e-400", -0.0}, parse_case{"0e999999999999999999", 0.0},
        parse_case{"123456789e99999999999999", inf}, parse_case{"0.000001e-99999", 0.0},
        // words
        parse_case{"inf", inf}, parse_case{"-Infinity", -inf}, parse_case{"+INF", inf},
        parse_case{"iNfInItY", inf}, parse_case{"nan", nan_v}, parse_case{"-NaN", nan_v},
        // digits of other scripts
        parse_case{"٤٠٠", 400.0}, parse_case{"١٢.٥", 12.5}, parse_case{"۱۲", 12.0},
        parse_case{"४२", 42.0}, parse_case{"𝟒𝟐", 42.0},
        // not numbers
        parse_case{"", std::nullopt}, parse_case{"   ", std::nullopt},
        parse_case{".", std::nullopt}, parse_case{"-", std::nullopt}, parse_case{"+", std::nullopt},
        parse_case{"1e", std::nullopt}, parse_case{"1e+", std::nullopt},
        parse_case{"e5", std::nullopt}, parse_case{"1,5", std::nullopt},
        parse_case{"abc", std::nullopt}, parse_case{"1.2.3", std::nullopt},
        parse_case{"1__0", std::nullopt}, parse_case{"_1", std::nullopt},
        parse_case{"1_", std::nullopt}, parse_case{"1_.5", std::nullopt},
        parse_case{"1._5", std::nullopt}, parse_case{"1e_5", std::nullopt},
        parse_case{"0x10", std::nullopt}, parse_case{"1 000", std::nullopt},
        parse_case{"--1", std::nullopt}, parse_case{"infinit", std::nullopt},
        parse_case{"nan1", std::nullopt}, parse_case{"²", std::nullopt},
        parse_case{"½", std::nullopt}, parse_case{"1.5V", std::nullopt}),
    [](const testing::TestParamInfo<parse_case>& case_info) {
      // The name comes from the text itself, and cases such as "", "   ", "." and "-" hold no
      // letter or digit. They still need names that differ, as GoogleTest refuses duplicates.
      return test_names::name_of(case_info.param.text);
    });

// Whole values keep a ".0", as in "400.0". The plain form reaches from 0.0001 to just below 1e16;
// outside that the text changes to an exponent of at least two digits, as in "1e-05" and "1e+16".
// The sign of a zero is kept, and that of a not-a-number is dropped.
TEST(number_text, shortest_text_that_reads_back) {
  struct c {
    double v;
    const char* text;
  };
  for (const c& x : {c{400.0, "400.0"},
                     c{0.8, "0.8"},
                     c{20.341, "20.341"},
                     c{1.0, "1.0"},
                     c{0.957, "0.957"},
                     c{100.0, "100.0"},
                     c{0.1 + 0.2, "0.30000000000000004"},
                     c{1e-05, "1e-05"},
                     c{0.0001, "0.0001"},
                     c{0.00012, "0.00012"},
                     c{1.5e-7, "1.5e-07"},
                     c{1e16, "1e+16"},
                     c{9999999999999998.0, "9999999999999998.0"},
                     c{1.5e20, "1.5e+20"},
                     c{1e100, "1e+100"},
                     c{123456.789, "123456.789"},
                     c{-2.5, "-2.5"},
                     c{0.0, "0.0"},
                     c{-0.0, "-0.0"},
                     c{5e-324, "5e-324"},
                     c{1.7976931348623157e308, "1.7976931348623157e+308"},
                     c{inf, "inf"},
                     c{-inf, "-inf"},
                     c{nan_v, "nan"},
                     c{-nan_v, "nan"}}) {
    EXPECT_EQ(number_text(x.v), QString::fromLatin1(x.text)) << x.text;
    // The short text must also lose nothing, so reading it back has to give the same double: 0.1 +
    // 0.2 needs the seventeen digits of "0.30000000000000004" for that. Not-a-number has to stay
    // out, as it would not equal itself. For -0.0 it is the text comparison above that sees the
    // sign.
    if (std::isfinite(x.v)) {
      EXPECT_EQ(*parse_number(number_text(x.v)), x.v) << x.text;
    }
  }
}

// Rounding works on the exact binary value of the double. 0.125 and 0.375 are true ties and go to
// the even last digit, 0.12 and 0.38; 1.005 is stored slightly below its decimal text, so it gives
// 1.00 and not 1.01. A value that rounds to zero keeps its minus, as -0.001 does.
TEST(number_text, fixed_decimals_round_the_exact_value_ties_to_even) {
  struct c {
    double v;
    int decimals;
    const char* text;
  };
  for (const c& x :
       {c{144.33756729740645, 2, "144.34"}, c{180.42195912175804, 2, "180.42"}, c{0.125, 2, "0.12"},
        c{0.375, 2, "0.38"}, c{2.675, 2, "2.67"},  // 2.675 is below .675
        c{1.005, 2, "1.00"}, c{2.5, 0, "2"}, c{3.5, 0, "4"}, c{0.0, 2, "0.00"},
        c{-0.001, 2, "-0.00"}, c{5.0, 2, "5.00"}, c{1e20, 2, "100000000000000000000.00"},
        c{inf, 2, "inf"}, c{-inf, 2, "-inf"}, c{nan_v, 2, "nan"}}) {
    EXPECT_EQ(fixed_text(x.v, x.decimals), QString::fromLatin1(x.text)) << x.text;
  }
  // The double nearest to 1e300 is not a power of ten, so its 301 digits spell the stored value
  // and are not a 1 followed by zeros. The length alone would not show the difference, hence the
  // second check on the leading digits.
  EXPECT_EQ(whole_text(1e300).size(), 301);
  EXPECT_TRUE(
      whole_text(1e300).startsWith(QStringLiteral("1000000000000000052504760255204420248704")));
}

// The digits come back as text, without leading zeros, plus sign, underscores or a minus on zero.
// Text has no upper limit, which lets the thirty-digit number through unchanged where a 64-bit
// integer would overflow.
TEST(whole_number, canonical_digits) {
  struct c {
    const char* in;
    const char* digits;
  };
  for (const c& x : {c{"12", "12"}, c{"007", "7"}, c{"+5", "5"}, c{" 42 ", "42"}, c{"-0", "0"},
                     c{"-007", "-7"}, c{"1_000", "1000"}, c{"٤٢", "42"}, c{"0", "0"},
                     c{"123456789012345678901234567890", "123456789012345678901234567890"}}) {
    QString d;
    EXPECT_TRUE(parse_whole_number(QString::fromUtf8(x.in), &d)) << x.in;
    EXPECT_EQ(d, QString::fromUtf8(x.digits)) << x.in;
  }
  // Stricter than parse_number: "1.0", "1e3" and "5." have whole values but are refused for their
  // form. The second argument may be left out when just the yes or no matters.
  for (const char* no : {"1.0", "1e3", "inf", "nan", "", ".", "1_", "abc", "1 2", "5."}) {
    EXPECT_FALSE(parse_whole_number(QString::fromUtf8(no))) << no;
  }
}

// ------------------------------------------------------------ numeric-field rule

// The divisions of the drop profile's axes, on screen and in the report.
TEST(axis_ticks, round_steps_and_labels_with_the_decimals_they_need) {
  // The range is divided by the number of divisions and rounded up to 1, 2 or 5 times a power of
  // ten: 100 / 6 = 16.7 gives 20, 280 / 6 = 46.7 gives 50 and 590 / 6 = 98.3 gives 100. An exact
  // hit such as 60 / 6 = 10 stays.
  EXPECT_EQ(calc::tick_step(100, 6), 20);
  EXPECT_EQ(calc::tick_step(60, 6), 10);
  EXPECT_EQ(calc::tick_step(1.2, 6), 0.2);
  EXPECT_EQ(calc::tick_step(280, 6), 50);
  EXPECT_EQ(calc::tick_step(590, 6), 100);  // above 5 times: the next power of ten
  // A range that is zero, negative or not finite has no sensible division, so the step falls back
  // to 1. A caller counting up by the step then still moves forward.
  for (double none : {0.0, -3.0, std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(calc::tick_step(none, 6), 1) << none;
  // The step decides the decimals, so the labels of one axis agree with each other. For a range of
  // 0.07 the rough step is 0.07 / 6 = 0.0117, rounded up to 0.02, hence two decimals.
  EXPECT_EQ(calc::tick_text(40, 20), QStringLiteral("40"));
  EXPECT_EQ(calc::tick_text(0.4, 0.2), QStringLiteral("0.4"));
  EXPECT_EQ(calc::tick_text(0.04, calc::tick_step(0.07, 6)), QStringLiteral("0.04"));
}

// The rule says what may stand in a field, not what computes. An empty text and a lone point pass
// although parse_number refuses both, so compute_stage has to catch them itself, as its failure
// cases check. "-5" and "nan" are refused while "inf" is let through, so infinite inputs have to
// be handled further on too.
TEST(validate_numbers, field_rule) {
  struct c {
    const char* text;
    bool accepted;
  };
  for (const c& x : {c{"", true}, c{".", true}, c{"12.5", true}, c{"0", true}, c{"5.", true},
                     c{".5", true}, c{"5 ", true}, c{"1e3", true}, c{"inf", true}, c{"-", false},
                     c{"-5", false}, c{"1e", false}, c{"1,5", false}, c{"abc", false},
                     c{"nan", false}, c{"٤٠٠", true}, c{"-inf", false}, c{" ", false}}) {
    EXPECT_EQ(validate_numbers(QString::fromUtf8(x.text)), x.accepted) << '"' << x.text << '"';
  }
}

// ------------------------------------------------------------- compute_stage

form_values values_of(const worked::example& e) {
  // Hands the fields over as texts, unparsed, because compute_stage does the reading and its own
  // checks. The figure comes from the call e.figure(), unlike the other fields, which are stored
  // in the example.
  form_values v;
  v.from = QString::fromUtf8(e.from);
  v.to = QString::fromUtf8(e.to);
  v.phase = QString::fromUtf8(e.phase);
  v.voltage = QString::fromUtf8(e.voltage);
  v.unit = QString::fromUtf8(e.unit);
  v.power = QString::fromUtf8(e.power);
  v.power_factor = QString::fromUtf8(e.power_factor);
  v.material = QString::fromUtf8(e.material);
  v.core_type = QString::fromUtf8(e.core_type);
  v.insulation = QString::fromUtf8(e.insulation);
  v.formation = QString::fromUtf8(e.formation);
  v.size = QString::fromUtf8(e.size);
  v.mv_amp = QString::fromUtf8(e.figure());
  v.length = QString::fromUtf8(e.length);
  v.runs = QString::fromUtf8(e.runs);
  return v;
}

// The first worked example: the panel as most cases start from.
form_values start_values() { return values_of(worked::examples[0]); }

class worked_example : public ::testing::TestWithParam<worked::example> {};

TEST_P(worked_example, computes_the_row) {
  const worked::example& e = GetParam();
  auto row = compute_stage(values_of(e));
  // The message reads row.error(), which exists just when there is no row. GoogleTest evaluates
  // the message after the check has failed, so the error is not touched on a success.
  ASSERT_TRUE(row) << row.error().text.toStdString();
  // Compares the whole row, so a cell added, dropped or reformatted fails here even if the
  // calculated figures are right. The joined text in the message makes a stray blank or decimal
  // visible.
  EXPECT_EQ(*row, e.row()) << " got: " << row->join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(compute_stage, worked_example, ::testing::ValuesIn(worked::examples),
                         worked::example_name{});

TEST(compute_stage, run_count) {
  struct c {
    const char* runs;
    const char* cell;
  };
  for (const c& x : {c{"0", "1"}, c{"0.5", "1"}, c{"0.99", "1"}, c{"2.9", "2"}, c{"1", "1"},
                     c{"1e3", "1000"}, c{"٣", "3"}}) {
    form_values v = start_values();
    v.runs = QString::fromUtf8(x.runs);
    auto row = compute_stage(v);
    ASSERT_TRUE(row) << x.runs;
    EXPECT_EQ((*row)[7], QString::fromLatin1(x.cell)) << x.runs;
  }
  // A huge count prints every digit of its whole-number value.
  form_values v = start_values();
  // 1e300 fits no built-in integer type, so the cell has to be written from the double itself.
  // Shared over so many runs the drop shrinks to 0.00, and the stage still counts as computed.
  v.runs = QStringLiteral("1e300");
  auto row = compute_stage(v);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[7], whole_text(1e300));
  EXPECT_EQ((*row)[7].size(), 301);
  EXPECT_EQ((*row)[11], QStringLiteral("0.00"));
}

struct failure_case {
  const char* name;
  // Edits a fresh copy of the start form. A plain function pointer takes lambdas without captures,
  // so a case depends on nothing but the form it is given.
  void (*edit)(form_values&);
  box_kind kind;
  const char* title;
  // Matched as a beginning, because the "unexpected error" text goes on with a detail that the
  // cases leave open.
  const char* text_start;
};

TEST(compute_stage, failures_in_check_order) {
  // The cases with two mistakes fix the order of the checks: empty electrical fields, then
  // electrical texts that are not numbers, then the power factor, then the zero voltage and last
  // the figure. With voltage "0" and figure "x", for instance, the division by zero is reported
  // and not the figure. Moving a check in compute_stage changes which message comes up first.
  const failure_case cases[] = {
      {"empty power", [](form_values& v) { v.power.clear(); }, box_kind::warning, "Missing Data",
       "Please fill all electrical parameters."},
      {"empty runs", [](form_values& v) { v.runs.clear(); }, box_kind::warning, "Missing Data",
       "Please fill all electrical parameters."},
      {"empty power beats bad figure",
       [](form_values& v) {
         v.power.clear();
         v.mv_amp = QStringLiteral(".");
       },
       box_kind::warning, "Missing Data", "Please fill all electrical parameters."},
      {"point alone in voltage", [](form_values& v) { v.voltage = QStringLiteral("."); },
       box_kind::error, "Input Error", "Please enter valid numeric values."},
      {"point alone in runs", [](form_values& v) { v.runs = QStringLiteral("."); }, box_kind::error,
       "Input Error", "Please enter valid numeric values."},
      {"empty figure", [](form_values& v) { v.mv_amp.clear(); }, box_kind::error, "Input Error",
       "Please enter a valid number for mV/AMP/Meter."},
      {"point alone in figure", [](form_values& v) { v.mv_amp = QStringLiteral("."); },
       box_kind::error, "Input Error", "Please enter a valid number for mV/AMP/Meter."},
      {"zero voltage", [](form_values& v) { v.voltage = QStringLiteral("0"); }, box_kind::error,
       "Error", "An unexpected error occurred: "},
      {"zero voltage beats bad figure",
       [](form_values& v) {
         v.voltage = QStringLiteral("0");
         v.mv_amp = QStringLiteral("x");
       },
       box_kind::error, "Error", "An unexpected error occurred: "},
      {"zero power factor in kW", [](form_values& v) { v.power_factor = QStringLiteral("0"); },
       box_kind::error, "Input Error", "Power factor must be between 0 and 1"},
      {"power factor beats zero voltage",
       [](form_values& v) {
         v.voltage = QStringLiteral("0");
         v.power_factor = QStringLiteral("inf");
       },
       box_kind::error, "Input Error", "Power factor must be between 0 and 1"},
      {"bad number beats power factor",
       [](form_values& v) {
         v.runs = QStringLiteral(".");
         v.power_factor = QStringLiteral("8");
       },
       box_kind::error, "Input Error", "Please enter valid numeric values."},
      // 0 x inf is not-a-number, not 0: still a division by zero, not a row of nan.
      {"zero voltage with an infinite power",
       [](form_values& v) {
         v.voltage = QStringLiteral("0");
         v.power = QStringLiteral("inf");
       },
       box_kind::error, "Error", "An unexpected error occurred: "},
      {"single-phase zero voltage",
       [](form_values& v) {
         v.phase = QStringLiteral("1-Phase");
         v.voltage = QStringLiteral("0");
       },
       box_kind::error, "Error", "An unexpected error occurred: "},
      {"infinite runs", [](form_values& v) { v.runs = QStringLiteral("inf"); }, box_kind::error,
       "Error", "An unexpected error occurred: "},
      {"nan runs", [](form_values& v) { v.runs = QStringLiteral("nan"); }, box_kind::error, "Error",
       "An unexpected error occurred: "},
  };
  for (const failure_case& c : cases) {
    // Starts anew for each case, so an earlier edit can neither cause nor hide the failure of a
    // later one.
    form_values v = start_values();
    c.edit(v);
    auto row = compute_stage(v);
    // The lines below read row.error(), which is allowed just when there is no row, so the test
    // stops here if the stage computed after all.
    ASSERT_FALSE(row) << c.name;
    EXPECT_EQ(row.error().kind, c.kind) << c.name;
    EXPECT_EQ(row.error().title, QString::fromLatin1(c.title)) << c.name;
    EXPECT_TRUE(row.error().text.startsWith(QString::fromLatin1(c.text_start)))
        << c.name << ": " << row.error().text.toStdString();
  }
}

TEST(compute_stage, a_design_current_is_the_current_itself) {
  // 16 A over an 80 m loop of 4 mm² (7.731 mV/A/m): 16 x 80 x 7.731 / 1000 = 9.90 V,
  // 4.30 % of 230 V; the power factor is kept in its cell and takes no part.
  form_values v = start_values();
  v.unit = QStringLiteral("A");
  v.power = QStringLiteral("16");
  v.phase = QStringLiteral("1-Phase");
  v.voltage = QStringLiteral("230");
  v.length = QStringLiteral("80");
  v.size = QStringLiteral("4");
  v.mv_amp = QStringLiteral("7.731");
  // Goes down to a power factor of 0, which is refused with kW. With A the drop must come out the
  // same for the three values, because the current is given and not derived from a power.
  for (const char* pf : {"0.9", "0.5", "0"}) {
    v.power_factor = QString::fromLatin1(pf);
    auto row = compute_stage(v);
    ASSERT_TRUE(row) << pf;
    // mid(4, 3) takes cells 4 to 6: power factor, load and current. A power factor typed as "0"
    // comes out as "0.0", since the cell is written from the parsed number and not from the typed
    // text.
    EXPECT_EQ(row->mid(4, 3),
              (QStringList{QString::fromLatin1(pf) == QLatin1String("0") ? QStringLiteral("0.0")
                                                                         : QString::fromLatin1(pf),
                           "16.0 A", "16.00"}))
        << pf;
    EXPECT_EQ(row->mid(11, 2), (QStringList{"9.90", "4.30"})) << pf;
  }
  // Three-phase, the same: the current is what was given.
  v.phase = QStringLiteral("3-Phase");
  // The form still carries the power factor 0 left by the loop. A current cell of 180.50 shows
  // that neither √3 nor the power factor was applied to what was typed.
  v.power = QStringLiteral("180.5");
  auto row = compute_stage(v);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[6], QStringLiteral("180.50"));
  // A zero voltage still divides the drop in % by zero.
  v.voltage = QStringLiteral("0");
  EXPECT_FALSE(compute_stage(v));
  EXPECT_TRUE(unit_choices().contains(QStringLiteral("A")));
}

TEST(compute_stage, choice_values_as_they_come) {
  // A zero power factor plays no part with kVA; the row shows it.
  form_values v = start_values();
  // The load is already apparent power here, so the current is 100000 / (√3 x 400) = 144.34 A and
  // the zero is not used as a divisor.
  v.unit = QStringLiteral("kVA");
  v.power_factor = QStringLiteral("0");
  auto row = compute_stage(v);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[4], QStringLiteral("0.0"));
  EXPECT_EQ((*row)[6], QStringLiteral("144.34"));

  // Only "3-Phase" exactly is three-phase; only "kW" exactly uses the factor.
  v = start_values();
  // Neither spelling is refused; each falls to the other branch of its choice. √3 is left out for
  // the phase, and the power factor of 0.8, which would have given 312.50 A, is left out for the
  // unit.
  v.phase = QStringLiteral("3-phase");
  v.unit = QStringLiteral("KW");
  row = compute_stage(v);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[2], QStringLiteral("3-phase"));
  EXPECT_EQ((*row)[5], QStringLiteral("100.0 KW"));
  EXPECT_EQ((*row)[6], QStringLiteral("250.00"));  // 100000 / 400

  // Material and insulation normalised in cell 8; core type and formation kept.
  v = start_values();
  // The cable cell is a name, so its words are brought to one spelling, while cells 13 and 14 pass
  // on what was typed. Code that reads those two back has to allow for other letter case, as the
  // table lookup does.
  v.material = QStringLiteral("copper");
  v.insulation = QStringLiteral("xlpe");
  v.core_type = QStringLiteral("multi-core");
  v.formation = QStringLiteral("trefoil");
  row = compute_stage(v);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[8], QStringLiteral(" 95 Copper/XLPE"));
  EXPECT_EQ((*row)[13], QStringLiteral("multi-core"));
  EXPECT_EQ((*row)[14], QStringLiteral("trefoil"));

  // Digits of other scripts compute; the row is written in ASCII digits.
  v = start_values();
  // The values are those of the start form, 400 and 100, in another script, so the drop must come
  // out as the same 3.13 V.
  v.voltage = QStringLiteral("٤٠٠");
  v.power = QStringLiteral("١٠٠");
  row = compute_stage(v);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[3], QStringLiteral("400.0"));
  EXPECT_EQ((*row)[5], QStringLiteral("100.0 kW"));
  EXPECT_EQ((*row)[11], QStringLiteral("3.13"));
}

// --------------------------------------------------------------- choices and names

TEST(cable_table, choice_sets_start_with_the_start_up_choice_then_follow_the_table) {
  // The order is part of the check: Multi-Core, Copper, XLPE and Flat lead, the same choices as in
  // first_example_row. Sorting the names would break this, as Aluminium would then come before
  // Copper.
  const cable_table table;
  EXPECT_EQ(table.core_types(), (QStringList{"Multi-Core", "Single-Core"}));
  EXPECT_EQ(table.materials(), (QStringList{"Copper", "Aluminium"}));
  EXPECT_EQ(table.insulations(), (QStringList{"XLPE", "PVC"}));
  EXPECT_EQ(table.formations(), (QStringList{"Flat", "Trefoil"}));
}

struct name_case {
  const char* name;
  const char *core, *material, *insulation, *formation, *size;
  // cell starts with a blank and the size, the form found in cell 8 of a row; kind leaves the size
  // out and starts with the core type.
  const char *cell, *kind;
};

class cable_name_test : public testing::TestWithParam<name_case> {};

TEST_P(cable_name_test, names_the_cable_one_way) {
  const name_case& c = GetParam();
  // Sets just the five cable fields, so the name may not depend on the electrical ones, which stay
  // empty.
  form_values v;
  v.core_type = QString::fromUtf8(c.core);
  v.material = QString::fromUtf8(c.material);
  v.insulation = QString::fromUtf8(c.insulation);
  v.formation = QString::fromUtf8(c.formation);
  v.size = QString::fromUtf8(c.size);
  EXPECT_EQ(cable_name(v, cable_name_form::stage_cell), QString::fromUtf8(c.cell));
  EXPECT_EQ(cable_name(v, cable_name_form::kind), QString::fromUtf8(c.kind));
}

// In the kind form the formation is named for single-core cables, where it decides the figure, and
// left out for the multi-core one, where the lookup ignores it. The last case shows both forms
// normalising the words: "ALUMINIUM" becomes Aluminium and "xlpe" becomes XLPE.
INSTANTIATE_TEST_SUITE_P(
    cases, cable_name_test,
    testing::Values(name_case{"multi_core", "Multi-Core", "Copper", "XLPE", "Flat", "95",
                              " 95 Copper/XLPE", "Multi-Core Copper/XLPE"},
                    name_case{"single_core_names_its_formation", "Single-Core", "Copper", "PVC",
                              "Trefoil", "240", " 240 Copper/PVC",
                              "Single-Core Copper/PVC, Trefoil"},
                    name_case{"as_typed_on_the_command_line", "single-core", "ALUMINIUM", "xlpe",
                              "Flat", "16", " 16 Aluminium/XLPE",
                              "Single-Core Aluminium/XLPE, Flat"}),
    test_names::by_name{});

// A power factor is a fraction of one: outside (0, 1] the stage is refused
// with the field's range, whatever the unit, and at its ends it computes.
struct power_factor_case {
  const char* name;
  const char* unit;
  const char* power_factor;
  const char* current;  // nullptr: refused
};

class power_factor_range : public testing::TestWithParam<power_factor_case> {};

TEST_P(power_factor_range, refuses_what_is_not_a_fraction_of_one) {
  form_values v = start_values();
  v.unit = QString::fromLatin1(GetParam().unit);
  v.power_factor = QString::fromUtf8(GetParam().power_factor);
  const auto row = compute_stage(v);
  // The kind, title and text of the error are all compared, because the title "Input Error" is
  // shared with the failures for texts that are not numbers.
  if (!GetParam().current) {
    ASSERT_FALSE(row);
    EXPECT_EQ(row.error().kind, box_kind::error);
    EXPECT_EQ(row.error().title, QStringLiteral("Input Error"));
    EXPECT_EQ(row.error().text, QStringLiteral("Power factor must be between 0 and 1"));
    return;
  }
  ASSERT_TRUE(row) << row.error().text.toStdString();
  EXPECT_EQ((*row)[6], QString::fromLatin1(GetParam().current));
}

// For zero the unit decides: it is refused with kW, where it would be a divisor, and accepted with
// kVA. 8 is refused with both. The upper end belongs to the range: with kW a factor of 1 gives
// 144.34 A, the same as kVA, and 0.01 gives a hundred times as much, 14433.76 A.
const power_factor_case power_factor_cases[] = {
    {"eight_in_kw", "kW", "8", nullptr},
    {"eight_in_kva", "kVA", "8", nullptr},
    {"just_above_one", "kW", "1.0001", nullptr},
    {"infinite", "kW", "inf", nullptr},
    {"zero_in_kw", "kW", "0", nullptr},
    {"zero_in_kva_takes_no_part", "kVA", "0", "144.34"},
    {"one", "kW", "1", "144.34"},
    {"one_in_other_digits", "kW", "١", "144.34"},
    {"a_hundredth", "kW", "0.01", "14433.76"},
};

INSTANTIATE_TEST_SUITE_P(compute_stage, power_factor_range, testing::ValuesIn(power_factor_cases),
                         [](const testing::TestParamInfo<power_factor_case>& case_info) {
                           // These names are already plain letters and underscores, so they can
                           // serve as test names without conversion.
                           return std::string(case_info.param.name);
                         });

// A drop at or above the whole voltage cannot happen in the cable: the row
// says so. The voltage typed as 0.4 (kV meant) is the case met in use.
TEST(drop_sense, a_drop_of_the_whole_voltage_or_more_is_impossible) {
  form_values v = start_values();
  // The stage still computes: the current rises to about 180422 A and the drop to some 3130 V, far
  // more than the 0.4 V there is. compute_stage returns such a row as a success, so the note is
  // what marks it.
  v.voltage = QStringLiteral("0.4");
  const auto row = compute_stage(v);
  ASSERT_TRUE(row);
  EXPECT_EQ(
      impossible_drop_note(*row),
      QStringLiteral("Impossible for this cable: the drop is %1 % of the voltage").arg((*row)[12]));
  // A normal row gives an empty text, so a caller can test the note for emptiness and needs no
  // second question.
  EXPECT_EQ(impossible_drop_note(*compute_stage(start_values())), QString());

  struct c {
    const char* percent;
    bool impossible;
  };
  // The limit is inclusive: 100.00 is impossible and 99.99 is not. "inf" counts as above it, while
  // an empty cell, a text or "nan" gives no note, as there is no percentage to judge.
  for (const c& x : {c{"100.00", true}, c{"99.99", false}, c{"inf", true}, c{"", false},
                     c{"x", false}, c{"nan", false}}) {
    // Changes cell 12 alone, so the verdict has to rest on the shown percentage and not on a new
    // calculation from the other cells.
    stage_row cells = worked::examples[0].row();
    cells[12] = QString::fromLatin1(x.percent);
    EXPECT_EQ(!impossible_drop_note(cells).isEmpty(), x.impossible) << x.percent;
  }
  // A row of two cells ends long before cell 12. It must give an empty note and not be read past
  // its end.
  EXPECT_EQ(impossible_drop_note(stage_row{"Source", "Load"}), QString());
}

// --------------------------------------------------------------- stage record

// The numbers a record reads, "-" for one that is not a number, in the order
// volts, length, VD (V), VD (%), current, runs.
QString numbers_line(const stage_record& r) {
  // number_text writes whole numbers with ".0", so the runs cell "1" appears as "1.0". That shows
  // a number was read and the cell text was not just passed on.
  const stage_numbers& n = r.numbers();
  QStringList parts;
  for (const cell_number& v : {n.volts, n.length, n.vd_volts, n.vd_percent, n.current, n.runs})
    parts << (v ? number_text(*v) : QStringLiteral("-"));
  return parts.join(u' ');
}

struct record_case {
  const char* name;
  QStringList cells;
  const char* numbers;
};

class stage_record_test : public testing::TestWithParam<record_case> {};

TEST_P(stage_record_test, reads_the_numbers_once_and_keeps_the_cells_verbatim) {
  const stage_record r(GetParam().cells);
  EXPECT_EQ(r.cells(), GetParam().cells);
  // isSharedWith is true while both lists use the same storage, so this fails if the record copies
  // or rebuilds its texts. The equality above would not notice that.
  EXPECT_TRUE(r.cells().isSharedWith(GetParam().cells));
  EXPECT_EQ(r.cell_count(), GetParam().cells.size());
  EXPECT_EQ(numbers_line(r), QString::fromLatin1(GetParam().numbers));
  EXPECT_TRUE(r.extras().empty());
}

// A cell that is not a number leaves just its own place empty and does not spoil the others.
// mid(0, 8) ends at cell 7, so volts, current and runs are read, while the length and both drops
// give "-".
INSTANTIATE_TEST_SUITE_P(
    cases, stage_record_test,
    testing::Values(record_case{"a_computed_row", first_example_row,
                                "400.0 50.0 3.13 0.78 180.42 1.0"},
                    record_case{"texts_that_are_not_numbers",
                                with_cell(with_cell(first_example_row, cell::volts, "four hundred"),
                                          cell::runs, ""),
                                "- 50.0 3.13 0.78 180.42 -"},
                    // An older file's row without the hidden cells reads the same.
                    record_case{"thirteen_cells", first_example_row.mid(0, 13),
                                "400.0 50.0 3.13 0.78 180.42 1.0"},
                    // A short row from a file: the cells it does not reach are no numbers.
                    record_case{"short_row", first_example_row.mid(0, 8), "400.0 - - - 180.42 1.0"},
                    record_case{"no_cells", QStringList{}, "- - - - - -"},
                    // Cells beyond the known ones are kept as they are.
                    record_case{"more_cells", first_example_row + QStringList{"x", "7"},
                                "400.0 50.0 3.13 0.78 180.42 1.0"}),
    test_names::by_name{});

TEST(stage_record, text_and_has_follow_the_named_cells) {
  // Thirteen cells end at vd_percent, cell 12. has() tells whether the row reaches a cell; text()
  // gives an empty text for one it does not reach, so text() alone cannot tell an absent cell from
  // an empty one.
  const stage_record r(first_example_row.mid(0, 13));
  EXPECT_EQ(r.text(cell::cable), QStringLiteral(" 95 Copper/XLPE"));
  EXPECT_TRUE(r.has(cell::vd_percent));
  EXPECT_FALSE(r.has(cell::core_type));
  EXPECT_EQ(r.text(cell::formation), QString());
}

// --------------------------------------------------------------- stage list

class recording_observer : public stage_list_observer {
 public:
  // The calls become short marks: "+1-2" and "+" around an insertion of rows 1 to 2, "-1-2" and
  // "-" around a removal, "r" and "R" around a reset, "c3" for changed cells in row 3. Joined,
  // they show the order of the calls and whether a before is followed by its after.
  QStringList log;
  void before_insert(int f, int l) override { log << QStringLiteral("+%1-%2").arg(f).arg(l); }
  void after_insert() override { log << QStringLiteral("+"); }
  void before_remove(int f, int l) override { log << QStringLiteral("-%1-%2").arg(f).arg(l); }
  void after_remove() override { log << QStringLiteral("-"); }
  void before_reset() override { log << QStringLiteral("r"); }
  void after_reset() override { log << QStringLiteral("R"); }
  void cells_changed(int row) override { log << QStringLiteral("c%1").arg(row); }
};

QStringList cells(const char* tag) { return {QString::fromLatin1(tag)}; }

TEST(stage_list, take_range_hands_over_one_block) {
  stage_list list;
  recording_observer obs;
  std::vector<row_id> ids;
  // append gives back the identity of the new row. It stays with the row when positions shift, so
  // the checks below can tell which rows were moved and which were taken.
  for (const char* t : {"0", "1", "2", "3"}) ids.push_back(list.append(cells(t)));
  // Attached after the rows are in, so the log holds the removal and not the four insertions.
  list.set_observer(&obs);
  // Both ends are included, so 1 and 2 take two rows, and the row from position 3 moves up to
  // position 1.
  const std::vector<stage_list_row> taken = list.take_range(1, 2);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].stage.cells(), cells("1"));
  EXPECT_EQ(taken[1].id, ids[2]);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list.at(1).id, ids[3]);
  EXPECT_EQ(obs.log.join(u' '), QStringLiteral("-1-2 -"));
  // Positions outside the list take nothing and tell nothing.
  for (const auto& [first, last] : {std::pair{-1, 0}, {1, 2}, {1, 0}})
    EXPECT_TRUE(list.take_range(first, last).empty()) << first << " " << last;
  // Two rows were left, so {1, 2} ran past the end, {-1, 0} started before the list and {1, 0} was
  // reversed. None of them was trimmed to fit, and the log still has its two entries.
  EXPECT_EQ(list.size(), 2);
  EXPECT_EQ(obs.log.size(), 2);
}

TEST(stage_list, remove_closes_gaps_and_reports_blocks) {
  stage_list list;
  recording_observer obs;
  std::vector<row_id> ids;
  for (const char* t : {"0", "1", "2", "3", "4", "5"}) ids.push_back(list.append(cells(t)));
  list.set_observer(&obs);
  // The identities need not belong to neighbouring rows or to a row at all: 12345 matches nothing
  // and is passed over.
  list.remove({ids[1], ids[2], ids[4], 12345});
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list.at(0).stage.cells(), cells("0"));
  EXPECT_EQ(list.at(1).stage.cells(), cells("3"));
  EXPECT_EQ(list.at(2).stage.cells(), cells("5"));
  EXPECT_EQ(list.at(1).id, ids[3]);
  // Blocks are reported from the bottom up, row 4 first and then 1 to 2. Taking 1 and 2 out first
  // would move the old row 4 to position 2, and its position would have to be worked out again.
  EXPECT_EQ(obs.log.join(u' '), QStringLiteral("-4-4 - -1-2 -"));
  list.remove({});
  EXPECT_EQ(list.size(), 3);

  list.assign({cells("x"), cells("y")});
  EXPECT_EQ(list.size(), 2);
  // Old identities are gone: the new rows have new ones.
  for (const stage_list_row& row : list.rows())
    EXPECT_EQ(std::find(ids.begin(), ids.end(), row.id), ids.end());
  list.clear();
  EXPECT_TRUE(list.empty());
}

// A snapshot keeps the rows as they stood when it was taken, through every
// kind of change; the list goes on as it would without one, and tells its
// observer the same.
TEST(stage_list, a_snapshot_keeps_the_rows_it_was_taken_with) {
  const auto texts = [](const std::vector<stage_list_row>& rows) {
    QStringList out;
    for (const stage_list_row& row : rows) out << row.stage.cells();
    return out.join(u' ');
  };
  struct change {
    const char* name;
    // Runs on two lists in turn, so it looks up identities in the list it is given and captures
    // none.
    std::function<void(stage_list&)> make;
    const char* after;
  };
  // place replaces the row with the given identity where it stands, and insert puts rows in front
  // of the given position. A new method that changes stage_list belongs in this table, since one
  // that wrote into shared rows would alter a snapshot.
  const change changes[] = {
      {"append", [](stage_list& l) { l.append(cells("3")); }, "0 1 2 3"},
      {"place", [](stage_list& l) { l.place(cells("x"), {l.at(1).id}); }, "0 x 2"},
      {"remove", [](stage_list& l) { l.remove({l.at(0).id}); }, "1 2"},
      {"take_range", [](stage_list& l) { (void)l.take_range(1, 1); }, "0 2"},
      {"take_every_row", [](stage_list& l) { (void)l.take_range(0, 2); }, ""},
      {"insert", [](stage_list& l) { l.insert(1, l.make_rows({cells("y")})); }, "0 y 1 2"},
      {"swap_all", [](stage_list& l) { (void)l.swap_all(l.make_rows({cells("z")})); }, "z"},
      {"swap_stage", [](stage_list& l) { (void)l.swap_stage(2, cells("w")); }, "0 1 w"},
      {"assign", [](stage_list& l) { l.assign({cells("a")}); }, "a"},
      {"clear", [](stage_list& l) { l.clear(); }, ""},
  };
  for (const change& c : changes) {
    // alone goes through the same change without a snapshot. Equal logs show that protecting the
    // snapshot is not told to the observer as an extra change or a reset.
    stage_list list, alone;
    for (const char* t : {"0", "1", "2"}) {
      list.append(cells(t));
      alone.append(cells(t));
    }
    recording_observer seen, seen_alone;
    list.set_observer(&seen);
    alone.set_observer(&seen_alone);
    // Taken before the change and held across it, so the list shares its rows with a second holder
    // at the moment it has to write.
    stage_list::shared_rows taken = list.snapshot();
    c.make(list);
    c.make(alone);
    EXPECT_EQ(texts(*taken), QStringLiteral("0 1 2")) << c.name;
    EXPECT_EQ(texts(list.rows()), QString::fromLatin1(c.after)) << c.name;
    EXPECT_EQ(seen.log, seen_alone.log) << c.name;
    // Once the snapshot is let go, a change needs no copy: the rows stay where they are.
    taken.reset();
    // Watches the address of row 0, not its contents. Swapping a row for its own stage leaves the
    // text alike, so the address is what tells whether the rows were copied. An empty list has no
    // row to watch and compares null with null.
    const stage_list_row* first = list.empty() ? nullptr : &list.at(0);
    if (first) (void)list.swap_stage(0, list.at(0).stage);
    EXPECT_EQ(list.empty() ? nullptr : &list.at(0), first) << c.name;
  }
}

// The last two tables taken out are kept, each handed back once; an empty
// one takes no place, so RESET, a load into the emptied window and both
// their undos find the first table still kept.
TEST(kept_tables, keeps_the_last_two_tables_taken_out) {
  stage_list list;
  for (const char* t : {"0", "1", "2"}) list.append(cells(t));
  // The identity has to be taken before assign replaces the rows. From then on it is the key under
  // which the table is found again.
  const table_identity first = identity_of(list.rows());
  // A plain number takes the place of the table here; different numbers show which one is handed
  // back.
  kept_tables<int> kept;
  kept.keep(first, 1);
  // keep returns an entry it had to push out, and nothing here means there was none. The empty
  // table is not stored either: taking it below finds nothing.
  EXPECT_FALSE(kept.keep(table_identity{}, 0));
  list.assign({cells("x")});
  const table_identity loaded = identity_of(list.rows());
  kept.keep(loaded, 2);
  EXPECT_FALSE(kept.take(table_identity{}));
  // The older table is fetched while the newer one stays, so taking need not follow the order of
  // keeping. The second try finds nothing, since the first handed the entry over.
  EXPECT_EQ(kept.take(first), 1);
  EXPECT_FALSE(kept.take(first));
  EXPECT_EQ(kept.take(loaded), 2);
  // A third table pushes the oldest out, handed back to be freed.
  EXPECT_FALSE(kept.keep(first, 1));
  EXPECT_FALSE(kept.keep(loaded, 2));
  // Both places have been filled again, first and then loaded, so the third table pushes out the
  // older of them and its value 1 comes back.
  EXPECT_EQ(kept.keep(table_identity{5, 10, 14}, 3), 1);
  EXPECT_FALSE(kept.take(first));
  EXPECT_EQ(kept.take(loaded), 2);
}

// ---------------------------------------------------------------- totals

std::vector<QStringList> percent_rows(std::initializer_list<const char*> percents) {
  // Builds full rows of fifteen cells with 1.00 V each, so the volts total equals the number of
  // rows and the percentages are what a case varies.
  std::vector<QStringList> rows;
  for (const char* p : percents) {
    QStringList r;
    for (int i = 0; i < 15; ++i) r << QStringLiteral("0");
    r[11] = QStringLiteral("1.00");
    r[12] = QString::fromLatin1(p);
    rows.push_back(r);
  }
  return rows;
}

TEST(update_total, text_and_colour_at_the_5_percent_line) {
  struct c {
    std::vector<QStringList> rows;
    const char* text;
    // Refers to one of the named colour constants, so no colour value is repeated in the cases.
    const QString& colour;
  };
  // 5.00 is still within the limit and 5.01 is over it, so the colour must change strictly above
  // 5.
  const c cases[] = {
      {{}, "Total VD: 0.00 V (0.00%)", total_colour_ok},
      {percent_rows({"2.50", "2.50"}), "Total VD: 2.00 V (5.00%)", total_colour_ok},
      {percent_rows({"2.50", "2.51"}), "Total VD: 2.00 V (5.01%)", total_colour_over},
      // A plain left-to-right sum is one unit in the last place above 5 here.
      {percent_rows({"1.53", "3.17", "0.11", "0.19"}), "Total VD: 4.00 V (5.00%)", total_colour_ok},
  };
  for (const c& x : cases) {
    auto t = update_total(records_of(x.rows));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, QString::fromLatin1(x.text));
    EXPECT_EQ(t->colour, x.colour) << x.text;
  }
  // Adds the same four figures with a bare += to prove that the case can tell the two ways apart.
  // If this sum also came to 5, the colour check above would pass with either of them.
  double plain = 0;
  for (double p : {1.53, 3.17, 0.11, 0.19}) plain += p;
  EXPECT_GT(plain, 5.0);  // the fault the compensated sum avoids
  EXPECT_EQ(update_total(records_of(percent_rows({"1.53", "3.17", "0.11", "0.19"})))->percent, 5.0);
}

TEST(update_total, adds_the_shown_figures_not_the_unrounded_ones) {
  auto rows = percent_rows({"0.00", "0.00"});
  rows[0][11] = QStringLiteral("0.00");  // two stages of 0.004 V each show 0.00
  rows[1][11] = QStringLiteral("0.00");
  EXPECT_EQ(update_total(records_of(rows))->text, QStringLiteral("Total VD: 0.00 V (0.00%)"));
  // Cells are read by the same number rule as the fields.
  rows[0][11] = QStringLiteral(" 1_0.5 ");
  rows[1][11] = QStringLiteral("٢");
  // " 1_0.5 " reads as 10.5 and the Arabic digit as 2, together 12.5; blanks, underscores and
  // other scripts are accepted in cells as well.
  EXPECT_EQ(update_total(records_of(rows))->volts, 12.5);
}

TEST(update_total, fails_on_cells_that_are_not_numbers_or_short_rows) {
  auto rows = percent_rows({"1.00", "2.00", "3.00"});
  // Rows and cells are counted from zero, so the bad text sits at row 1, cell 12. One unreadable
  // drop fails the whole total; leaving its row out would show a sum that looks complete and is
  // too low.
  rows[1][12] = QStringLiteral("abc");
  auto t = update_total(records_of(rows));
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().what, totals_failure::kind::not_a_number);
  EXPECT_EQ(t.error().row, 1);
  EXPECT_EQ(t.error().cell, 12);

  rows = percent_rows({"1.00", "2.00"});
  // Twelve cells end at cell 11, so the percentage is missing rather than unreadable, and the
  // failure has a kind of its own.
  rows[1] = rows[1].mid(0, 12);
  t = update_total(records_of(rows));
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().what, totals_failure::kind::short_row);
  EXPECT_EQ(t.error().row, 1);

  // Exactly 13 cells (an older file's row) is enough.
  rows = percent_rows({"1.00"});
  rows[0] = rows[0].mid(0, 13);
  EXPECT_TRUE(update_total(records_of(rows)));
}

TEST(update_total, works_over_the_list_rows) {
  stage_list list;
  for (const auto& r : percent_rows({"4.00", "1.50"})) list.append(r);
  // The rows of the list can be added up directly, without making records first. 4.00 + 1.50 =
  // 5.50 is over the limit.
  auto t = update_total(list.rows());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->percent, 5.5);
  EXPECT_EQ(t->colour, total_colour_over);
}

// The kept totals against those of every row read afresh: the same line, or
// the same failure at the same row and cell.
void expect_totals_in_step(const stage_list& list, const totals_tracker& kept) {
  const auto fresh = update_total(list.rows());
  const auto line = kept.total();
  // Both must agree on success before either is opened, since a total has no error and a failure
  // has no line. ASSERT leaves this helper and not the test that called it, so later steps of that
  // test still run.
  ASSERT_EQ(bool(line), bool(fresh));
  if (fresh) {
    EXPECT_EQ(line->text, fresh->text);
    EXPECT_EQ(line->colour, fresh->colour);
    // The sums are compared as exact doubles, so the tracker has to reach the same last digit as a
    // sum over the rows in their order. Adding and subtracting single changes could drift away
    // from it.
    EXPECT_EQ(line->volts, fresh->volts);
    EXPECT_EQ(line->percent, fresh->percent);
  } else {
    EXPECT_EQ(line.error().what, fresh.error().what);
    EXPECT_EQ(line.error().row, fresh.error().row);
    EXPECT_EQ(line.error().cell, fresh.error().cell);
    EXPECT_EQ(line.error().reason, fresh.error().reason);
  }
}

// Drops read off the list's thread are what the tracker reads, a failing
// row included; the reset that brings the table they were read for takes
// them (marked here so that it shows), and another table is read afresh.
TEST(totals_tracker, takes_drops_read_elsewhere_only_for_their_table) {
  for (const bool same_table : {true, false}) {
    stage_list list;
    totals_tracker tracker(list);
    list.set_observer(&tracker);
    const std::vector<stage_record> stages = records_of(percent_rows({"1.50", "2.25", "0.25"}));
    std::vector<stage_drops> drops = read_drops(stages);
    ASSERT_EQ(drops.size(), stages.size());
    // Marks the drops so that their use shows: read from the cells the sum is 1.50 + 2.25 + 0.25 =
    // 4.00, and with the added 10 it is 14.00.
    drops[0].percent += 10;
    // The rows get their identities from the list before they are in it, so the tracker can be
    // told which table to expect.
    std::vector<stage_list_row> rows = list.number_rows(unnumbered_rows(stages));
    // identity_of reads the rows, so it has to run before swap_all moves them away. When assign
    // brings rows with other identities, these drops are passed over and the cells are read.
    tracker.expect(identity_of(rows), std::move(drops));
    if (same_table)
      list.swap_all(std::move(rows));
    else
      list.assign(stages);  // the same stages, but rows of their own
    EXPECT_EQ(tracker.total()->percent, same_table ? 14.0 : 4.0) << same_table;
    // Detaches the tracker, which is destroyed before the list because it was declared after it,
    // so the list does not keep a pointer to an observer that is gone.
    list.set_observer(nullptr);
  }
  stage_list list;
  totals_tracker tracker(list);
  list.set_observer(&tracker);
  auto read = percent_rows({"1.50", "2.25", "0.25"});
  read[1][12] = QStringLiteral("abc");
  const std::vector<stage_record> stages = records_of(read);
  std::vector<stage_list_row> rows = list.number_rows(unnumbered_rows(stages));
  // This time the drops read ahead contain the failing row. The tracker must report it at the same
  // row and cell as a fresh reading does, and removing that row must bring back a plain total.
  tracker.expect(identity_of(rows), read_drops(stages));
  list.swap_all(std::move(rows));
  expect_totals_in_step(list, tracker);
  list.remove({list.at(1).id});
  expect_totals_in_step(list, tracker);
  list.set_observer(nullptr);
}

TEST(totals_tracker, keeps_the_totals_line_in_step_with_every_change) {
  stage_list list;
  const auto rows = percent_rows({"1.53", "3.17", "0.11", "0.19"});
  list.append(rows[0]);  // before the tracker: read when it starts
  // Building the tracker reads the row already in the list. Later changes reach it through the
  // observer calls, so set_observer has to come before the next append.
  totals_tracker tracker(list);
  list.set_observer(&tracker);
  expect_totals_in_step(list, tracker);
  for (std::size_t i = 1; i < rows.size(); ++i) list.append(rows[i]);
  // The compensated sum in row order: exactly 5, as update_total has it.
  EXPECT_EQ(tracker.total()->percent, 5.0);
  expect_totals_in_step(list, tracker);

  // A cell that is not a number fails the line at its row and cell, also
  // after rows above it went; the failure goes with the row.
  auto bad = rows[2];
  bad[12] = QStringLiteral("abc");
  list.place(bad, {list.at(2).id});
  expect_totals_in_step(list, tracker);
  // The bad row stands at position 2 and moves to 1 when row 0 goes. A failure position noted
  // earlier would now be out of date, so it has to follow the row.
  list.remove({list.at(0).id});
  expect_totals_in_step(list, tracker);
  EXPECT_EQ(tracker.total().error().row, 1);
  auto short_row = rows[3].mid(0, 12);
  // The table now holds the short row, 3.17, the bad row and 0.19. Two rows fail, and the line
  // reports the upper one.
  list.insert(0, list.make_rows(records_of({short_row})));
  EXPECT_EQ(tracker.total().error().what, totals_failure::kind::short_row);
  expect_totals_in_step(list, tracker);
  // Both failing rows go in one call, which leaves 3.17 and 0.19. The identities are read before
  // the removal starts, so the shift of positions does not matter.
  list.remove({list.at(0).id, list.at(2).id});
  ASSERT_TRUE(tracker.total());
  expect_totals_in_step(list, tracker);

  // Rows taken out and put back, and a table swapped whole.
  std::vector<stage_list_row> taken = list.take_range(0, 0);
  expect_totals_in_step(list, tracker);
  // The row taken from position 0 goes back in at position 1, so the order becomes 0.19, 3.17. The
  // tracker's own order has to follow, since the sum is made in row order.
  list.insert(1, std::move(taken));
  expect_totals_in_step(list, tracker);
  // swap_all hands back the replaced rows, which go in again below. In between, 2.50 + 2.51 = 5.01
  // is over the limit, so the colour has to change with the table.
  std::vector<stage_list_row> old =
      list.swap_all(list.make_rows(records_of(percent_rows({"2.50", "2.51"}))));
  EXPECT_EQ(tracker.total()->colour, total_colour_over);
  expect_totals_in_step(list, tracker);
  list.swap_all(std::move(old));
  expect_totals_in_step(list, tracker);
  list.clear();
  // An emptied list must show the initial text again, with nothing left of the earlier sums or
  // failures.
  EXPECT_EQ(tracker.total()->text, initial_totals_text());
}

}  // namespace
