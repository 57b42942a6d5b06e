#pragma once
// The end of a start-up probe: the process tells when the first frame of its
// window is painted and flushed, and leaves at once.

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

// The widgets of the kinds the anchor mirrors that `window` shows, as one
// line: "QLabel 27 QLineEdit 9 ...".
inline QByteArray shown_kinds(const QWidget& window) {
  QByteArray line;
  const auto count = [&](const char* kind, auto* none) {
    int shown = 0;
    for (const QWidget* w : window.findChildren<std::remove_pointer_t<decltype(none)>*>())
      if (w->isVisible()) ++shown;
    line += QByteArray(kind) + ' ' + QByteArray::number(shown) + ' ';
  };
  count("QLabel", static_cast<QLabel*>(nullptr));
  count("QLineEdit", static_cast<QLineEdit*>(nullptr));
  count("QComboBox", static_cast<QComboBox*>(nullptr));
  count("QPushButton", static_cast<QPushButton*>(nullptr));
  count("QTableView", static_cast<QTableView*>(nullptr));
  count("QScrollArea", static_cast<QScrollArea*>(nullptr));
  count("QProgressBar", static_cast<QProgressBar*>(nullptr));
  return line.trimmed();
}

// Installed on the top-level window before it is shown. The window's paint
// event comes first in a frame; the queued exit runs once the whole frame,
// children and the flush to the screen included, is done.
class exit_after_first_frame : public QObject {
 public:
  explicit exit_after_first_frame(QWidget& window) : QObject(&window) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // TRIDANO_PROBE_KINDS set: the shown widgets' kinds go to standard
      // output, counted once the window is complete (what it shows only after
      // its first frame included), so that the anchor is held to all of the
      // window's widgets. Else the moment the frame was done, on the
      // monotonic clock, so that the process's ending is not counted.
      if (qEnvironmentVariableIsSet("TRIDANO_PROBE_KINDS"))
        QTimer::singleShot(complete_after_ms, this, [this] {
          std::printf("%s\n", shown_kinds(*static_cast<QWidget*>(parent())).constData());
          std::fflush(nullptr);
          std::_Exit(0);
        });
      else
        QMetaObject::invokeMethod(
            this,
            [] {
              std::printf(
                  "frame_done_ns %lld\n",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count()));
              std::fflush(nullptr);
              std::_Exit(0);
            },
            Qt::QueuedConnection);
    }
    return false;
  }

 private:
  // Long enough for the turns that follow the first frame.
  static constexpr int complete_after_ms = 500;
  bool seen_ = false;
};
