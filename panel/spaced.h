#pragma once
// Outer spacing around one widget: a transparent holder whose margins give
// the spacing, as the panel, the version bar and the summary bar place theirs.

#include <QMargins>
#include <QWidget>

namespace panel {

// Moves `child` into a new holder under `parent`; spacing is left, above,
// right, below. With an alignment the child keeps its own size there;
// without one it stretches across the holder.
QWidget* spaced(QWidget* parent, QWidget* child, QMargins spacing, Qt::Alignment align = {});

}  // namespace panel
