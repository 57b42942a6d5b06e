#include "update/start_signal.h"

namespace update {

void start_signal::give() {
  {
    const std::lock_guard lock(mutex_);
    given_ = true;
  }
  given_changed_.notify_all();
}

bool start_signal::wait(const std::stop_token& stop, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return given_changed_.wait_for(lock, stop, limit, [this] { return given_; });
}

bool start_signal::given() const {
  const std::lock_guard lock(mutex_);
  return given_;
}

}  // namespace update
