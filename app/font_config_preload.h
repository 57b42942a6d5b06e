#pragma once
// Where the toolkit takes its fonts from fontconfig (Linux), fontconfig reads
// its configuration and its font caches the first time a text is measured:
// about 7 ms of the window's start-up. A preload reads them on a thread of
// its own while the application connects to its display. Then, while the
// window is built, the same thread looks the window's fonts up in the
// toolkit's font database, which keeps what it finds for every thread: its
// list of the installed fonts, and which faces stand in for a family that
// is not installed. Elsewhere it does nothing.

#include <QFont>
#include <QList>
#include <future>
#include <thread>

class font_config_preload {
 public:
  // Starts reading, before the application is made.
  font_config_preload();
  font_config_preload(const font_config_preload&) = delete;
  font_config_preload& operator=(const font_config_preload&) = delete;
  ~font_config_preload();

  // Called once the application is made and before the first window is
  // built: waits until the configuration is read, so that the toolkit finds
  // it read and does not read it a second time beside the preload. The
  // thread then looks `fonts` up while the window is built.
  void wait(const QList<QFont>& fonts = {});
  // Waits until the look-up is done too: before the application goes.
  void join();

 private:
  std::promise<QList<QFont>> fonts_to_look_up_;
  std::future<void> configuration_read_;
  bool waited_ = false;
  std::thread thread_;
};
