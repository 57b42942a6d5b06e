#pragma once
// The four worked stages that every layer must turn into the same row: the
// calculation, the command line, the project file and the window. Each has
// the inputs as a user gives them and the 15 cells expected.

#include <QString>
#include <QStringList>
#include <array>
#include <ostream>
#include <string>

namespace worked {

struct example {
  const char* name;  // a test name: letters, digits and underscores
  const char* from;
  const char* to;
  const char* phase;
  const char* voltage;
  const char* power;
  const char* unit;
  const char* power_factor;
  const char* core_type;
  const char* material;
  const char* size;
  const char* insulation;
  const char* formation;
  const char* table_figure;  // the cable table's mV/A/m for this cable
  const char* typed_figure;  // typed over the table's figure; nullptr keeps it
  const char* length;
  const char* runs;
  std::array<const char*, 15> cells;

  // The figure the stage is computed with.
  const char* figure() const { return typed_figure ? typed_figure : table_figure; }
  // The expected row.
  QStringList row() const {
    QStringList out;
    for (const char* c : cells) out << QString::fromUtf8(c);
    return out;
  }
};

inline constexpr std::array<example, 4> examples = {{
    {"three_phase_kw",
     "Source",
     "Load",
     "3-Phase",
     "400",
     "100",
     "kW",
     "0.8",
     "Multi-Core",
     "Copper",
     "95",
     "XLPE",
     "Flat",
     "0.347",
     nullptr,
     "50",
     "1",
     {"Source", "Load", "3-Phase", "400.0", "0.8", "100.0 kW", "180.42", "1", " 95 Copper/XLPE",
      "0.347", "50.0", "3.13", "0.78", "Multi-Core", "Flat"}},
    {"three_phase_kva",
     "Source",
     "Load",
     "3-Phase",
     "400",
     "100",
     "kVA",
     "0.8",
     "Multi-Core",
     "Copper",
     "95",
     "XLPE",
     "Flat",
     "0.347",
     nullptr,
     "50",
     "1",
     {"Source", "Load", "3-Phase", "400.0", "0.8", "100.0 kVA", "144.34", "1", " 95 Copper/XLPE",
      "0.347", "50.0", "2.50", "0.63", "Multi-Core", "Flat"}},
    {"single_phase_aluminium_trefoil",
     "Source",
     "Load",
     "1-Phase",
     "230",
     "5",
     "kVA",
     "0.9",
     "Single-Core",
     "Aluminium",
     "16",
     "PVC",
     "Trefoil",
     "3.283",
     nullptr,
     "30",
     "2.7",
     {"Source", "Load", "1-Phase", "230.0", "0.9", "5.0 kVA", "21.74", "2", " 16 Aluminium/PVC",
      "3.283", "30.0", "1.07", "0.47", "Single-Core", "Trefoil"}},
    {"typed_figure_two_runs",
     "Source",
     "Load",
     "3-Phase",
     "400",
     "100",
     "kW",
     "0.8",
     "Multi-Core",
     "Copper",
     "95",
     "XLPE",
     "Flat",
     "0.347",
     "0.9570",
     "120",
     "2",
     {"Source", "Load", "3-Phase", "400.0", "0.8", "100.0 kW", "180.42", "2", " 95 Copper/XLPE",
      "0.957", "120.0", "10.36", "2.59", "Multi-Core", "Flat"}},
}};

// The totals line of a project holding the four rows in this order.
inline constexpr const char* all_four_total = "Total VD: 17.06 V (4.47%)";

// Failure messages name the example instead of printing its bytes.
inline void PrintTo(const example& e, std::ostream* os) { *os << e.name; }

// A name generator for suites whose parameter is an example.
struct example_name {
  template <class param_info>
  std::string operator()(const param_info& info) const {
    return info.param.name;
  }
};

}  // namespace worked
