// A point's path from its source, as the schedule and the design report
// print it; apart from the workbook's writer, which the program may load
// only when it is first needed.
#include <QStringList>

#include "calc/network.h"
#include "report/schedule.h"

namespace report {

// A cell shows at most path_text_limit characters of a path, so that the
// sheet grows with the network, not its square.

QString path_text(const calc::network& net, int point, qsizetype limit) {
  const QString separator = QStringLiteral(" > ");
  const calc::network_point* at = &net.points[static_cast<std::size_t>(point)];
  QStringList tail{net.name_of(*at)};
  qsizetype length = tail.front().size();
  bool cut = false;
  while (at->feeder_row >= 0) {
    const int feeder = net.point_of_row[static_cast<std::size_t>(at->feeder_row)];
    if (feeder < 0) break;
    at = &net.points[static_cast<std::size_t>(feeder)];
    length += separator.size() + net.name_of(*at).size();
    if (length > limit) {
      cut = true;
      break;
    }
    tail.prepend(net.name_of(*at));
  }
  if (cut) tail.prepend(QStringLiteral("\u2026"));
  tail.prepend(net.source_of(net.points[static_cast<std::size_t>(point)]));
  return tail.join(separator);
}

}  // namespace report
