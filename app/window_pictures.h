#pragma once
// The window's pictures, read from their files on a thread of their own
// while the window's widgets are built: the images of the window's icon and
// the formation picture of the side panel.

#include <QImage>
#include <QList>
#include <QString>

struct window_pictures {
  QList<QImage> icon;  // every image of the icon file; empty: none could be read
  QImage formation;    // null: the file could not be read
};

// Each file is read by the reader its name says, so that no other image
// reader is loaded to find out what it holds; only a file that reader cannot
// read is offered to all of them. Safe on any thread.
window_pictures read_window_pictures(const QString& icon_path, const QString& formation_path);
