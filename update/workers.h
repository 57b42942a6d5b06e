#pragma once
// The update check and the download worker. Each runs on a thread that its
// owner holds: the handle asks the work to stop and waits for it when it
// goes, and the work sees the stop within a second. They receive everything
// as arguments and reach the UI thread only through `post`, which queues a
// call there; they never touch a widget.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>
#include <variant>

#include "common/result.h"
#include "update/archive.h"
#include "update/http.h"
#include "update/manifest.h"

namespace update {

using post_fn = std::function<void(std::function<void()>)>;

// Fetches the bytes at an address, or gives the failure's description; ends
// soon once a stop is requested through `stop`. Called on the worker's thread.
using fetch_fn =
    std::function<result<QByteArray, QString>(const QString& url, const std::stop_token& stop)>;

// How long the manifest's fetch may take.
inline constexpr std::chrono::milliseconds manifest_time_limit = std::chrono::seconds(10);

// The manifest's fetch: HTTPS GET with the certificate verified against the
// system's authorities and `ca_file` (when not empty), ending past
// `time_limit` or within a second of a stop, refusing a body over 1 MiB.
// Defined with the transfers (update/transfer_calls.h).
fetch_fn https_fetch(QString ca_file, std::chrono::milliseconds time_limit = manifest_time_limit);

struct check_request {
  QString url;              // the manifest's address
  QString current_version;  // the program's own
  fetch_fn fetch;           // how the manifest is fetched, usually https_fetch
};

struct check_events {
  // Posted once the manifest's entry is complete, before the versions are
  // compared: the UI thread keeps it as the download's address and signature.
  std::function<void(manifest_entry)> store_entry;
  // Posted after store_entry when the announced version is strictly newer.
  std::function<void(QString new_version)> show_update_ui;
};

// The body of the check worker. Every failure is silent: it then posts nothing
// (or only store_entry, when the version text is not a version); so is a stop.
void check_for_updates(const check_request& request, const post_fn& post,
                       const check_events& events, const std::stop_token& stop = {});
// Runs check_for_updates on a thread of its own, which the handle stops and
// joins when it goes.
[[nodiscard]] std::jthread start_check(check_request request, post_fn post, check_events events);

struct download_request {
  manifest_entry entry;   // from the check: address, announced version, signature
  QString install_dir;    // holds "tridano.exe"; "update.zip" and "temp_update" go here
  QByteArray public_key;  // minisign public key the archive must be signed with
  QString ca_file;
  download_limits limits;
  unpack_limits unpack;
};

struct download_events {
  std::function<void(double fraction)>
      set_progress;                       // posted per written piece when the size is known
  std::function<void()> finalize_update;  // posted when "temp_update" is ready
  std::function<void(QString message)> show_error;  // posted once: "Update failed: {reason}"
};

// The body of the download worker: download into "update.zip", verify the
// signature, replace "temp_update" with the unpacked and listed archive
// (update/unpacked_listing.h), then post finalize_update. On any failure it
// removes "update.zip" and "temp_update" and posts show_error and nothing
// else; after a stop it removes them and posts nothing.
void download_logic(const download_request& request, const post_fn& post,
                    const download_events& events, const std::stop_token& stop = {});
// Runs download_logic on a thread of its own, which the handle stops and
// joins when it goes. Both are defined with the transfers.
[[nodiscard]] std::jthread start_download(download_request request, post_fn post,
                                          download_events events);

}  // namespace update
