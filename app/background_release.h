#pragma once
// Frees what it is handed on a thread of its own, so that the UI thread does
// not wait while many thousand rows give back their memory. The thread is
// started with the first hand-over; the destructor waits until everything
// handed over is freed and the thread has ended.
// A hand-over is freed a moment after it came (sooner when more wait): what
// handed it over goes on to show the change (a load's rows and their
// repaint), and so many frees at once would hold the memory allocator it
// needs for that.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

class background_release {
 public:
  background_release() = default;
  background_release(const background_release&) = delete;
  background_release& operator=(const background_release&) = delete;
  ~background_release();

  // Takes `value` over; it is destroyed on the release thread, a moment
  // later (at once when the owner goes).
  template <class T>
  void release(T&& value) {
    hand_over(std::make_shared<std::decay_t<T>>(std::forward<T>(value)));
  }

 private:
  void hand_over(std::shared_ptr<void> held);
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  struct held_value {
    std::chrono::steady_clock::time_point due;  // freed no sooner
    std::shared_ptr<void> value;
  };
  std::deque<held_value> pending_;
  bool closing_ = false;
  std::thread thread_;
};
