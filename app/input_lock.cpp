/*
 * A filter on the application object sees events before their widgets do; between engage and
 * release it swallows edit input aimed at the roots or their descendants.
 */
#include "app/input_lock.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace {

// The events by which a user edits: what the lock refuses.
bool is_edit_input(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
      return true;
    default:
      return false;
  }
}

}  // namespace

void input_lock::engage(std::vector<QPointer<QWidget>> roots) {
  roots_ = std::move(roots);
  // A repeated engage only replaces the roots; the filter is already installed.
  if (!engaged_) QCoreApplication::instance()->installEventFilter(this);
  engaged_ = true;
}

void input_lock::release() {
  if (!engaged_) return;
  // The destructor releases too, perhaps after the application object is gone.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  engaged_ = false;
  roots_.clear();
}

bool input_lock::eventFilter(QObject* target, QEvent* event) {
  if (!is_edit_input(event->type()) || !target->isWidgetType()) return false;
  const auto* widget = static_cast<const QWidget*>(target);
  // A root destroyed meanwhile reads as null and is skipped; isAncestorOf stops at window borders,
  // so a root's child dialog still takes input.
  for (const QPointer<QWidget>& root : roots_)
    if (root && (root == widget || root->isAncestorOf(widget))) return true;
  return false;
}
