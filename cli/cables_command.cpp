#include "calc/cable_table.h"
#include "calc/number.h"
#include "cli/commands.h"

namespace cli {
namespace {

using entry = calc::cable_table::entry;

// The figures grouped by core type, material and size, in table order.
struct size_group {
  QString size;
  std::vector<const entry*> figures;  // PVC before XLPE, Flat before Trefoil
};
struct cable_group {
  QString core_type, material;
  std::vector<size_group> sizes;
};

std::vector<cable_group> group(const calc::cable_table& db, const QString& core,
                               const QString& material) {
  std::vector<cable_group> groups;
  for (const entry& e : db.entries()) {
    if (!core.isEmpty() && e.core_type != core) continue;
    if (!material.isEmpty() && e.material != material) continue;
    if (groups.empty() || groups.back().core_type != e.core_type ||
        groups.back().material != e.material) {
      groups.push_back({e.core_type, e.material, {}});
    }
    auto& sizes = groups.back().sizes;
    if (sizes.empty() || sizes.back().size != e.size) sizes.push_back({e.size, {}});
    sizes.back().figures.push_back(&e);
  }
  return groups;
}

void print_text(const std::vector<cable_group>& groups, QTextStream& out) {
  bool first = true;
  for (const cable_group& g : groups) {
    if (!first) out << "\n";
    first = false;
    out << g.core_type << ", " << g.material << " (mV/A/m)\n";
    QStringList heads{QStringLiteral("Size (mm²)")};
    for (const entry* e : g.sizes.front().figures) {
      heads << (e->formation.isEmpty() ? e->insulation
                                       : e->insulation + QStringLiteral(", ") + e->formation);
    }
    auto line = [&out](const QStringList& cells) {
      QString l;
      for (int i = 0; i < cells.size(); ++i) l += cells[i].leftJustified(i == 0 ? 12 : 14);
      out << l.trimmed() << "\n";
    };
    line(heads);
    for (const size_group& s : g.sizes) {
      QStringList cells{s.size};
      for (const entry* e : s.figures) cells << calc::number_text(e->mv_amp);
      line(cells);
    }
  }
}

void print_json(const std::vector<cable_group>& groups, QTextStream& out) {
  // core type -> material -> size -> insulation (-> formation) -> figure
  QString j = QStringLiteral("{");
  QString core;
  bool first_core = true;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const cable_group& g = groups[gi];
    if (g.core_type != core) {
      if (!first_core) j += QStringLiteral("}, ");
      first_core = false;
      core = g.core_type;
      j += json_string(core) + QStringLiteral(": {");
    } else {
      j += QStringLiteral(", ");
    }
    j += json_string(g.material) + QStringLiteral(": {");
    for (std::size_t si = 0; si < g.sizes.size(); ++si) {
      const size_group& s = g.sizes[si];
      if (si) j += QStringLiteral(", ");
      j += json_string(s.size) + QStringLiteral(": {");
      QString insulation;
      for (std::size_t fi = 0; fi < s.figures.size(); ++fi) {
        const entry* e = s.figures[fi];
        const QString figure = calc::number_text(e->mv_amp);
        if (e->formation.isEmpty()) {
          if (fi) j += QStringLiteral(", ");
          j += json_string(e->insulation) + QStringLiteral(": ") + figure;
          continue;
        }
        if (e->insulation != insulation) {
          if (!insulation.isEmpty()) j += QStringLiteral("}, ");
          insulation = e->insulation;
          j += json_string(insulation) + QStringLiteral(": {");
        } else {
          j += QStringLiteral(", ");
        }
        j += json_string(e->formation) + QStringLiteral(": ") + figure;
      }
      if (!insulation.isEmpty()) j += u'}';
      j += u'}';
    }
    j += u'}';
  }
  if (!first_core) j += u'}';
  j += u'}';
  out << j << "\n";
}

}  // namespace

int run_cables(const QStringList& args, streams io) {
  QString core, material;
  bool json = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1StringView("--help") || a == QLatin1StringView("-h")) {
      io.out << "usage: tridano-cli cables [--core C] [--material M] [--json]\n\n"
                "Prints the built-in cable table (mV/A/m), sizes in table order.\n\n"
                "  --core C          only this core type (\"Multi-Core\" or \"Single-Core\")\n"
                "  --material M      only this material (\"Copper\" or \"Aluminium\")\n"
                "  --json            one JSON object: core type -> material -> size ->\n"
                "                    insulation (-> formation for single-core) -> figure\n";
      return 0;
    }
    if (a == QLatin1StringView("--json")) {
      json = true;
    } else if (a == QLatin1StringView("--core") || a == QLatin1StringView("--material")) {
      if (i + 1 >= args.size()) {
        io.err << "tridano-cli cables: option " << a << " needs a value\n";
        return 2;
      }
      (a == QLatin1StringView("--core") ? core : material) = calc::title_case(args[++i]);
    } else {
      io.err << "tridano-cli cables: unknown option " << a << " (see tridano-cli cables --help)\n";
      return 2;
    }
  }
  const calc::cable_table db;
  auto groups = group(db, core, material);
  if (groups.empty()) {
    io.err << "tridano-cli cables: the cable table has no "
           << (core.isEmpty() ? QString() : core + u' ')
           << (material.isEmpty() ? QString() : material + u' ') << "cables\n";
    return 1;
  }
  if (json) {
    print_json(groups, io.out);
  } else {
    print_text(groups, io.out);
  }
  return 0;
}

}  // namespace cli
