#pragma once
// Where the toolkit takes its fonts from fontconfig (Linux), fontconfig reads
// its configuration and its font caches the first time a text is measured:
// about 7 ms of the window's start-up. A preload reads them on a thread of
// its own while the application connects to its display; elsewhere it does
// nothing.

#include <thread>

class font_config_preload {
 public:
  // Starts reading, before the application is made.
  font_config_preload();
  font_config_preload(const font_config_preload&) = delete;
  font_config_preload& operator=(const font_config_preload&) = delete;
  ~font_config_preload();

  // Waits until the configuration is read: before the first window is
  // built, so that the toolkit finds it read and does not read it a second
  // time beside the preload.
  void wait();

 private:
  std::thread thread_;
};
