#include <gtest/gtest.h>

#include "qt_print.h"
#include "test_names.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "calc/annex_g.h"
#include "calc/current_rating.h"
#include "calc/installation.h"
#include "calc/rating_tables.h"
#include "calc/rating_tracker.h"
#include "calc/stage_list.h"
#include "calc/stage_rating.h"

using namespace calc;

namespace {

// The built-in tables, read once for the whole program.
const rating_tables& tables() {
  static const rating_tables built_in;
  return built_in;
}

installation_conditions conditions_of(installation_method method) {
  installation_conditions c;
  c.method = method;
  return c;
}

// ------------------------------------------------------------- the data file

TEST(rating_data, the_built_in_tables_read) { EXPECT_EQ(tables().load_error(), QString()); }

// A table whose cable kinds disagree with the methods' is refused, not read.
TEST(rating_data, a_column_for_the_wrong_cable_kind_is_refused) {
  QFile file(QStringLiteral(":/calc/data/current_ratings.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  // Method A2 (multi-core in conduit) given to single-core cables.
  QJsonArray capacities = root.value(QStringLiteral("capacities")).toArray();
  QJsonObject table = capacities[0].toObject();
  QJsonArray columns = table.value(QStringLiteral("columns")).toArray();
  QJsonObject a2 = columns[1].toObject();
  ASSERT_EQ(a2.value(QStringLiteral("method")).toString(), QStringLiteral("A2"));
  a2.insert(QStringLiteral("core_types"), QJsonArray{QStringLiteral("Single-Core")});
  columns[1] = a2;
  table.insert(QStringLiteral("columns"), columns);
  capacities[0] = table;
  root.insert(QStringLiteral("capacities"), capacities);
  const auto read = rating_tables::from_json(QJsonDocument(root).toJson());
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(read.error().contains(QStringLiteral("not those of method A2")))
      << (read.error()).toStdString();
}

TEST(rating_data, text_that_is_not_the_layout_is_refused_with_its_reason) {
  EXPECT_FALSE(rating_tables::from_json("not json").ok());
  const auto empty = rating_tables::from_json("{}");
  ASSERT_FALSE(empty.ok());
  EXPECT_TRUE(empty.error().contains(QStringLiteral("do not read")))
      << (empty.error()).toStdString();
}

// A misread figure (102 for 192) shows as a capacity that does not rise with
// the size, or as XLPE below PVC or aluminium above copper for the same cell.
TEST(rating_data, capacities_rise_with_the_size_and_order_by_material_and_insulation) {
  const QStringList sizes{"1.5", "2.5", "4",   "6",   "10",  "16",  "25",  "35",  "50", "70",
                          "95",  "120", "150", "185", "240", "300", "400", "500", "630"};
  int figures = 0;
  for (installation_method method : all_methods()) {
    for (const char* core : {"Multi-Core", "Single-Core"}) {
      if (!method_applies_to(method, core)) continue;
      for (const char* formation : {"Trefoil", "Flat"}) {
        for (int loaded : {2, 3}) {
          auto amps = [&](const char* material, const char* insulation, const QString& size) {
            const auto got =
                tables().capacity(material, insulation, core, formation, loaded, method, size);
            return got.ok() ? std::optional<double>(got->value) : std::nullopt;
          };
          for (const char* material : {"Copper", "Aluminium"}) {
            for (const char* insulation : {"PVC", "XLPE"}) {
              std::optional<double> before;
              for (const QString& size : sizes) {
                const auto now = amps(material, insulation, size);
                if (!now) continue;
                ++figures;
                if (before) {
                  EXPECT_GT(*now, *before) << material << ' ' << insulation << ' ' << core << ' '
                                           << method_key(method).toStdString() << ' ' << loaded
                                           << ' ' << size.toStdString();
                }
                before = now;
              }
            }
          }
          for (const QString& size : sizes) {
            for (const char* material : {"Copper", "Aluminium"}) {
              const auto pvc = amps(material, "PVC", size), xlpe = amps(material, "XLPE", size);
              if (pvc && xlpe) {
                EXPECT_GT(*xlpe, *pvc) << material << ' ' << size.toStdString();
              }
            }
            for (const char* insulation : {"PVC", "XLPE"}) {
              const auto cu = amps("Copper", insulation, size),
                         al = amps("Aluminium", insulation, size);
              if (cu && al) {
                EXPECT_GT(*cu, *al) << insulation << ' ' << size.toStdString();
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(figures, 1000);  // the walk reached the tables
}

// Correction factors fall as the conditions worsen; the one figure that breaks
// its series is the one the standard prints so (B.52.18, 0.5 m, 16 circuits),
// which the counts that round up to it take too.
TEST(rating_data, factors_fall_as_conditions_worsen) {
  for (installation_method method : all_methods()) {
    for (const char* core : {"Multi-Core", "Single-Core"}) {
      if (!method_applies_to(method, core)) continue;
      for (const grouping_arrangement& a : tables().arrangements(method, core)) {
        double before = 1;
        for (int n = 1; n <= 20; ++n) {
          const auto f = tables().grouping_factor(method, core, a.key, n);
          ASSERT_TRUE(f.ok()) << f.error().toStdString();
          if (method == installation_method::D2 && a.key == QLatin1StringView("0.5m") && n > 12 &&
              n <= 16) {
            EXPECT_EQ(f->value, 0.38);  // 13 to 15 circuits take the 16-circuit row
            continue;
          }
          EXPECT_LE(f->value, before) << a.key.toStdString() << ' ' << n;
          before = f->value;
        }
      }
    }
    for (const char* insulation : {"PVC", "XLPE"}) {
      double before = 2;
      for (double t = -10; t <= 80; t += 2.5) {
        const auto f = tables().ambient_factor(insulation, method, t);
        if (!f) break;
        EXPECT_LE(f->value, before) << insulation << ' ' << t;
        before = f->value;
      }
    }
  }
}

// ------------------------------------------------- figures against their sources

struct figure_case {
  const char* name;
  const char* material;
  const char* insulation;
  const char* core_type;
  const char* formation;
  int loaded;
  installation_method method;
  const char* size;
  double amps;
  const char* table;  // the column the figure is cited from
};

class published_figure_test : public testing::TestWithParam<figure_case> {};

TEST_P(published_figure_test, is_the_tabulated_current) {
  const figure_case& c = GetParam();
  const auto got = tables().capacity(c.material, c.insulation, c.core_type, c.formation, c.loaded,
                                     c.method, c.size);
  ASSERT_TRUE(got.ok()) << (got.error()).toStdString();
  EXPECT_EQ(got->value, c.amps);
  EXPECT_TRUE(got->source.startsWith(QLatin1StringView(c.table))) << (got->source).toStdString();
}

using M = installation_method;
INSTANTIATE_TEST_SUITE_P(
    sources, published_figure_test,
    testing::Values(
        // https://www.easymanua.ls/atlas-copco/ga-75plus/manual?p=192 : method B2, PVC, three
        // loaded copper conductors, 30 °C: 4 mm² < 27 A, 16 mm² < 62 A, 120 mm² < 206 A.
        figure_case{"b2_pvc_copper_4", "Copper", "PVC", "Multi-Core", "", 3, M::B2, "4", 27,
                    "IEC 60364-5-52:2009, Table B.52.4, column 5 (method B2)"},
        figure_case{"b2_pvc_copper_16", "Copper", "PVC", "Multi-Core", "", 3, M::B2, "16", 62,
                    "IEC 60364-5-52:2009, Table B.52.4, column 5"},
        figure_case{"b2_pvc_copper_120", "Copper", "PVC", "Multi-Core", "", 3, M::B2, "120", 206,
                    "IEC 60364-5-52:2009, Table B.52.4, column 5"},
        // https://github.com/manas-mohanty-bbsr/lv-cable-sizing-calc/blob/d2c6afab763240d7eb6976a164450b18a6173aec/src/cablecalc/data/iec/ampacity.csv
        // "Cu,PVC,C,2,2.5,27" and "Cu,PVC,D2,2,300,427" (Table B.52.2 as in IS 732:2019 Table 21)
        figure_case{"c_pvc_copper_two_loaded_2_5", "Copper", "PVC", "Multi-Core", "", 2, M::C,
                    "2.5", 27, "IEC 60364-5-52:2009, Table B.52.2, column 6 (method C)"},
        figure_case{"d2_pvc_copper_two_loaded_300", "Copper", "PVC", "Single-Core", "Flat", 2,
                    M::D2, "300", 427, "IEC 60364-5-52:2009, Table B.52.2, column 8 (method D2)"},
        // https://github.com/runej42-stack/elverktoy/blob/be316c5f85934128c0672211c0c4927750e092a8/src/data/iz.js
        // B.52.3 Cu A1 50 mm² 158 (its note: GOST prints 156, the IEC facsimile 158), B.52.5
        // Cu B2 35 mm² 128 (GOST prints 126), B.52.4 Cu D1 120 mm² 192.
        figure_case{"a1_xlpe_copper_two_loaded_50", "Copper", "XLPE", "Single-Core", "Trefoil", 2,
                    M::A1, "50", 158, "IEC 60364-5-52:2009, Table B.52.3, column 2 (method A1)"},
        figure_case{"b2_xlpe_copper_35", "Copper", "XLPE", "Multi-Core", "", 3, M::B2, "35", 128,
                    "IEC 60364-5-52:2009, Table B.52.5, column 5"},
        figure_case{"d1_pvc_copper_120", "Copper", "PVC", "Multi-Core", "", 3, M::D1, "120", 192,
                    "IEC 60364-5-52:2009, Table B.52.4, column 7 (method D1)"},
        figure_case{"d1_xlpe_aluminium_300", "Aluminium", "XLPE", "Multi-Core", "", 3, M::D1, "300",
                    286, "IEC 60364-5-52:2009, Table B.52.5, column 7"},
        figure_case{"a2_pvc_aluminium_16", "Aluminium", "PVC", "Multi-Core", "", 2, M::A2, "16", 44,
                    "IEC 60364-5-52:2009, Table B.52.2, column 3 (method A2)"},
        // https://github.com/Karma720809/cable-sizing/blob/cb67d889e1005e17bf13bc7d353ec8032707db05/packages/engine/src/data/datasets/iec60364_lv_v1/ampacity/amp_cu_pvc_2loaded_50.json
        // method E, Cu/PVC two loaded: 1.5 mm² 22 A, 300 mm² 593 A (Table B.52.10)
        figure_case{"e_pvc_copper_two_loaded_1_5", "Copper", "PVC", "Multi-Core", "", 2, M::E,
                    "1.5", 22, "IEC 60364-5-52:2009, Table B.52.10, column 2 (method E"},
        figure_case{"e_pvc_copper_two_loaded_300", "Copper", "PVC", "Multi-Core", "", 2, M::E,
                    "300", 593, "IEC 60364-5-52:2009, Table B.52.10, column 2"},
        // https://github.com/Karma720809/cable-sizing/blob/cb67d889e1005e17bf13bc7d353ec8032707db05/packages/engine/src/data/spot-checks/method-fg-singlecore.spot.test.ts
        // F trefoil (column 5) and G spaced horizontally (column 7), three loaded conductors
        figure_case{"f_trefoil_xlpe_copper_300", "Copper", "XLPE", "Single-Core", "Trefoil", 3,
                    M::F, "300", 703, "IEC 60364-5-52:2009, Table B.52.12, column 5 (method F"},
        figure_case{"f_trefoil_pvc_aluminium_25", "Aluminium", "PVC", "Single-Core", "Trefoil", 3,
                    M::F, "25", 84, "IEC 60364-5-52:2009, Table B.52.11, column 5"},
        figure_case{"g_xlpe_aluminium_50", "Aluminium", "XLPE", "Single-Core", "Flat", 3, M::G,
                    "50", 210, "IEC 60364-5-52:2009, Table B.52.13, column 7 (method G"},
        // https://www.scribd.com/document/696570623/Wiring-calculation-current-carrying-capacities-IEC60364-IEC61439-v1-5
        // "Method G hor." Table B.52.10: 630 mm² 1138 A
        figure_case{"g_pvc_copper_630", "Copper", "PVC", "Single-Core", "Flat", 3, M::G, "630",
                    1138, "IEC 60364-5-52:2009, Table B.52.10, column 7"},
        // iz.js above: B.52.10 F flat touching 630 mm² 905 A, F two loaded 400 mm² 754 A
        figure_case{"f_flat_pvc_copper_630", "Copper", "PVC", "Single-Core", "Flat", 3, M::F, "630",
                    905, "IEC 60364-5-52:2009, Table B.52.10, column 6"},
        figure_case{"f_two_loaded_pvc_copper_400", "Copper", "PVC", "Single-Core", "Trefoil", 2,
                    M::F, "400", 754, "IEC 60364-5-52:2009, Table B.52.10, column 4"},
        // Keys are normalised as the cable table normalises them.
        figure_case{"keys_in_any_case", "COPPER", "pvc", "multi-core", "", 3, M::B2, "120", 206,
                    "IEC 60364-5-52:2009, Table B.52.4, column 5"}),
    test_names::by_name{});

// -------------------------------------------------------------- no figure

struct no_figure_case {
  const char* name;
  const char* material;
  const char* core_type;
  const char* formation;
  const char* phase;
  const char* size;
  installation_conditions conditions;
  const char* reason_has;  // a part of the reason that names what has no figure
};

class no_rating_test : public testing::TestWithParam<no_figure_case> {};

TEST_P(no_rating_test, says_which_figure_is_missing) {
  const no_figure_case& c = GetParam();
  const auto got = rate_cable(tables(), c.material, "PVC", c.core_type, c.formation, c.phase,
                              c.size, 1, 10, c.conditions);
  ASSERT_FALSE(got.ok()) << (rating_text(got.value())).toStdString();
  EXPECT_TRUE(got.error().reason.contains(QString::fromUtf8(c.reason_has)))
      << (got.error().reason).toStdString();
  EXPECT_TRUE(no_rating_text(got.error()).startsWith(QStringLiteral("No rating in the table: ")));
}

installation_conditions with(installation_method method, double ambient = NAN, int circuits = 1,
                             const char* arrangement = "", double soil = 2.5) {
  installation_conditions c = conditions_of(method);
  if (!std::isnan(ambient)) c.ambient_c = ambient;
  c.circuits = circuits;
  c.arrangement = QString::fromLatin1(arrangement);
  c.soil_resistivity = soil;
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    cases, no_rating_test,
    testing::Values(
        // The tables of methods A1 to E end at 300 mm²; the cable table goes on to 400.
        no_figure_case{"multi_core_400_under_c", "Copper", "Multi-Core", "", "3-Phase", "400",
                       with(M::C),
                       "Table B.52.4, column 6 (method C) has no figure for Copper PVC 400 mm²"},
        no_figure_case{"multi_core_400_under_e", "Copper", "Multi-Core", "", "3-Phase", "400",
                       with(M::E), "Table B.52.10, column 3"},
        // F and G start at 25 mm².
        no_figure_case{"single_core_4_under_f", "Copper", "Single-Core", "Trefoil", "3-Phase", "4",
                       with(M::F), "Table B.52.10, column 5"},
        no_figure_case{"single_core_500_under_c", "Copper", "Single-Core", "Flat", "3-Phase", "500",
                       with(M::C), "has no figure for Copper PVC 500 mm²"},
        no_figure_case{"e_is_not_for_single_core", "Copper", "Single-Core", "Flat", "3-Phase", "95",
                       with(M::E), "method E is not for single-core cables"},
        no_figure_case{"f_is_not_for_multi_core", "Copper", "Multi-Core", "", "3-Phase", "95",
                       with(M::F), "method F is not for multi-core cables"},
        no_figure_case{"g_has_no_single_phase_column", "Copper", "Single-Core", "Flat", "1-Phase",
                       "95", with(M::G), "method G has no column for two loaded conductors"},
        no_figure_case{"g_has_no_trefoil_column", "Copper", "Single-Core", "Trefoil", "3-Phase",
                       "95", with(M::G), "\"Trefoil\" formation"},
        no_figure_case{"unknown_material", "Brass", "Multi-Core", "", "3-Phase", "95", with(M::C),
                       "no Brass/PVC cables"},
        no_figure_case{"unknown_core_type", "Copper", "Triple-Core", "", "3-Phase", "95",
                       with(M::C), "no \"Triple-Core\" cables"},
        no_figure_case{"unknown_phase", "Copper", "Multi-Core", "", "2-Phase", "95", with(M::C),
                       "\"2-Phase\" is not a phase"},
        // PVC's ambient factors end at 60 °C, the ground's too.
        no_figure_case{"pvc_above_60_in_air", "Copper", "Multi-Core", "", "3-Phase", "95",
                       with(M::C, 61), "Table B.52.14 has no PVC factor for 61 °C"},
        no_figure_case{"pvc_above_60_in_the_ground", "Copper", "Multi-Core", "", "3-Phase", "95",
                       with(M::D2, 65), "Table B.52.15 has no PVC factor for 65 °C"},
        no_figure_case{"soil_above_3", "Copper", "Multi-Core", "", "3-Phase", "95",
                       with(M::D1, NAN, 1, "", 3.5), "Table B.52.16 has no factor for 3.5 K·m/W"},
        no_figure_case{"bunched_above_20", "Copper", "Multi-Core", "", "3-Phase", "95",
                       with(M::C, NAN, 21, "bunched"),
                       "item 1 (bunched in air, on a surface, "
                       "embedded or enclosed) has no factor for 21 circuits"},
        no_figure_case{"buried_above_20", "Copper", "Multi-Core", "", "3-Phase", "95",
                       with(M::D2, NAN, 21), "Table B.52.18"},
        no_figure_case{"g_grouped", "Copper", "Single-Core", "Flat", "3-Phase", "95",
                       with(M::G, NAN, 2), "no grouping factor is published for method G"},
        no_figure_case{
            "arrangement_of_another_method", "Copper", "Multi-Core", "", "3-Phase", "95",
            with(M::C, NAN, 2, "ladder"),
            "\"ladder\" is not a grouping arrangement of method C (bunched, wall, ceiling)"}),
    test_names::by_name{});

TEST(rate_cable, refuses_inputs_that_cannot_be_rated) {
  const installation_conditions c = conditions_of(M::C);
  auto reason = [&](int runs, double current, installation_conditions k) {
    const auto got =
        rate_cable(tables(), "Copper", "PVC", "Multi-Core", "", "3-Phase", "95", runs, current, k);
    return got.ok() ? QString() : got.error().reason;
  };
  EXPECT_EQ(reason(0, 10, c), QStringLiteral("the number of runs must be at least 1"));
  EXPECT_EQ(reason(1, -1, c), QStringLiteral("the current must be a number of at least 0"));
  EXPECT_EQ(reason(1, NAN, c), QStringLiteral("the current must be a number of at least 0"));
  installation_conditions none = c;
  none.circuits = 0;
  EXPECT_EQ(reason(1, 10, none), QStringLiteral("the number of circuits must be at least 1"));
  installation_conditions device = c;
  device.device_a = 0;
  EXPECT_EQ(reason(1, 10, device),
            QStringLiteral("the protective device rating must be a number above 0"));
}

// ------------------------------------------------ correction factors multiplied

// https://www.easymanua.ls/atlas-copco/ga-75plus/manual?p=192 : method B2, PVC, three loaded
// copper conductors, at 40, 45, 50 and 55 °C: 120 mm² < 179, 163, 146, 126 A; 4 mm² < 23, 21,
// 19, 16 A (the tabulated current times the factor of Table B.52.14, to whole amperes).
TEST(correction_factors, ambient_air_as_a_published_table_applies_them) {
  struct row {
    double ambient;
    double at_120, at_4;
  };
  for (const row& r : {row{40, 179, 23}, row{45, 163, 21}, row{50, 146, 19}, row{55, 126, 16}}) {
    for (const auto& [size, expected] : {std::pair{"120", r.at_120}, std::pair{"4", r.at_4}}) {
      const auto got = rate_cable(tables(), "Copper", "PVC", "Multi-Core", "", "3-Phase", size, 1,
                                  1, with(M::B2, r.ambient));
      ASSERT_TRUE(got.ok()) << (got.error().reason).toStdString();
      EXPECT_EQ(std::round(got->rating_a), expected) << size << " mm² at " << r.ambient << " °C";
    }
  }
}

// https://github.com/manas-mohanty-bbsr/lv-cable-sizing-calc/blob/3a97b2b0ae47f2af0b8c079133a3e983dfaa0736/tests/worked_examples/WE-IEC-1.json
// "Motor feeder, 3-phase 415 V, 65 m, clipped to a wall with two other circuits": 42 A, Cu PVC,
// method C, 3 circuits, 40 °C, device 50 A: 25 mm², Iz 65.98 A.
TEST(correction_factors, worked_example_clipped_to_a_wall) {
  installation_conditions c = with(M::C, 40, 3, "wall");
  c.device_a = 50;
  const auto got =
      rate_cable(tables(), "Copper", "PVC", "Multi-Core", "", "3-Phase", "25", 1, 42, c);
  ASSERT_TRUE(got.ok()) << (got.error().reason).toStdString();
  EXPECT_NEAR(got->rating_a, 65.98, 0.005);
  EXPECT_EQ(got->table_a, 96);
  EXPECT_EQ(factor_value(*got, QStringLiteral("ambient")), 0.87);
  EXPECT_EQ(factor_value(*got, QStringLiteral("grouping")), 0.79);
  EXPECT_EQ(factor_value(*got, QStringLiteral("soil")), std::nullopt);
  EXPECT_TRUE(got->within);
  EXPECT_EQ(got->device_fits, true);
}

// Same repository, WE-IEC-2.json: "Distribution board feeder, 3-phase 400 V, 90 m, on perforated
// tray with four other circuits": 160 A, Al XLPE, method E, 45 °C, 5 circuits: 120 mm², Iz
// 171.61 A; the next smaller size does not carry the current.
TEST(correction_factors, worked_example_on_a_perforated_tray) {
  const installation_conditions c = with(M::E, 45, 5, "perforated_tray");
  const auto at_120 =
      rate_cable(tables(), "Aluminium", "XLPE", "Multi-Core", "", "3-Phase", "120", 1, 160, c);
  ASSERT_TRUE(at_120.ok()) << (at_120.error().reason).toStdString();
  EXPECT_NEAR(at_120->rating_a, 171.61, 0.005);
  EXPECT_TRUE(at_120->within);
  const auto at_95 =
      rate_cable(tables(), "Aluminium", "XLPE", "Multi-Core", "", "3-Phase", "95", 1, 160, c);
  ASSERT_TRUE(at_95.ok());
  EXPECT_FALSE(at_95->within);
  EXPECT_EQ(rating_failure_text(*at_95), QStringLiteral("over its rating: 160 A > 148.1 A"));
}

// In the ground the ambient is the ground's and the soil counts: each factor with its source.
TEST(correction_factors, buried_in_ducts_takes_ground_grouping_and_soil) {
  installation_conditions c = with(M::D1, 30, 2, "touching", 1.5);
  const auto got =
      rate_cable(tables(), "Copper", "XLPE", "Multi-Core", "", "3-Phase", "95", 1, 100, c);
  ASSERT_TRUE(got.ok()) << (got.error().reason).toStdString();
  ASSERT_EQ(got->factors.size(), 3u);
  EXPECT_EQ(got->factors[0].name, QStringLiteral("ambient"));
  EXPECT_EQ(got->factors[0].source,
            QStringLiteral("IEC 60364-5-52:2009, Table B.52.15, XLPE, 30 °C"));
  EXPECT_EQ(
      got->factors[1].source,
      QStringLiteral("IEC 60364-5-52:2009, Table B.52.19 (cables in ducts in the ground), part "
                     "A (multi-core cables in single-way ducts), duct to duct clearance nil "
                     "(ducts touching), 2 circuits"));
  EXPECT_EQ(
      got->factors[2].source,
      QStringLiteral("IEC 60364-5-52:2009, Table B.52.16, cables in buried ducts, 1.5 K·m/W"));
  EXPECT_EQ(got->rating_a, 197 * 0.93 * 0.85 * 1.1);
  EXPECT_EQ(got->table_source,
            QStringLiteral("IEC 60364-5-52:2009, Table B.52.5, column 7 (method D1)"));
}

struct step_case {
  const char* name;
  installation_conditions conditions;
  const char* insulation;
  const char* core_type;
  const char* factor;
  double value;
  const char* source_ends;
};

class next_higher_step_test : public testing::TestWithParam<step_case> {};

// Between two tabulated steps the next higher one counts, never a value in between.
TEST_P(next_higher_step_test, takes_the_next_higher_tabulated_step) {
  const step_case& c = GetParam();
  const auto got = rate_cable(tables(), "Copper", c.insulation, c.core_type, "Flat", "3-Phase",
                              "95", 1, 10, c.conditions);
  ASSERT_TRUE(got.ok()) << (got.error().reason).toStdString();
  const auto f = std::find_if(got->factors.begin(), got->factors.end(),
                              [&](const rating_factor& r) { return r.name == c.factor; });
  ASSERT_NE(f, got->factors.end());
  EXPECT_EQ(f->value, c.value);
  EXPECT_TRUE(f->source.endsWith(QString::fromUtf8(c.source_ends))) << (f->source).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    steps, next_higher_step_test,
    testing::Values(
        step_case{"air_between_steps", with(M::C, 32), "PVC", "Multi-Core", "ambient", 0.94,
                  "PVC, 35 °C (for 32 °C)"},
        step_case{"air_below_the_first_step", with(M::C, -5), "XLPE", "Multi-Core", "ambient", 1.15,
                  "XLPE, 10 °C (for -5 °C)"},
        step_case{"air_at_the_last_xlpe_step", with(M::E, 80), "XLPE", "Multi-Core", "ambient",
                  0.41, "XLPE, 80 °C"},
        step_case{"ground_reference", with(M::D2), "PVC", "Multi-Core", "ambient", 1,
                  "Table B.52.15, PVC, 20 °C"},
        step_case{"soil_between_steps", with(M::D2, NAN, 1, "", 0.6), "PVC", "Multi-Core", "soil",
                  1.62, "cables buried direct, 0.7 K·m/W (for 0.6 K·m/W)"},
        step_case{"bunched_between_rows", with(M::B2, NAN, 10), "PVC", "Multi-Core", "grouping",
                  0.45, "12 circuits (for 10)"},
        step_case{"wall_beyond_nine", with(M::C, NAN, 12, "wall"), "PVC", "Multi-Core", "grouping",
                  0.7, "no further reduction for more than 9 circuits"},
        step_case{"one_circuit_under_a_ceiling", with(M::C, NAN, 1, "ceiling"), "PVC", "Multi-Core",
                  "grouping", 0.95, "ceiling), 1 circuit"},
        step_case{"one_circuit_buried", with(M::D2), "PVC", "Multi-Core", "grouping", 1,
                  "one circuit, no reduction"},
        // The 16-circuit figure at 0.5 m breaks its row's series; it is kept as printed.
        step_case{"buried_misprint_kept", with(M::D2, NAN, 16, "0.5m"), "PVC", "Multi-Core",
                  "grouping", 0.38, "clearance 0.5 m, 16 circuits"},
        step_case{"single_core_ducts", with(M::D1, NAN, 3), "PVC", "Single-Core", "grouping", 0.7,
                  "part B (single-core cables in non-magnetic single-way ducts), duct to duct "
                  "clearance nil (ducts touching), 3 circuits"}),
    test_names::by_name{});

// ------------------------------------------------------------ parallel runs

// Each run carries its share and counts as a circuit; the circuits grouped
// are taken to run as many cables each.
TEST(parallel_runs, share_the_current_and_count_in_the_grouping) {
  const auto alone =
      rate_cable(tables(), "Copper", "XLPE", "Multi-Core", "", "3-Phase", "95", 2, 330, with(M::C));
  ASSERT_TRUE(alone.ok()) << (alone.error().reason).toStdString();
  EXPECT_EQ(alone->current_per_run_a, 165);
  EXPECT_EQ(alone->circuits, 2);
  EXPECT_EQ(alone->rating_a, 278 * 0.8);  // B.52.5 C 95 mm², B.52.17 item 1, 2 circuits
  EXPECT_EQ(alone->loading, 165 / (278 * 0.8));
  EXPECT_TRUE(alone->within);

  const auto grouped = rate_cable(tables(), "Copper", "XLPE", "Multi-Core", "", "3-Phase", "95", 2,
                                  330, with(M::C, NAN, 3));
  ASSERT_TRUE(grouped.ok());
  EXPECT_EQ(grouped->circuits, 6);
  EXPECT_EQ(grouped->rating_a, 278 * 0.57);
  EXPECT_FALSE(grouped->within);
  EXPECT_EQ(rating_failure_text(*grouped), QStringLiteral("over its rating: 165 A > 158.5 A"));
}

// --------------------------------------------------------- the device rule

struct device_case {
  const char* name;
  int runs;
  double current;
  double device;
  bool fits;
  const char* failure;
};

class device_rule_test : public testing::TestWithParam<device_case> {};

// Ib <= In <= Iz, with one device for all the runs: In <= runs × Iz.
TEST_P(device_rule_test, holds_between_the_current_and_the_rating) {
  const device_case& c = GetParam();
  installation_conditions k = with(M::C);
  k.device_a = c.device;
  // B.52.4, method C, copper 16 mm²: 76 A.
  const auto rated = rate_cable(tables(), "Copper", "PVC", "Multi-Core", "", "3-Phase", "16",
                                c.runs, c.current, k);
  ASSERT_TRUE(rated.ok()) << (rated.error().reason).toStdString();
  EXPECT_EQ(rated->device_fits, c.fits);
  EXPECT_EQ(rated->within, c.fits && rated->carries_current);
  EXPECT_EQ(rating_failure_text(*rated), QString::fromUtf8(c.failure));
}

INSTANTIATE_TEST_SUITE_P(
    cases, device_rule_test,
    testing::Values(
        device_case{"between", 1, 60, 63, true, ""},
        device_case{"device_above_the_rating", 1, 60, 80, false, "device 80 A > rating 76 A"},
        device_case{"current_above_the_device", 1, 60, 50, false, "current 60 A > device 50 A"},
        device_case{"equal_to_both", 1, 76, 76, true, ""},
        // Two runs grouped: Iz 76 × 0.8 = 60.8 A each, 121.6 A together.
        device_case{"two_runs_share_the_device", 2, 100, 120, true, ""},
        device_case{"two_runs_device_above_both", 2, 100, 125, false,
                    "device 125 A > rating 121.6 A"}),
    test_names::by_name{});

// ---------------------------------------------------------------- the texts

TEST(rating_texts, tooltip_of_a_row) {
  // The 180 A stage on 120 mm² multi-core PVC copper in conduit on a wall.
  const auto got = rate_cable(tables(), "Copper", "PVC", "Multi-Core", "", "3-Phase", "120", 1, 180,
                              with(M::B2));
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(rating_text(*got), QStringLiteral("Rating 206 A (B2, 30 °C, 1 circuit): loaded 87 %"));

  installation_conditions k = with(M::D1, 25, 2);
  k.device_a = 400;
  const auto buried =
      rate_cable(tables(), "Copper", "PVC", "Multi-Core", "", "3-Phase", "120", 2, 300, k);
  ASSERT_TRUE(buried.ok()) << (buried.error().reason).toStdString();
  // 192 × 0.95 × 0.7 (4 circuits touching) × 1 = 127.68 A per run.
  EXPECT_EQ(rating_text(*buried),
            QStringLiteral("Rating 127.7 A per run (D1, 25 °C, 4 circuits): loaded 117 %, device "
                           "400 A: device 400 A > rating 255.4 A"));
  EXPECT_EQ(rating_failure_text(*buried),
            QStringLiteral("over its rating: 150 A > 127.7 A; device 400 A > rating 255.4 A"));
}

TEST(rating_texts, the_issue_s_undersized_suggestion) {
  // 180.42 A on 2.5 mm², method C: 24 A.
  const auto got = rate_cable(tables(), "Copper", "PVC", "Multi-Core", "", "3-Phase", "2.5", 1,
                              180.42, with(M::C));
  ASSERT_TRUE(got.ok());
  EXPECT_FALSE(got->within);
  EXPECT_EQ(rating_failure_text(*got), QStringLiteral("over its rating: 180.4 A > 24 A"));
  EXPECT_EQ(rating_text(*got), QStringLiteral("Rating 24 A (C, 30 °C, 1 circuit): loaded 752 %"));
}

TEST(rating_texts, amps) {
  EXPECT_EQ(amps_text(206), QStringLiteral("206 A"));
  EXPECT_EQ(amps_text(13.5), QStringLiteral("13.5 A"));
  EXPECT_EQ(amps_text(179.22), QStringLiteral("179.2 A"));
  EXPECT_EQ(amps_text(0.04), QStringLiteral("0 A"));
}

// ---------------------------------------------------------------- the methods

TEST(methods, offered_for_each_core_type) {
  auto keys = [](const QString& core) {
    QStringList out;
    for (installation_method m : methods_for(core)) out << method_key(m);
    return out;
  };
  EXPECT_EQ(keys("Multi-Core"), QStringList({"A2", "B2", "C", "D1", "D2", "E"}));
  EXPECT_EQ(keys("Single-Core"), QStringList({"A1", "B1", "C", "D1", "D2", "F", "G"}));
  EXPECT_EQ(keys("single-core"), keys("Single-Core"));
  EXPECT_EQ(keys("Triple-Core"), QStringList());
}

TEST(methods, keys_and_descriptions) {
  QStringList keys;
  for (installation_method m : all_methods()) {
    keys << method_key(m);
    EXPECT_EQ(method_of_key(method_key(m)), m);
    EXPECT_TRUE(method_description(m).startsWith(method_key(m) + QStringLiteral(" - ")));
  }
  EXPECT_EQ(keys, QStringList({"A1", "A2", "B1", "B2", "C", "D1", "D2", "E", "F", "G"}));
  EXPECT_EQ(method_description(M::C), QStringLiteral("C - clipped direct to a wall"));
  EXPECT_EQ(method_description(M::D1), QStringLiteral("D1 - in a duct in the ground"));
  EXPECT_EQ(method_description(M::E), QStringLiteral("E - on a perforated tray, multi-core"));
  EXPECT_EQ(method_of_key(u"c"), std::nullopt);
  EXPECT_EQ(method_of_key(u" C"), std::nullopt);
  EXPECT_EQ(reference_ambient_c(M::D2), 20);
  EXPECT_EQ(reference_ambient_c(M::G), 30);
}

TEST(methods, grouping_arrangements_per_method) {
  auto keys = [](installation_method m, const char* core) {
    QStringList out;
    for (const grouping_arrangement& a : tables().arrangements(m, core)) out << a.key;
    return out;
  };
  EXPECT_EQ(keys(M::B1, "Single-Core"), QStringList({"bunched"}));
  EXPECT_EQ(keys(M::C, "Multi-Core"), QStringList({"bunched", "wall", "ceiling"}));
  EXPECT_EQ(keys(M::E, "Multi-Core"), QStringList({"bunched", "perforated_tray", "ladder"}));
  EXPECT_EQ(keys(M::D2, "Single-Core"),
            QStringList({"touching", "one_diameter", "0.125m", "0.25m", "0.5m"}));
  EXPECT_EQ(keys(M::D1, "Multi-Core"), QStringList({"touching", "0.25m", "0.5m", "1.0m"}));
  EXPECT_EQ(keys(M::G, "Single-Core"), QStringList());
}

// ----------------------------------------------------- conditions as texts

TEST(condition_texts, round_trip) {
  const installation_conditions defaults;
  EXPECT_EQ(condition_fields(defaults),
            (std::vector<condition_field>{
                {"method", "C"}, {"circuits", "1"}, {"soil_k_m_per_w", "2.5"}}));
  installation_conditions full;
  full.method = M::D2;
  full.ambient_c = 27.5;
  full.circuits = 4;
  full.arrangement = QStringLiteral("0.25m");
  full.soil_resistivity = 1;
  full.device_a = 125;
  const auto fields = condition_fields(full);
  EXPECT_EQ(fields, (std::vector<condition_field>{{"method", "D2"},
                                                  {"ambient_c", "27.5"},
                                                  {"circuits", "4"},
                                                  {"arrangement", "0.25m"},
                                                  {"soil_k_m_per_w", "1"},
                                                  {"device_a", "125"}}));
  for (const installation_conditions& c : {defaults, full}) {
    const auto back = conditions_from_fields(condition_fields(c));
    ASSERT_TRUE(back.ok()) << (back.error()).toStdString();
    EXPECT_EQ(*back, c);
  }
  installation_conditions odd;
  odd.ambient_c = 0.1 + 0.2;  // not a short decimal: read back exactly all the same
  EXPECT_EQ(*conditions_from_fields(condition_fields(odd)), odd);
  EXPECT_EQ(*conditions_from_fields({}), defaults);
}

struct bad_fields_case {
  const char* name;
  std::vector<condition_field> fields;
  const char* error;
};

class bad_condition_fields_test : public testing::TestWithParam<bad_fields_case> {};

TEST_P(bad_condition_fields_test, are_refused) {
  const auto got = conditions_from_fields(GetParam().fields);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), QString::fromUtf8(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    cases, bad_condition_fields_test,
    testing::Values(
        bad_fields_case{"unknown_key", {{"depth", "0.7"}}, "unknown installation condition: depth"},
        bad_fields_case{
            "repeated_key", {{"circuits", "2"}, {"circuits", "3"}}, "circuits is given twice"},
        bad_fields_case{"unknown_method", {{"method", "H"}}, "\"H\" is not an installation method"},
        bad_fields_case{"zero_circuits",
                        {{"circuits", "0"}},
                        "circuits must be a whole number of at least 1: \"0\""},
        bad_fields_case{"fractional_circuits",
                        {{"circuits", "1.5"}},
                        "circuits must be a whole number of at least 1: \"1.5\""},
        bad_fields_case{
            "ambient_not_a_number", {{"ambient_c", "warm"}}, "ambient_c is not a number: \"warm\""},
        bad_fields_case{
            "ambient_infinite", {{"ambient_c", "inf"}}, "ambient_c is not a number: \"inf\""},
        bad_fields_case{
            "soil_zero", {{"soil_k_m_per_w", "0"}}, "soil_k_m_per_w must be above 0: \"0\""},
        bad_fields_case{
            "device_negative", {{"device_a", "-16"}}, "device_a must be above 0: \"-16\""},
        bad_fields_case{"empty_arrangement", {{"arrangement", ""}}, "arrangement is empty"}),
    test_names::by_name{});

// ------------------------------------------------------------- Annex G figure

// The same worked examples' drops: WE-IEC-1 (25 mm² Cu, 42 A, pf 0.85, 65 m, 415 V) 0.92 %,
// WE-IEC-2 (120 mm² Al, 160 A, pf 0.9, 90 m, 400 V) 1.90 %, computed as the stage computes its
// drop from a mV/A/m figure.
TEST(annex_g, worked_examples_drops) {
  struct example {
    const char* material;
    const char* size;
    double pf, amps, metres, volts, percent;
  };
  for (const example& e : {example{"Copper", "25", 0.85, 42, 65, 415, 0.92},
                           example{"Aluminium", "120", 0.9, 160, 90, 400, 1.90}}) {
    const auto figure = annex_g_mv_amp(tables(), e.material, "3-Phase", e.size, e.pf);
    ASSERT_TRUE(figure.ok()) << (figure.error()).toStdString();
    const double drop_volts = e.amps * e.metres * figure->mv_amp / 1000;
    EXPECT_NEAR(100 * drop_volts / e.volts, e.percent, 0.005) << e.material;
  }
}

TEST(annex_g, figures_and_conventions) {
  // At unity power factor only the resistance counts: 1000 × 0.0225 / 16 = 1.40625 mV/A/m
  // per conductor, × √3 for the line-to-line drop over the route.
  const auto three = annex_g_mv_amp(tables(), "Copper", "3-Phase", "16", 1);
  ASSERT_TRUE(three.ok());
  EXPECT_DOUBLE_EQ(three->mv_amp, std::sqrt(3.0) * 1.40625);
  const auto one = annex_g_mv_amp(tables(), "copper", "1-Phase", "16", 1);
  ASSERT_TRUE(one.ok());
  EXPECT_DOUBLE_EQ(one->mv_amp, 1.40625);
  // pf 0.8: 1.40625 × 0.8 + 0.08 × 0.6.
  const auto lagging = annex_g_mv_amp(tables(), "Copper", "1-Phase", "16", 0.8);
  ASSERT_TRUE(lagging.ok());
  EXPECT_NEAR(lagging->mv_amp, 1.125 + 0.048, 1e-12);
  EXPECT_TRUE(lagging->source.contains(QStringLiteral("0.0225 Ω·mm²/m for copper")));
  EXPECT_TRUE(lagging->source.contains(QStringLiteral("0.08 mΩ/m")));

  EXPECT_FALSE(annex_g_mv_amp(tables(), "Brass", "3-Phase", "16", 1).ok());
  EXPECT_FALSE(annex_g_mv_amp(tables(), "Copper", "3-Phase", "big", 1).ok());
  EXPECT_FALSE(annex_g_mv_amp(tables(), "Copper", "3-Phase", "16", 0).ok());
  EXPECT_FALSE(annex_g_mv_amp(tables(), "Copper", "3-Phase", "16", 1.2).ok());
  EXPECT_FALSE(annex_g_mv_amp(tables(), "Copper", "DC", "16", 1).ok());
  EXPECT_TRUE(annex_g_assumptions(tables()).contains(QStringLiteral("0.0225")));
}

}  // namespace

// --- The ratings of a stage list, kept in step -------------------------------

namespace rated_list {

// 100 kW at 400 V, pf 0.8: 180.42 A. On 95 mm² copper XLPE under C the
// rating is 278 A (Table B.52.5, column 6): within; on 16 mm², 96 A: over;
// 400 mm² has no figure under C.
calc::stage_record stage_of(const char* size) {
  return calc::stage_record(QStringList{"Source", "Load", "3-Phase", "400.0", "0.8", "100.0 kW",
                                        "180.42", "1", QStringLiteral(" %1 Copper/XLPE").arg(size),
                                        "0.347", "50.0", "3.13", "0.78", "Multi-Core", "Flat"});
}

// The tracker's counts and verdicts against a tracker made afresh.
void expect_in_step(const calc::stage_list& list, const calc::rating_tracker& kept) {
  const calc::rating_tracker fresh(list, tables(), kept.defaults());
  EXPECT_EQ(kept.over_count(), fresh.over_count());
  EXPECT_EQ(kept.unrated_count(), fresh.unrated_count());
  for (int row = 0; row < list.size(); ++row)
    EXPECT_EQ(kept.verdict(row), fresh.verdict(row)) << row;
}

TEST(rating_tracker, keeps_every_verdict_and_the_counts_in_step) {
  calc::stage_list list;
  calc::rating_tracker tracker(list, tables());
  list.set_observer(&tracker);
  list.append(stage_of("95"));
  list.append(stage_of("16"));
  list.append(stage_of("400"));
  list.append(stage_of("16"));
  EXPECT_EQ(tracker.verdict(0), calc::rating_verdict::within);
  EXPECT_EQ(tracker.verdict(1), calc::rating_verdict::over);
  EXPECT_EQ(tracker.verdict(2), calc::rating_verdict::no_rating);
  EXPECT_EQ(tracker.over_count(), 2);
  EXPECT_EQ(tracker.unrated_count(), 1);
  expect_in_step(list, tracker);

  // A selected row takes new cells: only it is rated again.
  list.place(stage_of("95"), {list.at(1).id});
  EXPECT_EQ(tracker.over_count(), 1);
  expect_in_step(list, tracker);
  list.remove({list.at(2).id});
  EXPECT_EQ(tracker.unrated_count(), 0);
  expect_in_step(list, tracker);

  // A stage of its own conditions keeps them when the defaults change; the
  // others follow the defaults: six circuits bunched (0.57, Table B.52.17,
  // item 1) bring 278 A down to 158 A, below 180.42 A.
  calc::installation_conditions alone;
  calc::stage_extras own;
  own.conditions = alone;
  list.append(calc::stage_record(stage_of("95").cells(), own));
  calc::installation_conditions crowded;
  crowded.circuits = 6;
  tracker.set_defaults(crowded);
  EXPECT_EQ(tracker.verdict(0), calc::rating_verdict::over);
  EXPECT_EQ(tracker.verdict(3), calc::rating_verdict::within);
  expect_in_step(list, tracker);

  list.assign({stage_of("16"), stage_of("400")});
  EXPECT_EQ(tracker.over_count(), 1);
  EXPECT_EQ(tracker.unrated_count(), 1);
  expect_in_step(list, tracker);
  list.clear();
  EXPECT_EQ(tracker.over_count() + tracker.unrated_count(), 0);
}

// A whole table taken out (RESET, a load) and put back (their undo) comes
// back with its verdicts, rated again only where the defaults changed while
// it was out; one put back after two others went out is rated afresh.
TEST(rating_tracker, a_table_put_back_has_its_verdicts_as_before) {
  calc::stage_list list;
  calc::rating_tracker tracker(list, tables());
  list.set_observer(&tracker);
  calc::stage_extras own;
  own.conditions = calc::installation_conditions{};
  for (const char* size : {"95", "16", "400", "16"}) list.append(stage_of(size));
  list.append(calc::stage_record(stage_of("95").cells(), own));
  const int over = tracker.over_count(), unrated = tracker.unrated_count();

  std::vector<calc::stage_list_row> out = list.swap_all({});
  EXPECT_EQ(tracker.over_count() + tracker.unrated_count(), 0);
  out = list.swap_all(std::move(out));
  EXPECT_EQ(tracker.over_count(), over);
  EXPECT_EQ(tracker.unrated_count(), unrated);
  expect_in_step(list, tracker);

  // Out while the defaults crowd six circuits together: the first row goes
  // over, the row of its own conditions stays within.
  out = list.swap_all({});
  calc::installation_conditions crowded;
  crowded.circuits = 6;
  tracker.set_defaults(crowded);
  out = list.swap_all(std::move(out));
  EXPECT_EQ(tracker.verdict(0), calc::rating_verdict::over);
  EXPECT_EQ(tracker.verdict(4), calc::rating_verdict::within);
  expect_in_step(list, tracker);

  // Taken out by a delete of every row and put back by its undo.
  out = list.take_range(0, list.size() - 1);
  list.insert(0, std::move(out));
  expect_in_step(list, tracker);

  // Two other tables in between: the first is no longer kept.
  out = list.swap_all({});
  list.assign({stage_of("16")});
  list.assign({stage_of("400")});
  tracker.set_defaults({});
  list.swap_all(std::move(out));
  EXPECT_EQ(tracker.verdict(0), calc::rating_verdict::within);
  expect_in_step(list, tracker);
  list.set_observer(nullptr);
}

TEST(rating_tracker, the_counts_as_the_window_shows_them) {
  EXPECT_EQ(calc::rating_counts_text(0, 0), QString());
  EXPECT_EQ(calc::rating_counts_text(2, 0), QStringLiteral("2 stages over their rating"));
  EXPECT_EQ(calc::rating_counts_text(1, 1),
            QStringLiteral("1 stage over its rating, 1 stage without a rating"));
  EXPECT_EQ(calc::rating_counts_text(0, 3), QStringLiteral("3 stages without a rating"));
}

TEST(stage_rating, a_row_that_cannot_be_rated_says_why) {
  struct bad_row {
    const char* name;
    calc::cell cell;
    const char* text;
    const char* reason_start;
  };
  const bad_row cases[] = {
      {"cable_without_material", calc::cell::cable, " 95", "the cable \" 95\" names no size"},
      {"current_not_a_number", calc::cell::current, "abc", "the current is not a number"},
      {"no_runs", calc::cell::runs, "0", "the number of runs is not a whole number"},
      {"unknown_phase", calc::cell::phase, "2-Phase", "\"2-Phase\" is not a phase"},
  };
  for (const bad_row& c : cases) {
    QStringList cells = stage_of("95").cells();
    cells[calc::index_of(c.cell)] = QString::fromUtf8(c.text);
    const auto rating = calc::rate_stage(tables(), calc::stage_record(cells), {});
    ASSERT_FALSE(rating) << c.name;
    EXPECT_TRUE(rating.error().reason.startsWith(QString::fromUtf8(c.reason_start)))
        << c.name << ": " << rating.error().reason.toStdString();
  }
  // A row of 13 cells (an older file) names no core type.
  EXPECT_FALSE(
      calc::rate_stage(tables(), calc::stage_record(stage_of("95").cells().mid(0, 13)), {}));
}

}  // namespace rated_list
