#include "app/font_config_preload.h"

#include <QFontMetrics>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#endif

font_config_preload::font_config_preload() {
#ifdef Q_OS_LINUX
  std::promise<void> read;
  configuration_read_ = read.get_future();
  thread_ = std::thread([read = std::move(read), fonts = fonts_to_look_up_.get_future()]() mutable {
    // Safe beside the toolkit: fontconfig makes its configuration once,
    // and a later FcInit finds it made.
    (void)FcInit();
    read.set_value();
    // A font's first measure finds its faces; the database is shared and
    // guarded, the faces' engines stay with this thread.
    for (const QFont& font : fonts.get()) (void)QFontMetrics(font).height();
  });
#endif
}

font_config_preload::~font_config_preload() { join(); }

void font_config_preload::join() {
  wait();
  if (thread_.joinable()) thread_.join();
}

void font_config_preload::wait(const QList<QFont>& fonts) {
  if (!thread_.joinable() || waited_) return;
  waited_ = true;
  fonts_to_look_up_.set_value(fonts);
  configuration_read_.wait();
}
