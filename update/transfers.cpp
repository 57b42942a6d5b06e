#include "update/transfers.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <utility>

namespace update {

result<const transfer_calls*, QString> transfer_code(const QString& module_path) {
#ifdef TRIDANO_TRANSFER_MODULE
  const QString path = module_path.isEmpty()
                           ? QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("_internal/" TRIDANO_TRANSFER_MODULE))
                           : module_path;
  // Qt keeps a library loaded once it is: the next call finds it at once.
  QLibrary module(path);
  using entry_fn = const transfer_calls* (*)();
  const auto entry = reinterpret_cast<entry_fn>(module.resolve("tridano_transfer_calls"));
  if (!entry)
    return failed{
        QStringLiteral("the update's code cannot be loaded: %1").arg(module.errorString())};
  return entry();
#else
  (void)module_path;
  return tridano_transfer_calls();
#endif
}

fetch_fn https_fetch_when_used(QString module_path, QString ca_file,
                               std::chrono::milliseconds time_limit) {
  return [module_path = std::move(module_path), ca_file = std::move(ca_file), time_limit](
             const QString& url, const std::stop_token& stop) -> result<QByteArray, QString> {
    const auto calls = transfer_code(module_path);
    if (!calls) return failed{calls.error()};
    return (*calls)->https_fetch(ca_file, time_limit)(url, stop);
  };
}

std::jthread start_download_when_used(QString module_path, download_request request, post_fn post,
                                      download_events events) {
  return std::jthread([module_path = std::move(module_path), request = std::move(request),
                       post = std::move(post), events = std::move(events)](std::stop_token stop) {
    const auto calls = transfer_code(module_path);
    if (calls) {
      (*calls)->download_logic(request, post, events, stop);
      return;
    }
    if (stop.stop_requested()) return;
    post([show = events.show_error,
          message = QStringLiteral("Update failed: %1").arg(calls.error())] { show(message); });
  });
}

}  // namespace update
