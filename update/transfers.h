#pragma once
// The program's way to the updater's transfers (update/transfer_calls.h):
// where they are a module of their own, it is loaded on first use, on the
// worker's thread, so that the program starts without libcurl, libsodium
// and libzip; elsewhere they are linked in.

#include <QString>
#include <chrono>
#include <thread>

#include "common/result.h"
#include "update/transfer_calls.h"
#include "update/workers.h"

namespace update {

// The transfers' calls. `module_folder` holds the module (common/code_module.h;
// empty: "_internal" beside the running executable); ignored where the calls
// are linked in. Fails with the reason when the module cannot be loaded.
result<const transfer_calls*, QString> transfer_code(const QString& module_folder);

// As https_fetch; the first fetch loads the transfers. A module that cannot
// be loaded fails the fetch.
fetch_fn https_fetch_when_used(QString module_folder, QString ca_file,
                               std::chrono::milliseconds time_limit = manifest_time_limit);

// As start_download; the worker loads the transfers first. A module that
// cannot be loaded fails the download as any failure does: show_error with
// "Update failed: {reason}".
[[nodiscard]] std::jthread start_download_when_used(QString module_folder, download_request request,
                                                    post_fn post, download_events events);

}  // namespace update
