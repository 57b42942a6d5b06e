// The drop along the network and the size suggestion: part of the calc tests.

#include <gtest/gtest.h>

#include <cmath>

#include "qt_print.h"

#include "calc/cable_table.h"
#include "calc/network.h"
#include "calc/network_tracker.h"
#include "calc/number.h"
#include "calc/row_form.h"
#include "calc/size_suggestion.h"
#include "calc/stage.h"
#include "calc/tab_text.h"
#include "calc/totals.h"

using namespace calc;

namespace {

// A row with the cells the network reads; the others hold what add_stage writes.
stage_row stage(const char* from, const char* to, const char* percent, const char* volts_drop,
                const char* length = "10.0", const char* volts = "400.0",
                const char* phase = "3-Phase") {
  // Sized in full first, so each assignment by index lands on an existing cell and a cell left
  // unset reads as an empty string.
  stage_row row(stage_cell_count, QString());
  row[index_of(cell::from)] = QString::fromUtf8(from);
  row[index_of(cell::to)] = QString::fromUtf8(to);
  row[index_of(cell::phase)] = QString::fromUtf8(phase);
  // The number cells are taken as raw text, so a case can pass "nan", "inf" or "abc" just as a
  // loaded row might hold them.
  row[index_of(cell::volts)] = QString::fromUtf8(volts);
  row[index_of(cell::pf)] = QStringLiteral("0.8");
  row[index_of(cell::load)] = QStringLiteral("10.0 kW");
  // 10 kW at 400 V and pf 0.8 give 10000 / (sqrt(3) x 400 x 0.8) = 18.04 A. The cell stays the
  // same whatever volts, length or drop a case passes: 18.04 A at 0.347 mV over 10 m would be 0.06
  // V, not the drops given here, so the expected sums hold only if the network adds the drop cells
  // and does not compute them again.
  row[index_of(cell::current)] = QStringLiteral("18.04");
  row[index_of(cell::runs)] = QStringLiteral("1");
  row[index_of(cell::cable)] = QStringLiteral(" 95 Copper/XLPE");
  row[index_of(cell::mv_amp)] = QStringLiteral("0.347");
  row[index_of(cell::length)] = QString::fromUtf8(length);
  row[index_of(cell::vd_volts)] = QString::fromUtf8(volts_drop);
  row[index_of(cell::vd_percent)] = QString::fromUtf8(percent);
  row[index_of(cell::core_type)] = QStringLiteral("Multi-Core");
  row[index_of(cell::formation)] = QStringLiteral("Flat");
  return row;
}

// What one followed row must come to. The figures are compared with ==, so each must be written as
// the very double the evaluation yields; that is why some stand as a sum (4.81 + 8.40) and others
// as a plain literal (23.17).
struct expected_point {
  const char* path;  // names from the source, joined by " > "
  double percent;
  double volts;
  double length;
  // Set where the stage's voltage does not belong to its feeder's system, as 110 V under 400 V.
  // The point is still listed and its per cents still count.
  bool mixed = false;
  bool one_level = true;  // false: the volts are not added across levels, and are 0
};

// A row that needs a remark. A row whose own cells or names are at fault carries that fault, and a
// row hanging below it carries feeder_unknown. An issue does not by itself remove the point:
// voltage_differs comes with a point that is followed.
struct expected_issue {
  // Counts from 0, unlike the texts shown to the user, which count rows from 1.
  int row;
  network_problem problem;
};

// One list of rows with the whole result expected of it. Both lists are compared in full, so a
// case must name each point and each issue, not just the ones it is about.
struct network_case {
  const char* name;
  std::vector<stage_row> rows;
  std::vector<expected_point> points;  // in the order of their feeding rows
  std::vector<expected_issue> issues;
  // Read through the pointer to test for the empty string, so it must not be null.
  const char* worst;  // the worst point's name; "" when there is none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const network_case& c, std::ostream* os) { *os << c.name; }

class network_cases : public testing::TestWithParam<network_case> {};

// Checks three things in turn: the points with their paths and sums, the issues, and which point
// is the worst. The cross-references between rows, points and issues are followed both ways, since
// the panel and the reports may start from either end.
TEST_P(network_cases, points_paths_sums_and_what_cannot_be_followed) {
  const network_case& c = GetParam();
  const network net = evaluate_network(c.rows);

  // Must stop the test here: the loop indexes both lists by the same number and would read past
  // the shorter one.
  ASSERT_EQ(net.points.size(), c.points.size());
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    const expected_point& e = c.points[i];
    const network_point& p = net.points[i];
    const int index = static_cast<int>(i);
    // The path runs from the source to the point itself with both ends named, so a first-level
    // point already has two names.
    EXPECT_EQ(path_names(net, index).join(QStringLiteral(" > ")), QString::fromUtf8(e.path));
    // Exact on purpose. A plain running sum can miss the two-decimal figure by a last bit, which
    // would decide wrongly at a limit.
    EXPECT_EQ(p.percent, e.percent) << e.path;
    EXPECT_EQ(p.volts, e.volts) << e.path;
    EXPECT_EQ(p.length, e.length) << e.path;
    EXPECT_EQ(p.mixed_voltage, e.mixed) << e.path;
    EXPECT_EQ(p.one_level, e.one_level) << e.path;
    // From the point to its row and back again must give the same point. Points and rows number
    // differently as soon as a row is left out.
    EXPECT_EQ(net.point_of_row[static_cast<std::size_t>(p.row)], index);
    // A path holds one row for each stage, so the list of rows and the stored count must agree.
    EXPECT_EQ(static_cast<int>(path_rows(net, index).size()), p.stages);
  }

  ASSERT_EQ(net.issues.size(), c.issues.size());
  for (std::size_t i = 0; i < c.issues.size(); ++i) {
    EXPECT_EQ(net.issues[i].row, c.issues[i].row);
    EXPECT_EQ(net.issues[i].problem, c.issues[i].problem) << "row " << c.issues[i].row;
    // Here it is enough that some reason is given; the wording is held by the tests that compare
    // whole texts.
    EXPECT_FALSE(net.issues[i].reason.isEmpty());
    // The index by row must lead to the same entry, so that a row can show its own issue without a
    // search.
    EXPECT_EQ(net.issue_of_row[static_cast<std::size_t>(c.issues[i].row)], static_cast<int>(i));
  }

  // An empty name stands for a network without a followed point, where the worst index is -1 and
  // must not be used to index the points.
  if (*c.worst == 0) {
    EXPECT_EQ(net.worst, -1);
  } else {
    // Checked before the index is used, since -1 turned into an unsigned index would be far out of
    // range.
    ASSERT_GE(net.worst, 0);
    EXPECT_EQ(net.name_of(net.points[static_cast<std::size_t>(net.worst)]),
              QString::fromUtf8(c.worst));
  }
}

using P = network_problem;

// Each case's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique. Worked sums: in the tree, Light is 1.00 + 0.50 + 3.10 = 4.60 %,
// above Motor's 1.00 + 2.00 + 1.50 = 4.50 %, so Light is the worst. On the single-phase route the
// loop of 90 m counts as 45 m, and 180 + 45 = 225 m.
INSTANTIATE_TEST_SUITE_P(
    networks, network_cases,
    testing::Values(
        network_case{"empty", {}, {}, {}, ""},
        network_case{"chain",
                     {stage("Transformer", "MDB", "1.20", "4.81", "30.0"),
                      stage("MDB", "SDB1", "2.10", "8.40", "40.0"),
                      stage("SDB1", "Pump P-101", "2.49", "9.96", "25.0")},
                     {{"Transformer > MDB", 1.20, 4.81, 30},
                      {"Transformer > MDB > SDB1", 3.30, 4.81 + 8.40, 70},
                      {"Transformer > MDB > SDB1 > Pump P-101", 5.79, 23.17, 95}},
                     {},
                     "Pump P-101"},
        // rows in any order; the branches share the main board's drop
        network_case{"tree_with_two_branches",
                     {stage("SDB2", "Light", "3.10", "12.40"), stage("MDB", "SDB2", "0.50", "2.00"),
                      stage("Transformer", "MDB", "1.00", "4.00"),
                      stage("MDB", "SDB1", "2.00", "8.00"), stage("SDB1", "Motor", "1.50", "6.00")},
                     {{"Transformer > MDB > SDB2 > Light", 4.60, 18.40, 30},
                      {"Transformer > MDB > SDB2", 1.50, 6.00, 20},
                      {"Transformer > MDB", 1.00, 4.00, 10},
                      {"Transformer > MDB > SDB1", 3.00, 12.00, 20},
                      {"Transformer > MDB > SDB1 > Motor", 4.50, 18.00, 30}},
                     {},
                     "Light"},
        network_case{
            "two_sources",
            {stage("Transformer", "MDB", "1.00", "4.00"),
             stage("Generator", "Fire pump", "2.00", "8.00")},
            {{"Transformer > MDB", 1.00, 4.00, 10}, {"Generator > Fire pump", 2.00, 8.00, 10}},
            {},
            "Fire pump"},
        // the drop below a point fed twice is unknown; the rest still counts
        network_case{
            "point_fed_twice",
            {stage("Transformer", "MDB", "1.00", "4.00"), stage("Generator", "MDB", "0.50", "2.00"),
             stage("MDB", "Pump", "2.00", "8.00"), stage("Transformer", "Light", "0.70", "2.80")},
            {{"Transformer > Light", 0.70, 2.80, 10}},
            {{0, P::fed_twice}, {1, P::fed_twice}, {2, P::feeder_unknown}},
            "Light"},
        network_case{"loop",
                     {stage("A", "B", "1.00", "4.00"), stage("B", "C", "1.00", "4.00"),
                      stage("C", "A", "1.00", "4.00"), stage("C", "Load", "1.00", "4.00"),
                      stage("Transformer", "Light", "0.70", "2.80")},
                     {{"Transformer > Light", 0.70, 2.80, 10}},
                     {{0, P::loop}, {1, P::loop}, {2, P::loop}, {3, P::feeder_unknown}},
                     "Light"},
        network_case{"stage_feeding_itself",
                     {stage("A", "A", "1.00", "4.00"), stage("A", "Load", "1.00", "4.00")},
                     {},
                     {{0, P::loop}, {1, P::feeder_unknown}},
                     ""},
        // a blank name is empty; names match with blanks at both ends set aside
        network_case{"blank_names",
                     {stage("  ", "MDB", "1.00", "4.00"), stage("MDB", "Pump", "2.00", "8.00"),
                      stage("Transformer", "", "1.00", "4.00"),
                      stage(" Transformer", "Light ", "0.70", "2.80"),
                      stage("Light", "Lamp", "0.30", "1.20")},
                     {{"Transformer > Light", 0.70, 2.80, 10},
                      {"Transformer > Light > Lamp", 1.00, 4.00, 20}},
                     {{0, P::empty_name}, {1, P::feeder_unknown}, {2, P::empty_name}},
                     "Lamp"},
        // 230 V under 400 V is one system: not marked, but the volts of the two
        // levels are not added; 110 V under 400 V is marked, its per cents still added
        network_case{"voltage_levels",
                     {stage("Transformer", "MDB", "1.00", "4.00", "10.0", "400.0"),
                      stage("MDB", "Lighting", "2.00", "4.60", "10.0", "230.0"),
                      stage("Lighting", "Lamp", "0.50", "1.15", "10.0", "230"),
                      stage("MDB", "Pump", "1.00", "4.00", "10.0", "400"),
                      stage("MDB", "Tools", "0.50", "0.55", "10.0", "110.0")},
                     {{"Transformer > MDB", 1.00, 4.00, 10},
                      {"Transformer > MDB > Lighting", 3.00, 0, 20, false, false},
                      {"Transformer > MDB > Lighting > Lamp", 3.50, 0, 30, false, false},
                      {"Transformer > MDB > Pump", 2.00, 8.00, 20},
                      {"Transformer > MDB > Tools", 1.50, 0, 20, true, false}},
                     {{4, P::voltage_differs}},
                     "Lamp"},
        // a single-phase stage's length is its loop: the route is half of it
        network_case{"single_phase_route",
                     {stage("Transformer", "MDB", "1.00", "4.00", "180.0"),
                      stage("MDB", "Lighting L-1", "2.00", "4.60", "90.0", "230.0", "1-Phase")},
                     {{"Transformer > MDB", 1.00, 4.00, 180},
                      {"Transformer > MDB > Lighting L-1", 3.00, 0, 225, false, false}},
                     {},
                     "Lighting L-1"},
        // "nan" is not a finite number; infinity is a number, above every limit
        network_case{"nan_and_infinity",
                     {stage("Transformer", "MDB", "nan", "nan"),
                      stage("Transformer", "SDB", "1.00", "4.00", "10.0", "nan"),
                      stage("Transformer", "Far", "inf", "inf", "inf"),
                      stage("Transformer", "Near", "1.00", "4.00")},
                     {{"Transformer > Far", HUGE_VAL, HUGE_VAL, HUGE_VAL},
                      {"Transformer > Near", 1.00, 4.00, 10}},
                     {{0, P::not_a_number}, {1, P::not_a_number}},
                     "Far"},
        network_case{
            "cells_that_are_not_numbers",
            {stage("Transformer", "MDB", "abc", "4.00"), stage("MDB", "Pump", "2.00", "8.00"),
             stage("Transformer", "Light", "0.70", "2.80", "far"),
             stage("Transformer", "Fan", "0.20", "0.80"),
             stage_row{QStringLiteral("Transformer"), QStringLiteral("Short")}},
            {{"Transformer > Fan", 0.20, 0.80, 10}},
            {{0, P::not_a_number},
             {1, P::feeder_unknown},
             {2, P::not_a_number},
             {4, P::not_a_number}},
            "Fan"},
        // the compensated sum: 1.53 + 3.17 + 0.11 + 0.19 is exactly 5
        network_case{"drop_of_exactly_5",
                     {stage("T", "A", "1.53", "6.12"), stage("A", "B", "3.17", "12.68"),
                      stage("B", "C", "0.11", "0.44"), stage("C", "D", "0.19", "0.76")},
                     {{"T > A", 1.53, 6.12, 10},
                      {"T > A > B", 1.53 + 3.17, 6.12 + 12.68, 20},
                      {"T > A > B > C", 4.81, 19.24, 30},
                      {"T > A > B > C > D", 5.0, 20.0, 40}},
                     {},
                     "D"}),
    [](const testing::TestParamInfo<network_case>& case_info) { return case_info.param.name; });

// The network and the totals line add the same cells by separate code, and for a plain chain a
// user sees both figures, so they must be equal to the last bit.
TEST(network, a_chain_sums_as_the_totals_line) {
  std::vector<stage_row> rows;
  const char* percents[] = {"1.53", "3.17", "0.11", "0.19", "0.07", "2.31"};
  QString from = QStringLiteral("Source");
  for (int i = 0; i < 6; ++i) {
    const QString to = QStringLiteral("P%1").arg(i);
    // The temporary byte arrays live until the end of this whole expression, and stage() turns the
    // text into strings of its own, so no pointer outlives its data. The same figure serves as per
    // cent and as volts.
    rows.push_back(
        stage(from.toUtf8().constData(), to.toUtf8().constData(), percents[i], percents[i]));
    // The next stage starts where this one ended, which makes one unbranched path of six stages.
    from = to;
  }
  const network net = evaluate_network(rows);
  // The totals take records and not bare rows, hence the conversion; the cells read are the same.
  const auto totals = update_total(records_of(rows));
  ASSERT_TRUE(totals.ok());
  ASSERT_EQ(net.points.size(), 6u);
  // The last point of the chain has the whole sum behind it: 1.53 + 3.17 + 0.11 + 0.19 + 0.07 +
  // 2.31 = 7.38 %.
  EXPECT_EQ(net.points.back().percent, totals->percent);
  EXPECT_EQ(net.points.back().volts, totals->volts);
}

// One network for both outputs, the ranking and the sentence for a row. It holds a point above the
// limit, one at a lower voltage and one fed twice.
TEST(network, worst_first_and_the_row_summary) {
  const std::vector<stage_row> rows = {
      stage("Transformer", "MDB", "1.20", "4.81"), stage("MDB", "Pump P-101", "4.59", "18.36"),
      stage("MDB", "Light", "0.40", "0.92", "10.0", "230.0"), stage("MDB", "Fan", "4.59", "18.36"),
      stage("MDB", "Fan", "0.10", "0.40")};
  const network net = evaluate_network(rows);
  std::vector<QString> order;
  // worst_first gives indices into the points, not into the rows, so the name has to be looked up
  // through the point.
  for (int p : worst_first(net))
    order.push_back(net.name_of(net.points[static_cast<std::size_t>(p)]));
  // 1.20 + 4.59 = 5.79 %, then 1.20 + 0.40 = 1.60 %, then 1.20 %. Fan is absent: with two feeders
  // it has no drop of its own to rank.
  EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("Pump P-101"), QStringLiteral("Light"),
                                         QStringLiteral("MDB")}));
  // The first stage does not repeat its own share, as it equals the whole drop. The voltage there
  // is 400 x (1 - 0.0120) = 395.20 V.
  EXPECT_EQ(point_summary(net, 0),
            QStringLiteral("At MDB: 1.20 % (4.81 V) from Transformer; 395.20 V there; within the "
                           "limit of 5.00 %"));
  // Further down, the total and the stage's own share are both told: 5.79 % in all, 4.59 % of it
  // here, and 400 x (1 - 0.0579) = 376.84 V.
  EXPECT_EQ(point_summary(net, 1),
            QStringLiteral("At Pump P-101: 5.79 % (23.17 V) from Transformer, 4.59 % in its own "
                           "stage; 376.84 V there; above the limit of 5.00 %"));
  // 230 V under 400 V: the per cents add, the volts of two levels do not
  EXPECT_EQ(point_summary(net, 2),
            QStringLiteral("At Light: 1.60 % from Transformer, 0.40 % in its own stage; 226.32 V "
                           "there; within the limit of 5.00 %"));
  // The two rows are 3 and 4 in the list; the text counts from 1.
  EXPECT_EQ(point_summary(net, 3), QStringLiteral("Not followed: Fan is fed by rows 4 and 5"));
  // A row number beyond the list gives an empty text and is not an error, so a stale selection can
  // be asked for.
  EXPECT_EQ(point_summary(net, 9), QString());
  // Both rows that feed Fan count, since neither of them became a point.
  EXPECT_EQ(net.not_followed, 2);
  EXPECT_FALSE(net.followed_in_full());
  // Only Pump P-101, at 5.79 % against 5.00 %, is counted; a row that is not followed is not held
  // to a limit.
  EXPECT_EQ(net.above_limit, 1);
}

// Ranking must be a strict order even with odd numbers in the cells: infinity first, equal drops
// in the order of their rows, and negative drops last.
TEST(network, worst_first_orders_the_drops_as_shown) {
  // "nan" is left out; drops that show alike ("-0.0", "0", "1e-300") keep row order.
  const char* drops[] = {"0.50", "nan", "2.00", "inf", "-0.0", "0", "2.00", "-1.00", "1e-300"};
  std::vector<stage_row> rows;
  for (int i = 0; i < 9; ++i) {
    // The feeder is the same for all nine rows, so each path is one stage long and each point's
    // drop is simply its own cell.
    rows.push_back(stage("T", QByteArray::number(i).constData(), drops[i], "1.00"));
  }
  const network net = evaluate_network(rows);
  std::vector<int> order_rows;
  // The points are turned back into rows before comparing. With the "nan" row left out, row 2 is
  // already point 1, so the two numberings no longer agree.
  for (int p : worst_first(net)) order_rows.push_back(net.points[static_cast<std::size_t>(p)].row);
  // Rows 2 and 6 both show 2.00, and rows 4, 5 and 8 all show 0.00, so each group stays in row
  // order; comparing the raw doubles would put 1e-300 ahead of the zeros.
  EXPECT_EQ(order_rows, (std::vector<int>{3, 2, 6, 0, 4, 5, 8, 7}));
  // The worst point must be the one that heads the ranking.
  EXPECT_EQ(net.points[static_cast<std::size_t>(net.worst)].row, 3);
  ASSERT_EQ(net.issues.size(), 1u);
  // The reason names the column by its heading and quotes the cell as it stands, so the user can
  // find what to correct.
  EXPECT_EQ(net.issues[0].reason, QStringLiteral("VD (%) \"nan\" is not a number"));
}

// The larger drop is not always the worse one: the allowance for a long route differs from point
// to point, so the ranking goes by the distance to each point's own limit.
TEST(network, the_worst_point_is_the_one_furthest_above_its_limit) {
  // 5.20 % after 150 m of route is within its 5.25 %; 5.10 % after 50 m is above 5 %.
  const std::vector<stage_row> rows = {stage("T", "Far", "5.20", "20.80", "150.0"),
                                       stage("T", "Near", "5.10", "20.40", "50.0")};
  const network net = evaluate_network(rows);
  ASSERT_EQ(net.points.size(), 2u);
  // 5 + (150 - 100) x 0.005 = 5.25 %.
  EXPECT_EQ(net.points[0].limit, 5.25);
  EXPECT_FALSE(net.points[0].above_limit);
  EXPECT_TRUE(net.points[1].above_limit);
  // Near is 0.10 above its limit while Far is 0.05 below its own, so Near is the worst although
  // its drop is the smaller one.
  EXPECT_EQ(net.worst, 1);
  EXPECT_EQ(worst_first(net), (std::vector<int>{1, 0}));
  // an own limit holds for every point, the long route earning nothing
  const network own = evaluate_network(rows, limit_settings{supply::public_low_voltage, 5.2});
  EXPECT_EQ(own.points[0].limit, 5.2);
  // A drop equal to the limit is still within it.
  EXPECT_FALSE(own.points[0].above_limit);
  // With one limit for both, the order turns round: Far stands at 0.00 from 5.2 %, Near at 0.10
  // below it.
  EXPECT_EQ(own.worst, 0);
  EXPECT_EQ(own.above_limit, 0);
}

TEST(network, drops_are_held_to_the_limit_as_the_two_decimal_figures_they_are) {
  // The doubles 0.09 + 0.68 + 4.23 add up to just above 5; the cells reach 5.00.
  const std::vector<stage_row> rows = {stage("T", "A", "0.09", "0.36"),
                                       stage("A", "B", "0.68", "2.72"),
                                       stage("B", "C", "4.23", "16.92")};
  const network net = evaluate_network(rows);
  ASSERT_EQ(net.points.size(), 3u);
  EXPECT_EQ(fixed_text(net.points[2].percent, 2), QStringLiteral("5.00"));
  EXPECT_FALSE(net.points[2].above_limit);
  EXPECT_EQ(net.above_limit, 0);
  // The same sum handed over as a raw double, which shows that the comparison itself does the
  // rounding and does not lean on how the sum was made.
  EXPECT_TRUE(within_limit(0.09 + 0.68 + 4.23, 5));
  // 5.004 rounds to 5.00 and passes; 5.01 is the first two-decimal figure above the limit.
  EXPECT_TRUE(within_limit(5.004, 5));
  EXPECT_FALSE(within_limit(5.01, 5));
  EXPECT_FALSE(within_limit(HUGE_VAL, 8));
  // An infinite drop is within no limit, not even an infinite one, while a finite drop of any size
  // is within an infinite limit.
  EXPECT_FALSE(within_limit(HUGE_VAL, HUGE_VAL));
  EXPECT_TRUE(within_limit(1e300, HUGE_VAL));
  // Subtracting the two doubles does not give exactly the double 0.01, so the excess too must come
  // out as a two-decimal figure.
  EXPECT_EQ(excess_over_limit(5.26, 5.25), 0.01);
}

// The drop in per cent adds up along the path across voltage levels, and the sum is then applied
// to the nominal voltage of the point's own stage.
TEST(network, the_voltage_at_each_point) {
  const std::vector<stage_row> rows = {
      stage("Transformer", "MDB", "1.00", "4.00", "10.0", "400.0"),
      stage("MDB", "Lighting", "2.50", "5.75", "10.0", "230.0", "1-Phase")};
  const network net = evaluate_network(rows);
  ASSERT_EQ(net.points.size(), 2u);
  // 400 x 0.99 = 396 V. The expected value is written as the formula so that it comes out as the
  // same double.
  EXPECT_EQ(net.points[0].voltage, 400 * (1 - 1.00 / 100));
  // The stage's own share is kept beside the sum from the source: 2.50 here, 1.00 + 2.50 = 3.50 in
  // all.
  EXPECT_EQ(net.points[1].stage_percent, 2.50);
  EXPECT_EQ(net.points[1].percent, 3.50);
  EXPECT_EQ(net.points[1].nominal, 230);
  // 230 x (1 - 0.035) = 221.95 V. The feeder's 1.00 % is included although it arose at 400 V.
  EXPECT_EQ(net.points[1].voltage, 230 * (1 - 3.50 / 100));
}

// The voltage of a stage and of the stage that feeds it. The order matters: 230 V under 400 V is
// one system, 400 V under 230 V is not.
struct system_case {
  const char* name;
  double volts, feeder_volts;
  bool same;
};

void PrintTo(const system_case& c, std::ostream* os) { *os << c.name; }

class system_cases : public testing::TestWithParam<system_case> {};

// A match is either equal voltages or a lower one that, times sqrt(3), comes close to the
// feeder's: 230 x 1.732 = 398.4 passes for 400, while 220 gives 381.1, nearly 5 % off, and does
// not. Even 240 for 415 (415.7) and 120 for 208 (207.8) need some tolerance.
TEST_P(system_cases, phase_to_neutral_under_its_line_voltage_is_one_system) {
  EXPECT_EQ(same_system(GetParam().volts, GetParam().feeder_volts), GetParam().same);
}

// The pairs of the three-phase four-wire systems, phase to neutral / between
// phases (IEC 60038, Table 1; https://en.wikipedia.org/wiki/IEC_60038).
INSTANTIATE_TEST_SUITE_P(
    voltages, system_cases,
    testing::Values(system_case{"v230_under_400", 230, 400, true},
                    system_case{"v240_under_415", 240, 415, true},
                    system_case{"v127_under_220", 127, 220, true},
                    system_case{"v277_under_480", 277, 480, true},
                    system_case{"v120_under_208", 120, 208, true},
                    system_case{"same_voltage", 400, 400, true},
                    system_case{"v220_under_400_is_more_than_1_percent_off", 220, 400, false},
                    system_case{"v110_under_400", 110, 400, false},
                    system_case{"v400_under_230", 400, 230, false}),
    [](const testing::TestParamInfo<system_case>& case_info) { return case_info.param.name; });

// The limits of IEC 60364-5-52:2009, Annex G, Table G.52.1: 3 % lighting and
// 5 % other uses from a public low-voltage supply, 6 % and 8 % from a private
// supply; main wiring longer than 100 m may add 0.005 % per metre beyond
// 100 m, at most 0.5 %. Checked against
// https://scribd.com/document/599637287/IEC603-1 and
// https://cabledatasheet.com/faq-about-cable/maximum-value-of-voltage-drop-iec-60364-5-52/
struct limit_case {
  const char* name;
  load_type load;
  // The type is written with its namespace because the field has the same name; unqualified, the
  // name would mean two things inside the struct.
  calc::supply supply;
  // Empty means the limits of the table apply. A value replaces them altogether, together with the
  // allowance for a long route.
  std::optional<double> own;
  // Metres of route from the source, so for a single-phase stage half of its loop length.
  double route_metres;
  double limit;
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

class limit_cases : public testing::TestWithParam<limit_case> {};

// The limit is worked out from three inputs alone, without a network, so each branch of the rule
// can be checked at its edges.
TEST_P(limit_cases, the_limit_at_a_point) {
  const limit_case& c = GetParam();
  // Compared to within a few last bits, as 3 + 60 x 0.005 need not come out as exactly the double
  // 3.3.
  EXPECT_DOUBLE_EQ(point_limit(c.load, limit_settings{c.supply, c.own}, c.route_metres), c.limit);
}

// Short names for the table of cases below, where each row is read across as load, supply, own
// limit, route and result.
constexpr auto lighting = load_type::lighting;
constexpr auto other = load_type::other_uses;
constexpr auto public_supply = supply::public_low_voltage;
constexpr auto private_supply = supply::private_supply;

// At 160 m the 60 m beyond 100 m add 0.30, so 3 becomes 3.3. At 200 m the allowance reaches its
// 0.5 and stays there, for 5000 m and for an infinite route alike; without the cap the last would
// give an infinite limit that lets any finite drop pass. An own limit of 4 stays 4 even at 5000 m.
INSTANTIATE_TEST_SUITE_P(
    annex_g, limit_cases,
    testing::Values(limit_case{"public_lighting", lighting, public_supply, {}, 50, 3},
                    limit_case{"public_other_uses", other, public_supply, {}, 50, 5},
                    limit_case{"private_lighting", lighting, private_supply, {}, 50, 6},
                    limit_case{"private_other_uses", other, private_supply, {}, 50, 8},
                    limit_case{"at_100_m_nothing_more", other, public_supply, {}, 100, 5},
                    limit_case{"beyond_100_m_per_metre", lighting, public_supply, {}, 160, 3.3},
                    limit_case{"at_200_m_the_whole_allowance", other, private_supply, {}, 200, 8.5},
                    limit_case{"beyond_200_m_no_more", other, public_supply, {}, 5000, 5.5},
                    limit_case{"endless_route", lighting, private_supply, {}, HUGE_VAL, 6.5},
                    limit_case{"own_limit_for_every_point", lighting, public_supply, 4, 50, 4},
                    limit_case{"own_limit_earns_no_allowance", other, private_supply, 4, 5000, 4}),
    [](const testing::TestParamInfo<limit_case>& case_info) { return case_info.param.name; });

TEST(network, each_point_takes_its_stage_s_load_type_and_the_project_s_supply) {
  // A lighting circuit under a board: 3 % from a public supply, 6 % from a
  // private one; the board's other uses 5 % and 8 %.
  stage_record board(stage("Transformer", "MDB", "2.00", "8.00", "50.0"));
  // The load type travels in the extras beside the cells. The board has none given and must come
  // out as other uses.
  stage_record lights(stage("MDB", "Lights", "1.50", "3.45", "40.0", "230.0", "1-Phase"),
                      stage_extras{load_type::lighting});
  // Records and not bare rows: a bare row has no place for the load type.
  const std::vector<stage_record> stages{board, lights};
  const network pub = evaluate_network(stages);
  ASSERT_EQ(pub.points.size(), 2u);
  EXPECT_EQ(pub.points[0].load, load_type::other_uses);
  EXPECT_EQ(pub.points[0].limit, 5);
  EXPECT_EQ(pub.points[1].load, load_type::lighting);
  // The route here is 50 + 40 / 2 = 70 m, below 100 m, so nothing is added to the 3 %.
  EXPECT_EQ(pub.points[1].limit, 3);
  EXPECT_TRUE(pub.points[1].above_limit);  // 3.50 %
  // Lights is 0.50 above its limit, the board 3.00 below its own.
  EXPECT_EQ(pub.worst, 1);
  // The same stages under another supply: only the limits change, not the drops.
  const network priv = evaluate_network(stages, limit_settings{supply::private_supply, {}});
  EXPECT_EQ(priv.points[0].limit, 8);
  EXPECT_EQ(priv.points[1].limit, 6);
  EXPECT_FALSE(priv.points[1].above_limit);
  EXPECT_EQ(priv.above_limit, 0);
  // the tracker holds a list's stages to the limits it is given
  stage_list list;
  // The tracker is given the list to read from, but hears of changes only once it is set as the
  // observer, so both steps are needed and in this order.
  network_tracker tracker(list);
  list.set_observer(&tracker);
  // Assigned after the observer is set, so the tracker learns of these rows as a change.
  list.assign(stages);
  EXPECT_EQ(tracker.current()->points[1].limit, 3);
  // New limits must take effect at the next read, although no row has changed.
  tracker.set_limits(limit_settings{supply::public_low_voltage, 4.0});
  EXPECT_EQ(tracker.current()->points[1].limit, 4);
  // The board takes the own limit too, whatever its load type.
  EXPECT_EQ(tracker.current()->points[0].limit, 4);
  // The tracker is declared after the list and so is destroyed first; without this the list would
  // be left with a pointer to an observer that is gone.
  list.set_observer(nullptr);
}

// Standard, edition and table are held here because a figure shown as a limit is of use only with
// the place it was taken from.
TEST(drop_limit, the_table_names_its_source) {
  const drop_limit_table& t = voltage_drop_limits();
  EXPECT_STREQ(t.standard, "IEC 60364-5-52");
  // Looks for a part of the text, so the wording around the year may change.
  EXPECT_NE(std::string(t.edition).find("2009"), std::string::npos);
  EXPECT_NE(std::string(t.table).find("Table G.52.1"), std::string::npos);
}

// Names that differ in case or in inner blanks are different points, so a mistyped feeder silently
// becomes a source of its own. The note points this out without joining the two.
TEST(network, sources_and_names_that_look_like_a_point) {
  const std::vector<stage_row> rows = {
      stage("Transformer", "MDB", "1.00", "4.00"), stage("MDB", "MCC-1", "1.00", "4.00"),
      stage("mdb", "Pump", "1.00", "4.00"),        stage("mcc-1", "Fan", "1.00", "4.00"),
      stage("M DB", "Light", "1.00", "4.00"),      stage("MBD", "Heater", "1.00", "4.00"),
      stage("mdb", "Socket", "1.00", "4.00")};
  const network net = evaluate_network(rows);
  // Transformer, mdb, mcc-1, M DB and MBD, in the order they first appear. The second row from mdb
  // adds no further source.
  ASSERT_EQ(net.sources.size(), 5u);
  QStringList notes;
  // An empty text means there is nothing the source looks like; it is kept in the list so that the
  // positions still match the sources.
  for (const network_source& s : net.sources) notes << looks_like_text(net, s);
  // MBD gets no note: swapped letters are not taken as a likeness, only case and blanks are.
  EXPECT_EQ(notes, (QStringList{QString(), QStringLiteral("'mdb' looks like 'MDB'"),
                                QStringLiteral("'mcc-1' looks like 'MCC-1'"),
                                QStringLiteral("'M DB' looks like 'MDB'"), QString()}));
  // The first row that starts at the source, counted from 0, although a later row starts there as
  // well.
  EXPECT_EQ(net.sources[1].first_row, 2);
  // The note also ends the summary of a row fed from that source, where the user is most likely to
  // see it.
  EXPECT_TRUE(point_summary(net, 2).endsWith(QStringLiteral(" ('mdb' looks like 'MDB')")));
  EXPECT_FALSE(point_summary(net, 1).contains(QStringLiteral("looks like")));
}

// A path of up to six names is written out. A longer one keeps the source and the last four names,
// so the text does not grow with the depth.
TEST(network, short_paths_are_bounded) {
  std::vector<stage_row> rows;
  for (int i = 0; i < 8; ++i) {
    // Row i runs from i to i + 1, so point i carries the name i + 1.
    rows.push_back(stage(QByteArray::number(i).constData(), QByteArray::number(i + 1).constData(),
                         "0.10", "0.40"));
  }
  const network net = evaluate_network(rows);
  // Point 4 has five stages and six names, the longest path still shown whole; point 5 has seven
  // and is the first to be cut.
  EXPECT_EQ(short_path(net, 4), QStringLiteral("0 > 1 > 2 > 3 > 4 > 5"));
  EXPECT_EQ(short_path(net, 5), QStringLiteral("0 > … > 3 > 4 > 5 > 6"));
  EXPECT_EQ(short_path(net, 7), QStringLiteral("0 > … > 5 > 6 > 7 > 8"));
  EXPECT_EQ(feeder_point(net, 7), 6);
  // A point fed straight from a source has no feeding point, which is told as -1.
  EXPECT_EQ(feeder_point(net, 0), -1);
}

// A size at which one call for each stage could exhaust the stack, and at which walking back to
// the source for every point would take time growing with the square of the rows.
TEST(network, long_chain_and_long_loop) {
  // Deep paths are followed without recursion; a loop through every row is one loop.
  constexpr int n = 200'000;
  std::vector<stage_row> chain, loop;
  chain.reserve(n);
  loop.reserve(n);
  for (int i = 0; i < n; ++i) {
    // Kept in variables and not as temporaries, because the two calls that follow both read the
    // same bytes.
    const QByteArray from = QByteArray::number(i), to = QByteArray::number(i + 1);
    chain.push_back(stage(from.constData(), to.constData(), "0.01", "0.04"));
    // The last row leads back to "0", where the first one starts; that single end is all that sets
    // the loop apart from the chain.
    loop.push_back(stage(from.constData(), i + 1 == n ? "0" : to.constData(), "0.01", "0.04"));
  }
  const network c = evaluate_network(chain);
  ASSERT_EQ(c.points.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(c.points.back().stages, n);
  // Each stage adds 0.01 %, so the last point has the largest drop, 200000 x 0.01 = 2000 %.
  EXPECT_EQ(c.worst, n - 1);
  // 0.01 has no exact double, so a sum of 200000 of them is held to a small tolerance and not to
  // equality.
  EXPECT_NEAR(c.points.back().percent, 2000.0, 1e-9);
  const network l = evaluate_network(loop);
  // No row of a loop has a source above it, so not one point remains and each row carries an
  // issue.
  EXPECT_TRUE(l.points.empty());
  ASSERT_EQ(l.issues.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(l.issues.front().problem, network_problem::loop);
  // The first five rows are named and the rest counted, 200000 - 5 = 199995, so the reason stays
  // short however long the loop is.
  EXPECT_EQ(l.issues.front().reason,
            QStringLiteral("a loop of 200000 stages feeding one another (rows 1, 2, 3, 4, 5 and "
                           "199995 more)"));
}

// The tracker reads only what changed; whatever the list went through, its
// network is the one evaluated afresh from the rows.
TEST(network_tracker, follows_every_change_of_the_list) {
  stage_list list;
  network_tracker tracker(list);
  list.set_observer(&tracker);
  // Compares the tracker's network with one evaluated from scratch. An ASSERT returns only from
  // this lambda, so after a mismatch in one step the test still goes on to the next; the step's
  // name tells which one failed.
  auto same_as_fresh = [&](const char* step) {
    // Held by a shared pointer for as long as the reference below is used, as the tracker may
    // replace its network.
    const std::shared_ptr<const network> kept_network = tracker.current();
    const network& kept = *kept_network;
    const network fresh = evaluate_network(list.rows());
    ASSERT_EQ(kept.points.size(), fresh.points.size()) << step;
    for (std::size_t i = 0; i < fresh.points.size(); ++i) {
      // Compared as text, each through its own network: the tracker's list of names may have grown
      // through earlier rows, so equal names need not have equal ids.
      EXPECT_EQ(kept.name_of(kept.points[i]), fresh.name_of(fresh.points[i])) << step;
      EXPECT_EQ(kept.source_of(kept.points[i]), fresh.source_of(fresh.points[i])) << step;
      EXPECT_EQ(kept.points[i].row, fresh.points[i].row) << step;
      EXPECT_EQ(kept.points[i].percent, fresh.points[i].percent) << step;
    }
    ASSERT_EQ(kept.issues.size(), fresh.issues.size()) << step;
    for (std::size_t i = 0; i < fresh.issues.size(); ++i) {
      EXPECT_EQ(kept.issues[i].row, fresh.issues[i].row) << step;
      // Reasons name row numbers, so this also catches issues left with their numbers from before
      // a row was removed.
      EXPECT_EQ(kept.issues[i].reason, fresh.issues[i].reason) << step;
    }
  };
  // The revision is a mark to compare against: a change of the rows must raise it, or a stale
  // network could pass as current.
  const auto before = tracker.revision();
  list.append(stage("Transformer", "MDB", "1.00", "4.00"));
  list.append(stage("MDB", "Pump", "2.00", "8.00"));
  EXPECT_GT(tracker.revision(), before);
  same_as_fresh("appended");
  EXPECT_EQ(tracker.current()->points.size(), 2u);
  // The id names the row itself and not its place, so it still fits after rows above are removed.
  const row_id pump = list.at(1).id;
  // Replaces the row in place: both the drop and the voltage change, while the name stays.
  list.place(stage("MDB", "Pump", "3.00", "12.00", "10.0", "230.0"), {pump});
  same_as_fresh("replaced");
  // 1.00 of the board and the new 3.00, no longer the 2.00 from before.
  EXPECT_EQ(tracker.current()->points[1].percent, 4.0);
  // A single added row takes away points that were fine: MDB now has two feeders, and Pump below
  // it loses its known drop.
  list.append(stage("Generator", "MDB", "1.00", "4.00"));
  same_as_fresh("fed twice");
  // Taking away one of the two feeders must bring both points back, now from Generator, and the
  // rows left move up by one.
  list.remove({list.at(0).id});
  same_as_fresh("removed the first");
  EXPECT_EQ(tracker.current()->points.size(), 2u);
  // Held on to across the next load, to show that a network once handed out is not altered.
  const std::shared_ptr<const network> kept = tracker.current();
  list.assign({stage("T", "A", "0.50", "2.00"), stage("A", "B", "0.50", "2.00")});
  same_as_fresh("loaded");
  // a network kept from before stays as it was
  ASSERT_EQ(kept->points.size(), 2u);
  // Pump comes first since its row now stands above the one that feeds MDB; points follow the rows
  // and not the path.
  EXPECT_EQ(kept->name_of(kept->points[0]), QStringLiteral("Pump"));
  EXPECT_EQ(kept->source_of(kept->points[0]), QStringLiteral("Generator"));
  list.clear();
  // An emptied list must give an empty network and not leave the last one standing.
  same_as_fresh("reset");
  EXPECT_TRUE(tracker.current()->points.empty());
  list.set_observer(nullptr);
}

// A snapshot is evaluated elsewhere while the rows go on: its network is
// that of the rows when it was taken, whatever names are added after, and
// one evaluated from it is taken only while the rows still stand so.
TEST(network_tracker, a_snapshot_keeps_the_rows_as_they_were_taken) {
  stage_list list;
  network_tracker tracker(list);
  list.set_observer(&tracker);
  for (int i = 0; i < 1500; ++i)  // names across more than one block of the name list
    list.append(stage(i == 0 ? "T" : qPrintable(QStringLiteral("P%1").arg(i - 1)),
                      qPrintable(QStringLiteral("P%1").arg(i)), "0.01", "0.04"));
  // Row 1500 cannot be read, so the snapshot carries an issue as well as points, and both must
  // come through.
  list.append(stage("P1499", "MDB", "nan", "0.04"));
  // Taken together with the revision, with no change of the list in between; the pair is what
  // later tells whether the result still fits.
  const network_rows snapshot = tracker.snapshot();
  const auto taken = tracker.revision();
  list.append(stage("MDB", "Pump", "1.00", "4.00"));
  // Changes the very first row, so its name in the snapshot (P0) and in the list (Other) must
  // differ from here on.
  list.place(stage("T", "Other", "0.50", "2.00"), {list.at(0).id});
  // Evaluated only after the rows have changed, as would happen when the work is done on another
  // thread.
  const auto evaluated = std::make_shared<const network>(evaluate_network(snapshot));
  ASSERT_EQ(evaluated->points.size(), 1500u);
  EXPECT_EQ(evaluated->name_of(evaluated->points[0]), QStringLiteral("P0"));
  EXPECT_EQ(evaluated->name_of(evaluated->points[1499]), QStringLiteral("P1499"));
  ASSERT_EQ(evaluated->issues.size(), 1u);
  EXPECT_EQ(evaluated->issues[0].row, 1500);
  // the rows have changed since: not taken, and the tracker evaluates its own
  EXPECT_FALSE(tracker.is_current());
  // adopt() hands back the network that is not kept. Here it is the offered one itself, because
  // the revision has moved on since the snapshot.
  EXPECT_EQ(tracker.adopt(evaluated, taken), evaluated);
  EXPECT_FALSE(tracker.is_current());
  // Asking for the current network makes the tracker evaluate its own rows, which brings it up to
  // date.
  EXPECT_EQ(tracker.current()->points.size(), evaluate_network(list.rows()).points.size());
  EXPECT_EQ(tracker.current()->name_of(tracker.current()->points[0]), QStringLiteral("Other"));
  // taken when the rows still stand as the snapshot was
  list.place(stage("T", "Again", "0.50", "2.00"), {list.at(0).id});
  const network_rows now = tracker.snapshot();
  const auto revision = tracker.revision();
  const auto again = std::make_shared<const network>(evaluate_network(now));
  // This time the offered network stays in, so what comes back is something else.
  EXPECT_NE(tracker.adopt(again, revision), again);
  EXPECT_TRUE(tracker.is_current());
  // The same object and not an equal one: the work done elsewhere is used and not repeated.
  EXPECT_EQ(tracker.current(), again);
  list.set_observer(nullptr);
}

// A table read elsewhere (a load) comes with its readings and network: the
// reset that brings exactly that table takes them as they are, the network
// only while the limits are still those it was evaluated with; any other
// reset reads its rows, and what the tracker let go is handed over to free.
TEST(network_tracker, a_table_read_elsewhere_is_taken_only_by_the_reset_that_brings_it) {
  // same_table tells whether the reset brings the rows that were announced, same_limits whether
  // the limits are left alone in between. Only both together let the network be taken.
  struct case_ {
    const char* name;
    bool same_table;
    bool same_limits;
  };
  const case_ cases[] = {
      {"the table expected", true, true},
      {"the limits changed in between", true, false},
      {"another table", false, true},
  };
  for (const case_& c : cases) {
    stage_list list;
    network_tracker tracker(list);
    list.set_observer(&tracker);
    // A row from before the load, so that the tracker has a network of its own to replace.
    list.append(stage("T", "Old", "1.00", "4.00"));
    const std::vector<stage_record> read = {stage("T", "A", "0.50", "2.00"),
                                            stage("A", "B", "0.50", "2.00")};
    // The readings are made straight from the records, with no list involved, as a load on another
    // thread would do it.
    network_rows readings;
    readings.assign(read);
    // The limits the network is evaluated with are passed on with it, so the tracker can tell
    // later whether they still hold.
    const limit_settings limits = tracker.limits();
    const auto evaluated = std::make_shared<const network>(evaluate_network(readings, limits));
    // The rows get their ids before they enter the list, so their identity can be announced ahead
    // of the reset that brings them.
    std::vector<stage_list_row> rows = list.number_rows(unnumbered_rows(read));
    // The identity must be taken while the rows are still here, as they are moved into the list
    // afterwards. The readings are moved too and must not be used again.
    tracker.expect(identity_of(rows), std::move(readings), evaluated, limits);
    // An own limit of 1.0 in place of the table's. The rows still match, yet each point's limit in
    // the prepared network would be wrong.
    if (!c.same_limits) tracker.set_limits({supply::public_low_voltage, 1.0});
    if (c.same_table)
      list.swap_all(std::move(rows));
    else
      list.assign(read);  // the same stages, but rows of their own
    // Asked before current(), which would evaluate the rows and make the answer true in each case.
    EXPECT_EQ(tracker.is_current(), c.same_table && c.same_limits) << c.name;
    if (tracker.is_current()) {
      EXPECT_EQ(tracker.current(), evaluated) << c.name;
    }
    // Whichever way the network came about, its drops must be those of the rows now in the list
    // under the limits now set.
    const network fresh = evaluate_network(list.rows(), tracker.limits());
    ASSERT_EQ(tracker.current()->points.size(), fresh.points.size()) << c.name;
    for (std::size_t i = 0; i < fresh.points.size(); ++i)
      EXPECT_EQ(tracker.current()->points[i].percent, fresh.points[i].percent) << c.name;
    // The expectation not met is let go, to be freed by the tracker's owner.
    if (!c.same_table) {
      // What is let go is collected and not freed on the spot, so the owner can choose where a
      // large table is destroyed.
      EXPECT_FALSE(tracker.take_dropped().empty()) << c.name;
    }
    list.set_observer(nullptr);
  }
}

// Copies of the list share what was there when they were taken, and later names must appear only
// in the list that grew. Snapshots rely on this.
TEST(name_list, a_copy_keeps_its_names_while_the_list_grows) {
  name_list names;
  for (int i = 0; i < 1030; ++i) names.push_back(QString::number(i));
  const name_list copy = names;
  // Grows to nearly three times the size, well past the end of what the copy holds.
  for (int i = 1030; i < 3000; ++i) names.push_back(QString::number(i));
  ASSERT_EQ(copy.size(), 1030u);
  // The last name of the copy, next to where the original went on growing, is the one most likely
  // to be disturbed.
  EXPECT_EQ(copy[1029], QStringLiteral("1029"));
  EXPECT_EQ(names[1029], QStringLiteral("1029"));
  EXPECT_EQ(names[2999], QStringLiteral("2999"));
  // An id from the shorter copy means the same name in the grown list, so readings made with one
  // can be used with the other.
  EXPECT_TRUE(copy.same_ids(names));
  name_list fresh;
  fresh.push_back(QStringLiteral("0"));
  // The same first name is not enough: a list built separately numbers its names on its own.
  EXPECT_FALSE(fresh.same_ids(names));
}

TEST(upstream_at, sums_the_cells_along_the_path_to_where_the_row_starts) {
  const std::vector<stage_row> rows = {
      stage("Transformer", "MDB", "1.53", "6.12"), stage("MDB", "SDB", "3.17", "12.68"),
      stage("SDB", "Light", "0.11", "0.44"), stage("Generator", "SDB", "0.19", "0.76")};
  const network net = evaluate_network(rows);
  // A row that starts at a source has a known drop upstream, and it is zero; that is not the same
  // as having no value.
  auto at_mdb = upstream_at(net, records_of(rows), 0);
  ASSERT_TRUE(at_mdb.has_value());
  EXPECT_EQ(at_mdb->percent.total(), 0);
  // SDB is fed twice: neither its rows nor the light below it have a known start.
  EXPECT_FALSE(upstream_at(net, records_of(rows), 1).has_value());
  EXPECT_FALSE(upstream_at(net, records_of(rows), 2).has_value());
  // A row beyond the list has no value, just like one that cannot be followed.
  EXPECT_FALSE(upstream_at(net, records_of(rows), 9).has_value());

  // The same rows without the second feeder of SDB, so the path to Light is known again.
  const std::vector<stage_row> chain(rows.begin(), rows.begin() + 3);
  const network c = evaluate_network(chain);
  auto at_sdb = upstream_at(c, records_of(chain), 2);
  ASSERT_TRUE(at_sdb.has_value());
  // The drop to the start of the row, without its own 0.11: 1.53 + 3.17 = 4.70.
  EXPECT_EQ(at_sdb->percent.total(), 1.53 + 3.17);
  // continued with the row's own cell, the sum is the network's drop at its point
  at_sdb->percent.add(0.11);
  // Exact equality holds only if the running sum, and not a rounded total, is handed on; a size
  // tried for this row then lands on the same figure as the network.
  EXPECT_EQ(at_sdb->percent.total(), c.points[2].percent);
}

// One step for the source and one for each point on the path, each with length and drop summed so
// far, ready to be drawn as a line.
TEST(drop_profile, length_and_drop_from_the_source_along_the_path) {
  const std::vector<stage_row> rows = {stage("MDB", "Pump", "2.49", "9.96", "25.0"),
                                       stage("Transformer", "MDB", "1.20", "4.81", "30.0"),
                                       stage("MDB", "Light", "0.40", "1.60", "12.5")};
  const network net = evaluate_network(rows);
  // Pump's row comes first in the list although it is fed by the second, so the steps must follow
  // the path and not the order of the rows.
  const auto steps = drop_profile(net, net.point_of_row[0]);
  // Source, MDB and Pump; Light hangs on the same board but is not on this path.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].length, 0);
  EXPECT_EQ(steps[0].percent, 0);
  // The source is not a point of the network, so its step has no index to give.
  EXPECT_EQ(steps[0].point, -1);
  EXPECT_EQ(steps[1].length, 30);
  EXPECT_EQ(steps[1].percent, 1.20);
  EXPECT_EQ(steps[1].point, net.point_of_row[1]);
  // 30 + 25 = 55 m from the source, not the 25 m of the last stage alone.
  EXPECT_EQ(steps[2].length, 55);
  EXPECT_EQ(steps[2].percent, 1.20 + 2.49);
  // An index beyond the points gives an empty profile.
  EXPECT_TRUE(drop_profile(net, 7).empty());
}

TEST(rows_as_tab_text, headings_then_one_line_per_row) {
  stage_row row = stage("Transformer", "MDB", "1.20", "4.81");
  // A tab or line break inside a cell would shift the columns or split the row when pasted, so
  // each becomes a blank.
  row[index_of(cell::to)] = QStringLiteral("Main\tboard\n2");
  const QString text = rows_as_tab_text({row, stage_row{QStringLiteral("A")}});
  const QStringList lines = text.split(u'\n');
  ASSERT_EQ(lines.size(), 4);  // three lines, each ended
  // The same number of columns in the headings and in the rows is what keeps a pasted table
  // aligned.
  EXPECT_EQ(lines[0], stage_headings().join(u'\t'));
  EXPECT_EQ(lines[1],
            QStringLiteral("Transformer\tMain board 2\t3-Phase\t400.0\t0.8\t10.0 kW\t18.04\t"
                           "1\t 95 Copper/XLPE\t0.347\t10.0\t4.81\t1.20"));
  // A short row is filled up to the thirteen columns: one cell and twelve tabs. Core type and
  // formation are not part of the text.
  EXPECT_EQ(lines[2], QStringLiteral("A") + QString(12, u'\t'));
  EXPECT_EQ(lines[3], QString());
  EXPECT_EQ(rows_as_tab_text({}), stage_headings().join(u'\t') + u'\n');
}

// ---------------------------------------------------------------- reading a row back

TEST(form_of_row, reads_the_cells_back_as_the_copy_into_the_panel_does) {
  // Core type, material, unit, phase and formation all differ from the usual choice, so a cell
  // that was not read back would show.
  form_values v;
  v.from = QStringLiteral("Source");
  v.to = QStringLiteral("Load");
  v.phase = QStringLiteral("1-Phase");
  v.voltage = QStringLiteral("230");
  v.power = QStringLiteral("5");
  v.unit = QStringLiteral("kVA");
  v.power_factor = QStringLiteral("0.9");
  v.core_type = QStringLiteral("Single-Core");
  v.material = QStringLiteral("Aluminium");
  v.size = QStringLiteral("16");
  v.insulation = QStringLiteral("PVC");
  v.formation = QStringLiteral("Trefoil");
  v.mv_amp = QStringLiteral("3.283");
  v.length = QStringLiteral("30");
  // Not a whole number on purpose: the row keeps whole runs, so 2.7 comes back as 2.
  v.runs = QStringLiteral("2.7");
  const auto row = compute_stage(v);
  ASSERT_TRUE(row.ok());
  // The two texts passed are only fallbacks, and both differ from what the row holds; getting
  // Single-Core and Trefoil back shows that the cells take precedence.
  const form_values back = form_of_row(*row, QStringLiteral("Multi-Core"), QStringLiteral("Flat"));
  EXPECT_EQ(back.from, v.from);
  EXPECT_EQ(back.phase, v.phase);
  // Numbers come back as the row writes them, 230 as 230.0, and not as they were typed.
  EXPECT_EQ(back.voltage, QStringLiteral("230.0"));
  EXPECT_EQ(back.power, QStringLiteral("5.0"));
  EXPECT_EQ(back.unit, QStringLiteral("kVA"));
  EXPECT_EQ(back.material, v.material);
  EXPECT_EQ(back.insulation, v.insulation);
  EXPECT_EQ(back.size, v.size);
  EXPECT_EQ(back.core_type, v.core_type);
  EXPECT_EQ(back.formation, v.formation);
  EXPECT_EQ(back.runs, QStringLiteral("2"));
  // computed again, the row comes out the same
  EXPECT_EQ(compute_stage(back).value(), *row);

  stage_row old = *row;
  // Cuts off the cells behind the shown ones, so the fallbacks have to step in.
  old.resize(shown_cell_count);  // an older file: no core type and formation
  const form_values older = form_of_row(old, QStringLiteral("Multi-Core"), QStringLiteral("Flat"));
  EXPECT_EQ(older.core_type, QStringLiteral("Multi-Core"));
  EXPECT_EQ(older.formation, QStringLiteral("Flat"));
  old[index_of(cell::cable)] = QStringLiteral("95");
  // A cable cell with a size but nothing after it gives an empty material and not a guess.
  EXPECT_EQ(form_of_row(old, {}, {}).material, QString());
}

// ---------------------------------------------------------------- size suggestion

form_values motor_stage() {
  // The base stage for the suggestion tests. Its current is 100 kW / (sqrt(3) x 400 V x 0.8) =
  // 180.42 A, from which the figures in the cases follow.
  form_values v;
  v.from = QStringLiteral("MDB");
  v.to = QStringLiteral("Motor");
  v.phase = QStringLiteral("3-Phase");
  v.voltage = QStringLiteral("400");
  v.power = QStringLiteral("100");
  v.unit = QStringLiteral("kW");
  v.power_factor = QStringLiteral("0.8");
  v.core_type = QStringLiteral("Multi-Core");
  v.material = QStringLiteral("Copper");
  v.insulation = QStringLiteral("XLPE");
  v.formation = QStringLiteral("Flat");
  v.size = QStringLiteral("1.5");
  v.mv_amp = QStringLiteral("20.341");
  v.length = QStringLiteral("50");
  v.runs = QStringLiteral("1");
  return v;
}

// Built on the motor stage, so what is not set here carries over. The mV figure stays 20.341,
// which does not belong to size 4; the cases expect 7.77 or 7.83 there, so the suggestion must
// read the table. The power factor stays too, but does not enter for a load in kVA: 5000 / 230 =
// 21.74 A.
form_values lighting_stage(const char* formation) {
  form_values v = motor_stage();
  v.to = QStringLiteral("Lighting");
  v.phase = QStringLiteral("1-Phase");
  v.voltage = QStringLiteral("230");
  v.power = QStringLiteral("5");
  v.unit = QStringLiteral("kVA");
  v.core_type = QStringLiteral("Single-Core");
  v.insulation = QStringLiteral("PVC");
  v.formation = QString::fromUtf8(formation);
  v.size = QStringLiteral("4");
  v.length = QStringLiteral("30");
  return v;
}

// One size as worked out by hand. The size and mV are compared as the table's text, the drops as
// exact doubles rounded to two decimals.
struct candidate_figures {
  const char* size;
  const char* mv_amp;
  double stage_percent, stage_volts, point_percent, point_volts;
};

struct suggestion_case {
  const char* name;
  form_values stage;
  // The drop from the source to where the stage starts; each candidate's own drop is added to it
  // before it is held to the limit.
  double upstream_percent, upstream_volts, limit;
  // May be shorter than the table's list, or empty; only the sizes named are compared figure by
  // figure.
  std::vector<candidate_figures> first;  // the first candidates, hand-computed
  const char* smallest;                  // "" when no size is enough
};

void PrintTo(const suggestion_case& c, std::ostream* os) { *os << c.name; }

class suggestion_cases : public testing::TestWithParam<suggestion_case> {};

// Tries a stage against the whole list of sizes and checks the candidates' figures, then the
// choice.
TEST_P(suggestion_cases, sizes_with_their_drops_and_the_smallest_within_the_limit) {
  const suggestion_case& c = GetParam();
  const cable_table db;
  const auto got =
      suggest_size(c.stage, db, upstream_of(c.upstream_percent, c.upstream_volts), c.limit);
  ASSERT_TRUE(got.ok()) << got.error().text.toStdString();
  const auto sizes = db.list_csa_options(c.stage.core_type, c.stage.material);
  // One candidate for each size the table lists, including those that fail, as the user is shown
  // all of them.
  ASSERT_EQ(static_cast<qsizetype>(got->candidates.size()), sizes->size());
  for (std::size_t i = 0; i < c.first.size(); ++i) {
    const candidate_figures& e = c.first[i];
    const size_candidate& g = got->candidates[i];
    EXPECT_EQ(g.size, QString::fromUtf8(e.size));
    EXPECT_EQ(g.mv_amp, QString::fromUtf8(e.mv_amp));
    EXPECT_EQ(g.stage_percent, e.stage_percent) << e.size;
    EXPECT_EQ(g.stage_volts, e.stage_volts) << e.size;
    EXPECT_EQ(g.point_percent, e.point_percent) << e.size;
    EXPECT_EQ(g.point_volts, e.point_volts) << e.size;
    // A point that lands exactly on the limit is within it, as the Trefoil case does with 3.52 +
    // 1.48 = 5.00.
    EXPECT_EQ(g.within_limit, e.point_percent <= c.limit) << e.size;
  }
  if (*c.smallest == 0) {
    EXPECT_EQ(got->smallest, -1);
  } else {
    // Must hold before the index is used to look up the candidate.
    ASSERT_GE(got->smallest, 0);
    EXPECT_EQ(got->candidates[static_cast<std::size_t>(got->smallest)].size,
              QString::fromUtf8(c.smallest));
    // Smallest means the first that fits, so the ones before it must all fail. For the motor, 25
    // reaches 3.00 + 2.28 = 5.28 % and fails, 35 reaches 4.72 % and is chosen.
    for (int i = 0; i < got->smallest; ++i)
      EXPECT_FALSE(got->candidates[static_cast<std::size_t>(i)].within_limit);
  }
}

// I = 100 kW / (sqrt(3) x 400 V x 0.8) = 180.42 A; VD = I x 50 m x mV / 1000.
// Single-phase lighting: I = 5 kVA / 230 V = 21.74 A; VD = I x 30 m x mV / 1000.
INSTANTIATE_TEST_SUITE_P(
    stages, suggestion_cases,
    testing::Values(suggestion_case{"motor_after_3_percent",
                                    motor_stage(),
                                    3.00,
                                    12.00,
                                    5,
                                    {{"1.5", "20.341", 45.87, 183.50, 48.87, 195.50},
                                     {"2.5", "13.197", 29.76, 119.05, 3.00 + 29.76, 131.05},
                                     {"4", "7.731", 17.44, 69.74, 20.44, 81.74},
                                     {"6", "5.191", 11.71, 46.83, 14.71, 58.83},
                                     {"10", "3.094", 6.98, 27.91, 9.98, 39.91},
                                     {"16", "1.282", 2.89, 11.57, 3.00 + 2.89, 23.57},
                                     {"25", "1.009", 2.28, 9.10, 3.00 + 2.28, 21.10},
                                     {"35", "0.764", 1.72, 6.89, 4.72, 18.89}},
                                    "35"},
                    // the formation decides: Trefoil reaches exactly 5 %, Flat stays above it
                    suggestion_case{"lighting_trefoil_reaches_exactly_5",
                                    lighting_stage("Trefoil"),
                                    3.52,
                                    0,
                                    5,
                                    {{"4", "7.77", 2.20, 5.07, 3.52 + 2.20, 5.07},
                                     {"6", "5.226", 1.48, 3.41, 5.00, 3.41}},
                                    "6"},
                    suggestion_case{"lighting_flat",
                                    lighting_stage("Flat"),
                                    3.52,
                                    0,
                                    5,
                                    {{"4", "7.83", 2.22, 5.11, 5.74, 5.11},
                                     {"6", "5.287", 1.50, 3.45, 5.02, 3.45},
                                     {"10", "3.184", 0.90, 2.08, 4.42, 2.08}},
                                    "10"},
                    suggestion_case{
                        "upstream_already_above_the_limit", motor_stage(), 5.5, 22, 5, {}, ""}),
    [](const testing::TestParamInfo<suggestion_case>& case_info) { return case_info.param.name; });

// A suggestion is worth something only if taking it gives the figures that were promised, so the
// candidate's row is compared whole with the computed one.
TEST(suggest_size, the_row_of_its_own_size_is_the_table_row) {
  // The candidate at the stage's own size is exactly the row "ADD / Update" gives.
  const cable_table db;
  form_values v = motor_stage();
  v.size = QStringLiteral("95");
  v.mv_amp = QStringLiteral("0.347");
  const auto row = compute_stage(v);
  // The stage goes through its row and back, as it does when a row is picked from the list. No
  // fallbacks are needed, as the row holds core type and formation.
  const auto got = suggest_size(form_of_row(*row, {}, {}), db, upstream_drop{}, 5);
  ASSERT_TRUE(got.ok());
  const auto it =
      std::find_if(got->candidates.begin(), got->candidates.end(),
                   [](const size_candidate& c) { return c.size == QStringLiteral("95"); });
  // The search may come back empty-handed, so this has to stop the test before the iterator is
  // read.
  ASSERT_NE(it, got->candidates.end());
  EXPECT_EQ(it->row, *row);
  // 180.42 A x 50 m x 0.347 mV / 1000 = 3.13 V, which is 0.78 % of 400 V. With nothing upstream
  // the point has the stage's own drop.
  EXPECT_EQ(it->point_percent, 0.78);
}

// An unknown drop upstream is not a drop of zero. Taken as zero, it would suggest a size that may
// be too small for the point.
TEST(suggest_size, without_the_drop_upstream_no_size_is_suggested) {
  const auto got = suggest_size(motor_stage(), cable_table{}, std::nullopt, 5);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->smallest, -1);
  // The stage's own drop needs nothing from upstream, so the candidates are still worked out and
  // shown.
  EXPECT_EQ(got->candidates.front().stage_percent, 45.87);
  // The drop at the point stays without a value, which is why no candidate can be said to be
  // within the limit.
  EXPECT_FALSE(got->candidates.front().point_percent.has_value());
}

// Each stage has a single fault, so the error can come only from that one; a failure is a result
// with a title and text and not an exception.
TEST(suggest_size, failures) {
  const cable_table db;
  form_values no_power = motor_stage();
  // Missing input is told apart from wrong input by the title.
  no_power.power.clear();
  auto got = suggest_size(no_power, db, upstream_drop{}, 5);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().title, QStringLiteral("Missing Data"));

  form_values gold = motor_stage();
  gold.material = QStringLiteral("Gold");
  got = suggest_size(gold, db, upstream_drop{}, 5);
  ASSERT_FALSE(got.ok());
  // The text names core type and material together, since the table lists its sizes by that pair.
  EXPECT_EQ(got.error().text, QStringLiteral("The cable table holds no Multi-Core Gold cable."));

  // For single cores the mV figure depends on the formation, 7.77 for Trefoil and 7.83 for Flat at
  // size 4, so without one there is no figure to take.
  form_values no_formation = lighting_stage("");
  got = suggest_size(no_formation, db, upstream_drop{}, 5);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().title, QStringLiteral("Error"));

  form_values zero_volts = motor_stage();
  // The current is the power divided by the volts. Zero must end in an error and not in an
  // infinite current passed on to the drops.
  zero_volts.voltage = QStringLiteral("0");
  got = suggest_size(zero_volts, db, upstream_drop{}, 5);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().text, QStringLiteral("An unexpected error occurred: division by zero"));
}

}  // namespace
