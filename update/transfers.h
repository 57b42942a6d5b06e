#pragma once
// The program's way to the updater's transfers (update/transfer_calls.h):
// where they are a module of their own, it is loaded on first use, on the
// worker's thread, so that the program starts without libcurl, libsodium
// and libzip; elsewhere they are linked in.

#include <QString>
#include <chrono>
#include <memory>
#include <thread>

#include "common/result.h"
#include "update/start_signal.h"
#include "update/transfer_calls.h"
#include "update/workers.h"

namespace update {

// The transfers' calls. `module_folder` holds the module (common/code_module.h;
// empty: "_internal" beside the running executable); ignored where the calls
// are linked in. Fails with the reason when the module cannot be loaded.
result<const transfer_calls*, QString> transfer_code(const QString& module_folder);

// How long the first fetch waits for its start signal at most: a window that
// is never painted still checks.
inline constexpr std::chrono::milliseconds start_signal_limit = std::chrono::seconds(3);

// As https_fetch; the first fetch loads the transfers. Where they are a module
// and `start` is given, the fetch first waits for it (at most `start_limit`),
// so that the module loads after the window's first frame; a stop during the
// wait fails the fetch. A module that cannot be loaded fails the fetch.
fetch_fn https_fetch_when_used(QString module_folder, QString ca_file,
                               std::shared_ptr<const start_signal> start = {},
                               std::chrono::milliseconds start_limit = start_signal_limit,
                               std::chrono::milliseconds time_limit = manifest_time_limit);

// As start_download; the worker loads the transfers first. A module that
// cannot be loaded fails the download as any failure does: show_error with
// "Update failed: {reason}".
[[nodiscard]] std::jthread start_download_when_used(QString module_folder, download_request request,
                                                    post_fn post, download_events events);

}  // namespace update
