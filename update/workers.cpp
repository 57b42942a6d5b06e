#include "update/workers.h"

#include <exception>

#include "update/version.h"

namespace update {
namespace {

void check_once(const check_request& request, const post_fn& post, const check_events& events,
                const std::stop_token& stop) {
  if (!request.fetch) return;
  auto body = request.fetch(request.url, stop);
  if (!body || stop.stop_requested()) return;
  auto entry = parse_manifest(*body);
  if (!entry) return;
  post([store = events.store_entry, e = *entry] { store(e); });
  auto order = compare_versions(entry->version, request.current_version);
  if (!order || *order <= 0) return;
  post([show = events.show_update_ui, v = entry->version] { show(v); });
}

}  // namespace

void check_for_updates(const check_request& request, const post_fn& post,
                       const check_events& events, const std::stop_token& stop) {
  try {
    check_once(request, post, events, stop);
  } catch (const std::exception&) {  // silent, as every failure of the check
  }
}

std::jthread start_check(check_request request, post_fn post, check_events events) {
  return std::jthread([request = std::move(request), post = std::move(post),
                       events = std::move(events)](std::stop_token stop) {
    check_for_updates(request, post, events, stop);
  });
}

}  // namespace update
