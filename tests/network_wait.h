#pragma once
// Waiting, without a clock, for the network a stage table evaluates on its
// worker after a change, and for a window's loads and saves on theirs: their
// results come as events, so events are processed until the model shows the
// network of its rows as they stand and the window takes edits again.

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <vector>

#include "app/main_window.h"
#include "app/stage_table_model.h"

// Events are taken as they come rather than slept for: under Wine a call
// posted from the worker thread does not always wake a thread that waits for
// events, which left this wait hanging there.
inline void wait_for_network(const stage_table_model& model) {
  while (!model.network_shown()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::yieldCurrentThread();
  }
}

// Until every window's loads and saves have ended.
inline void wait_for_file_work() {
  const auto busy = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (const auto* window = dynamic_cast<const main_window*>(widget))
        if (window->busy_with_files()) return true;
    return false;
  };
  while (busy()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::yieldCurrentThread();
  }
}

// The same for the model of every stage table among the application's widgets.
inline void wait_for_networks() {
  std::vector<QPointer<QAbstractItemModel>> models;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
      if (dynamic_cast<stage_table_model*>(view->model())) models.emplace_back(view->model());
  for (const QPointer<QAbstractItemModel>& model : models)
    if (model) wait_for_network(*dynamic_cast<stage_table_model*>(model.data()));
}
