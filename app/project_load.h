#pragma once
// A project load's work that needs no widget, done off the UI thread: the
// file read and checked, and its rows read for the network, the network
// evaluated and every row rated, so that the window only puts them in place.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/cell_widths.h"
#include "calc/network.h"
#include "calc/rating_tables.h"
#include "calc/rating_tracker.h"
#include "calc/stage_list.h"
#include "calc/totals_tracker.h"
#include "common/result.h"
#include "project/file_signature.h"
#include "project/project_reader.h"
#include "project/watched_device.h"

// Reads and checks a project file, as project::load_project_file does,
// telling `watch` what it reads.
using project_load_fn = std::function<result<project::project_data, QString>(
    const QString& path, const std::vector<QStringList>& shown, const project::read_watch& watch)>;

// project::load_project_file through a watched device.
result<project::project_data, QString> load_watched(const QString& path,
                                                    const std::vector<QStringList>& shown,
                                                    const project::read_watch& watch);

// What the load is given: everything it needs, copied, so that it can run
// while the window goes on.
struct load_request {
  QString path;
  // The cells of the rows the window shows, which the file's equal rows
  // share (see read_project), so that loading the file shown again holds
  // them once. A copy that shares them with the table.
  std::vector<QStringList> shown;
  const calc::rating_tables* tables = nullptr;  // outlive the load
  // What the rows are rated and their network evaluated under after the
  // load: the default conditions and the limits of the project's extra data,
  // the window's when the file has none.
  calc::installation_conditions defaults_without_context;
  calc::limit_settings limits_without_context;
  // True: the file's signature is formed as it is read (its hash included).
  bool sign = false;
  // The font, and the width, the table measures its cells in: the cells it
  // will measure of the loaded rows are measured here, so that the table
  // only looks their widths up.
  std::optional<text_widths> cell_widths;
};

struct prepared_load {
  // The project read; its rows are in `rows`, not in data.rows.
  project::project_data data;
  std::vector<calc::stage_list_row> rows;  // unnumbered (calc::unnumbered_rows)
  project::file_signature signature;       // the hash empty unless asked for
  calc::network_rows readings;
  std::shared_ptr<const calc::network> network;
  calc::limit_settings limits;
  std::vector<calc::rating_verdict> verdicts;
  calc::installation_conditions defaults;
  std::vector<calc::stage_drops> drops;  // what the totals add up
  text_widths cell_widths;               // of the rows the table measures; none unless asked for
};

// Steps of the load, for a progress bar: 0 to 100.
using load_progress_fn = std::function<void(int percent)>;

// Reads, checks and prepares the project at request.path with `load`;
// `progress` hears each new percentage; `stop` ends it early with a failure.
// The failure's reason is what the load's error box shows.
result<prepared_load, QString> prepare_load(const load_request& request,
                                            const project_load_fn& load,
                                            const load_progress_fn& progress,
                                            const std::function<bool()>& stop);
