#include "update/transfers.h"

#include <utility>

#include "common/code_module.h"

namespace update {

result<const transfer_calls*, QString> transfer_code(const QString& module_folder) {
#ifdef TRIDANO_TRANSFER_MODULE
  const auto entry = module_entry(module_folder, QStringLiteral(TRIDANO_TRANSFER_MODULE),
                                  "tridano_transfer_calls");
  if (!entry)
    return failed{QStringLiteral("the update's code cannot be loaded: %1").arg(entry.error())};
  return reinterpret_cast<const transfer_calls* (*)()>(entry->address)();
#else
  (void)module_folder;
  return tridano_transfer_calls();
#endif
}

fetch_fn https_fetch_when_used(QString module_folder, QString ca_file,
                               std::shared_ptr<const start_signal> start,
                               std::chrono::milliseconds start_limit,
                               std::chrono::milliseconds time_limit) {
  return [module_folder = std::move(module_folder), ca_file = std::move(ca_file),
          start = std::move(start), start_limit, time_limit](
             const QString& url, const std::stop_token& stop) -> result<QByteArray, QString> {
#ifdef TRIDANO_TRANSFER_MODULE
    if (start) {
      (void)start->wait(stop, start_limit);
      if (stop.stop_requested()) return failed{QStringLiteral("stopped")};
    }
#else
    (void)start;
    (void)start_limit;
#endif
    const auto calls = transfer_code(module_folder);
    if (!calls) return failed{calls.error()};
    return (*calls)->https_fetch(ca_file, time_limit)(url, stop);
  };
}

std::jthread start_download_when_used(QString module_folder, download_request request, post_fn post,
                                      download_events events) {
  return std::jthread([module_folder = std::move(module_folder), request = std::move(request),
                       post = std::move(post), events = std::move(events)](std::stop_token stop) {
    const auto calls = transfer_code(module_folder);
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
