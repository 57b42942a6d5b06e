#pragma once
// The updater's work that needs libcurl, libsodium and libzip, as one table
// of calls: the manifest's HTTPS fetch and the download worker's body. Where
// the build makes that work a module of its own (Linux), the program reaches
// the table through update/transfers.h, which loads the module when it is
// first needed; elsewhere the table is linked into the program.

#include <QString>
#include <chrono>
#include <stop_token>

#include "update/workers.h"

namespace update {

struct transfer_calls {
  fetch_fn (*https_fetch)(QString ca_file, std::chrono::milliseconds time_limit);
  void (*download_logic)(const download_request& request, const post_fn& post,
                         const download_events& events, const std::stop_token& stop);
};

}  // namespace update

// The table; the module's one entry, found by this name.
extern "C"
#ifndef _WIN32
    __attribute__((visibility("default")))
#endif
    const update::transfer_calls*
    tridano_transfer_calls();
