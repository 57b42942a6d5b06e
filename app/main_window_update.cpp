// The window's side of the updater: an update that did not finish, the
// version bar's notice and button, the progress bar, and the hand-over to the
// installer script. The network, file and archive work runs in update/ on
// worker threads that the window holds and that reach it only through
// update_poster().

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QObject>
#include <QProgressBar>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "app/main_window.h"
#include "panel/spaced.h"
#include "update/installer.h"
#include "update/transfers.h"
#include "update/unfinished_update.h"
#include "update/update_files.h"

// The receiver of the workers' posts. It is a child of the window, so Qt
// drops the calls still queued for it when the window goes; the window joins
// its workers before that, and a post that still came later would find the
// gate closed and be dropped.
struct update_post_gate {
  std::mutex mutex;
  QObject* receiver = nullptr;
};

namespace {

constexpr int progress_steps = 1000;

class gate_receiver : public QObject {
 public:
  gate_receiver(QObject* parent, std::shared_ptr<update_post_gate> gate)
      : QObject(parent), gate_(std::move(gate)) {
    std::lock_guard lock(gate_->mutex);
    gate_->receiver = this;
  }
  ~gate_receiver() override {
    std::lock_guard lock(gate_->mutex);
    gate_->receiver = nullptr;
  }

 private:
  std::shared_ptr<update_post_gate> gate_;
};

// Gives `signal` once the first frame of `window` is painted and flushed: the
// window's paint event comes first in a frame, and the queued call runs once
// the whole frame is done.
class first_frame_watch : public QObject {
 public:
  first_frame_watch(QWidget& window, std::shared_ptr<update::start_signal> signal)
      : QObject(&window), signal_(std::move(signal)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QMetaObject::invokeMethod(
          this,
          [this] {
            signal_->give();
            deleteLater();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::shared_ptr<update::start_signal> signal_;
};

// Places `child` in the version bar at `index` with its spacing around it.
void place_in_bar(QHBoxLayout* bar, int index, QWidget* child, QMargins spacing) {
  QWidget* holder =
      panel::spaced(bar->parentWidget(), child, spacing, Qt::AlignLeft | Qt::AlignVCenter);
  bar->insertWidget(index, holder);
  // Shown at once, not only when the layout next runs.
  child->show();
  holder->show();
}

// The bar's index of the holder that carries `child`; -1 when it is not placed.
int bar_index(QHBoxLayout* bar, QWidget* child) {
  for (int i = 0; i < bar->count(); ++i) {
    QWidget* holder = bar->itemAt(i)->widget();
    if (holder && child && child->parentWidget() == holder) return i;
  }
  return -1;
}

}  // namespace

update::post_fn main_window::update_poster() {
  if (!update_gate) {
    update_gate = std::make_shared<update_post_gate>();
    new gate_receiver(this, update_gate);
  }
  return [gate = update_gate](std::function<void()> call) {
    std::lock_guard lock(gate->mutex);
    if (gate->receiver)
      QMetaObject::invokeMethod(gate->receiver, std::move(call), Qt::QueuedConnection);
  };
}

bool main_window::finish_interrupted_update() {
  const QString& folder = options.program_dir;
  switch (update::find_unfinished_update(folder, QDateTime::currentDateTimeUtc(),
                                         update::system_start_time())) {
    case update::unfinished_update::none:
    case update::unfinished_update::in_progress:
      return false;
    case update::unfinished_update::leftovers:
      update::remove_update_files(folder, true);
      return false;
    case update::unfinished_update::unpacked:
      break;
  }
  // Said before the script starts: it replaces the program a moment later,
  // which must have ended by then.
  show_message(box_kind::info, QStringLiteral("Update"),
               QStringLiteral("An update did not finish; it is being completed now."));
  const auto started = update::write_and_start_installer(folder, options.script_interpreter);
  if (!started) {
    show_message(box_kind::error, QStringLiteral("Error"),
                 QStringLiteral("Update failed: %1").arg(started.error()));
    return false;
  }
  return true;
}

void main_window::start_update_check() {
  guarded([this] { installer_started = finish_interrupted_update(); });
  if (installer_started || update_manifest_url.isEmpty()) return;
  update::check_request request;
  request.url = update_manifest_url;
  request.current_version = CURRENT_VERSION;
  if (options.manifest_fetch) {
    request.fetch = options.manifest_fetch;
  } else {
    update_first_frame = std::make_shared<update::start_signal>();
    new first_frame_watch(*this, update_first_frame);
    request.fetch = update::https_fetch_when_used(options.module_folder, options.update_ca_file,
                                                  update_first_frame);
  }
  update::check_events events;
  // Both run on the UI thread, as posted calls.
  events.store_entry = [this](update::manifest_entry entry) {
    guarded([this, &entry] { update_entry = std::move(entry); });
  };
  events.show_update_ui = [this](QString new_version) {
    guarded([this, &new_version] { show_update_ui(new_version); });
  };
  update_check_worker = update::start_check(std::move(request), update_poster(), std::move(events));
}

void main_window::show_update_ui(const QString& new_version) {
  // The bar is announced at most once per run.
  if (bar_index(version_layout, new_ver_label) >= 0) return;
  new_ver_label->setText(QStringLiteral("Version %1 available!").arg(new_version));
  const int after_version = bar_index(version_layout, version_label) + 1;
  place_in_bar(version_layout, after_version, new_ver_label, {7, 5, 7, 5});
  place_in_bar(version_layout, after_version + 1, update_btn, {0, 5, 0, 5});
}

void main_window::start_update() {
  if (!update_entry || update_progress) return;

  // The button goes for good: one download per run.
  const int button_at = bar_index(version_layout, update_btn);
  update_btn->hide();
  update_btn->setEnabled(false);
  if (button_at >= 0) {
    QLayoutItem* item = version_layout->takeAt(button_at);
    QWidget* holder = item->widget();
    delete item;
    update_btn->setParent(version_frame);
    update_btn->hide();
    delete holder;
  }

  update_progress = new QProgressBar(version_frame);
  update_progress->setObjectName(QStringLiteral("upd_progress"));
  update_progress->setFixedWidth(150);
  update_progress->setRange(0, progress_steps);
  update_progress->setValue(0);
  const int notice_at = bar_index(version_layout, new_ver_label);
  place_in_bar(version_layout, notice_at >= 0 ? notice_at + 1 : 1, update_progress, {0, 5, 0, 5});

  update::download_request request;
  request.entry = *update_entry;
  request.install_dir = options.program_dir;
  request.public_key = options.update_public_key;
  request.ca_file = options.update_ca_file;
  update::download_events events;
  events.set_progress = [this](double fraction) {
    guarded([this, fraction] {
      const double f = std::clamp(fraction, 0.0, 1.0);
      update_progress->setValue(int(std::lround(f * progress_steps)));
    });
  };
  events.finalize_update = [this] { guarded([this] { finalize_update(); }); };
  events.show_error = [this](QString message) {
    guarded([this, &message] { show_message(box_kind::error, QStringLiteral("Error"), message); });
  };
  update_download_worker = update::start_download_when_used(
      options.module_folder, std::move(request), update_poster(), std::move(events));
}

void main_window::finalize_update() {
  const auto started =
      update::write_and_start_installer(options.program_dir, options.script_interpreter);
  if (!started.ok()) {
    show_message(box_kind::error, QStringLiteral("Error"),
                 QStringLiteral("Update failed: %1").arg(started.error()));
    return;
  }
  // The script waits for the program to end before it replaces it.
  QCoreApplication::exit(0);
}
