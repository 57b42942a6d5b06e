#pragma once
// Runs the window's file work (a load, a save) on a thread of its own, one
// job after another, so that the UI thread never waits for the disk or the
// reading of a large file. A job is given a stop token: a load ends early
// when it sees the stop, a save never looks at it, so that a save under
// way when the window closes is completed. The thread is started with the
// first job; the destructor asks the jobs to stop, lets the one running end
// and waits for the thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

class file_worker {
 public:
  using job = std::function<void(const std::stop_token& stop)>;

  file_worker() = default;
  file_worker(const file_worker&) = delete;
  file_worker& operator=(const file_worker&) = delete;
  ~file_worker();

  // Queues `work`; it runs on the worker's thread after the jobs before it.
  // After close, nothing more runs.
  void run(job work);
  // Asks the jobs to stop, lets those queued run and waits for the thread.
  void close();

 private:
  void serve(const std::stop_token& stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<job> pending_;
  bool closed_ = false;
  std::jthread thread_;
};
