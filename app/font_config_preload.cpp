#include "app/font_config_preload.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#endif

font_config_preload::font_config_preload() {
#ifdef Q_OS_LINUX
  // Safe beside the toolkit: fontconfig makes its configuration once, and a
  // later FcInit finds it made.
  thread_ = std::thread([] { (void)FcInit(); });
#endif
}

font_config_preload::~font_config_preload() { wait(); }

void font_config_preload::wait() {
  if (thread_.joinable()) thread_.join();
}
