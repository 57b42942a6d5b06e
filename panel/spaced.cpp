#include "panel/spaced.h"

#include <QHBoxLayout>

namespace panel {

QWidget* spaced(QWidget* parent, QWidget* child, QMargins spacing, Qt::Alignment align) {
  auto* holder = new QWidget(parent);
  holder->setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(spacing);
  layout->setSpacing(0);
  child->setParent(holder);
  layout->addWidget(child, align ? 0 : 1, align);
  return holder;
}

}  // namespace panel
