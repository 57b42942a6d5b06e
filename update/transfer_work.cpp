// The updater's work that needs libcurl, libsodium and libzip: the manifest's
// HTTPS fetch and the download worker's body.
#include <QDir>
#include <QFile>
#include <exception>
#include <filesystem>

#include "update/signature.h"
#include "update/update_files.h"
#include "update/workers.h"

namespace update {
namespace {

constexpr std::uint64_t max_manifest = 1 << 20;

result<std::monostate, QString> download_and_unpack(const download_request& r, const post_fn& post,
                                                    const download_events& events,
                                                    const std::stop_token& stop) {
  const QDir dir(r.install_dir);
  const QString zip_path = dir.filePath(QLatin1String(archive_file));
  const QString unpack_path = dir.filePath(QLatin1String(unpack_folder));

  const piece_written progress = [&](std::uint64_t count, std::uint64_t total) {
    if (total == 0) return;
    const double fraction = double(count) / double(total);
    post([set = events.set_progress, fraction] { set(fraction); });
  };
  auto got =
      https_download(r.entry.url, https_options{r.ca_file}, zip_path, r.limits, progress, stop);
  if (!got) return failed{got.error()};

  auto verified = verify_archive(zip_path, r.entry.signature, r.public_key, r.entry.version, stop);
  if (!verified) return verified;

  // What an earlier attempt unpacked goes first: the unpack starts in a new folder.
  std::error_code ec;
#ifdef Q_OS_WIN
  const std::filesystem::path old_unpack(unpack_path.toStdWString());
#else
  const std::filesystem::path old_unpack(QFile::encodeName(unpack_path).toStdString());
#endif
  std::filesystem::remove_all(old_unpack, ec);
  if (ec) return failed{QStringLiteral("cannot remove the old \"temp_update\"")};
  return unpack_archive(zip_path, unpack_path, r.unpack, stop);
}

}  // namespace

fetch_fn https_fetch(QString ca_file, std::chrono::milliseconds time_limit) {
  return [options = https_options{std::move(ca_file)}, time_limit](const QString& url,
                                                                   const std::stop_token& stop) {
    return https_get(url, options, time_limit, max_manifest, stop);
  };
}

void download_logic(const download_request& request, const post_fn& post,
                    const download_events& events, const std::stop_token& stop) {
  result<std::monostate, QString> done = std::monostate{};
  try {
    done = download_and_unpack(request, post, events, stop);
  } catch (const std::exception& e) {  // out of memory, a file system error: still one error box
    done = failed{QString::fromLocal8Bit(e.what())};
  }
  if (done) {
    post([finalize = events.finalize_update] { finalize(); });
    return;
  }
  // A refused or stopped update leaves the installation folder as it found it.
  try {
    remove_update_files(request.install_dir, false);
  } catch (const std::exception&) {  // what cannot be removed stays for the next start
  }
  if (stop.stop_requested()) return;
  post([show = events.show_error, message = QStringLiteral("Update failed: %1").arg(done.error())] {
    show(message);
  });
}

std::jthread start_download(download_request request, post_fn post, download_events events) {
  return std::jthread([request = std::move(request), post = std::move(post),
                       events = std::move(events)](std::stop_token stop) {
    download_logic(request, post, events, stop);
  });
}

}  // namespace update
