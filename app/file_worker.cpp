#include "app/file_worker.h"

#include <utility>

file_worker::~file_worker() { close(); }

void file_worker::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

void file_worker::run(job work) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    pending_.push_back(std::move(work));
    if (!thread_.joinable())
      thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
  }
  wake_.notify_all();
}

void file_worker::serve(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Jobs queued before the stop still run: each decides what a stop means
    // to it (a save completes, a load gives up).
    wake_.wait(lock, stop, [this] { return !pending_.empty(); });
    if (pending_.empty()) return;
    job next = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    next(stop);
    next = {};
    lock.lock();
  }
}
