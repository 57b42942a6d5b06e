#include "app/background_release.h"

namespace {

// How long a hand-over waits: a few frames, for the change to be shown.
constexpr std::chrono::milliseconds release_delay{250};
// How many hand-overs wait at most: changes in quick succession (an add
// after an add, each giving up a network) do not pile up what they give up.
constexpr std::size_t most_waiting = 4;

}  // namespace

background_release::~background_release() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void background_release::hand_over(std::shared_ptr<void> held) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back({std::chrono::steady_clock::now() + release_delay, std::move(held)});
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_all();
}

void background_release::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closing_ || !pending_.empty(); });
    if (pending_.empty()) return;  // closing, with everything freed
    // Closing frees the rest at once.
    wake_.wait_until(lock, pending_.front().due,
                     [this] { return closing_ || pending_.size() > most_waiting; });
    std::shared_ptr<void> next = std::move(pending_.front().value);
    pending_.pop_front();
    lock.unlock();
    next.reset();  // the freeing itself, outside the lock
    lock.lock();
  }
}
