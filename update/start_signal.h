#pragma once
// A moment that one thread gives once and a worker waits for: the window
// gives it when its first frame is on the screen, and the update check loads
// the transfers' module only then, so that loading libcurl and what it needs
// does not share the start-up's processor and loader with the window.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace update {

class start_signal {
 public:
  // Safe from any thread; later calls do nothing.
  void give();
  // Returns once the signal is given (true), or a stop is requested or
  // `limit` has passed without it (false).
  bool wait(const std::stop_token& stop, std::chrono::milliseconds limit) const;
  bool given() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable_any given_changed_;
  bool given_ = false;
};

}  // namespace update
