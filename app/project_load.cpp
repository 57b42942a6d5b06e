#include "app/project_load.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "project/project_file.h"

result<project::project_data, QString> load_watched(const QString& path,
                                                    const std::vector<QStringList>& shown,
                                                    const project::read_watch& watch) {
  return project::load_project_file(path, shown, watch);
}

namespace {

// The share of the progress bar that reading the file takes; the rest is
// the rows' readings, network and ratings.
constexpr int read_share = 90;

}  // namespace

result<prepared_load, QString> prepare_load(const load_request& request,
                                            const project_load_fn& load,
                                            const load_progress_fn& progress,
                                            const std::function<bool()>& stop) {
  prepared_load out;
  out.signature = project::stamp_of(request.path);
  const qint64 size = std::max<qint64>(out.signature.size, 1);
  project::content_hash hash;
  int shown = -1;
  const auto tell = [&](int percent) {
    if (percent == shown || !progress) return;
    shown = percent;
    progress(percent);
  };
  project::read_watch watch;
  watch.stop = stop;
  watch.piece = [&](QByteArrayView piece, qint64 so_far) {
    if (request.sign) hash.add(piece);
    tell(static_cast<int>(std::min<qint64>(so_far, size) * read_share / size));
  };
  tell(0);
  auto loaded = load(request.path, request.shown, watch);
  if (!loaded) return failed{loaded.error()};
  out.data = std::move(loaded).value();
  if (request.sign) out.signature.hash = hash.result();
  if (stop && stop()) return failed{QStringLiteral("the load was stopped")};

  out.limits =
      out.data.context ? out.data.context->extras.limits() : request.limits_without_context;
  out.defaults =
      out.data.context ? out.data.context->extras.conditions() : request.defaults_without_context;
  {
    // The ratings and the drops need neither the readings nor the network:
    // formed side by side with them, on a thread of the load's own that
    // ends with this block.
    std::jthread rater([&] {
      out.drops = calc::read_drops(out.data.rows);
      if (request.tables)
        out.verdicts = calc::rate_stages(*request.tables, out.data.rows, out.defaults);
    });
    out.readings.assign(out.data.rows);
    tell(read_share + (100 - read_share) / 2);
    out.network =
        std::make_shared<const calc::network>(calc::evaluate_network(out.readings, out.limits));
  }
  // Here rather than on the rater: the fonts a thread loads to measure are
  // its own, and the worker that runs every load keeps them from one to the
  // next.
  if (request.cell_widths) {
    out.cell_widths = *request.cell_widths;
    measure_sampled_cells(out.data.rows, out.cell_widths);
  }
  // The rows made here: the UI thread only numbers them.
  out.rows = calc::unnumbered_rows(std::exchange(out.data.rows, {}));
  tell(100);
  return out;
}
