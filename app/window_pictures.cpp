#include "app/window_pictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <utility>

namespace {

// Every image the file holds, by the reader its name says; with
// `by_name_only` false, by whichever reader finds it can read the file.
QList<QImage> read_images(const QString& path, bool by_name_only) {
  QImageReader reader(path);
  if (by_name_only) {
    // A reader that does not detect formats takes none from the name: the
    // name's format is given to it.
    reader.setFormat(QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
  }
  QList<QImage> images;
  do {
    QImage image;
    if (!reader.read(&image)) break;
    images.append(std::move(image));
  } while (reader.jumpToNextImage());
  return images;
}

QList<QImage> read_all(const QString& path) {
  QList<QImage> images = read_images(path, true);
  return images.isEmpty() ? read_images(path, false) : images;
}

}  // namespace

window_pictures read_window_pictures(const QString& icon_path, const QString& formation_path) {
  window_pictures pictures;
  pictures.icon = read_all(icon_path);
  const QList<QImage> formation = read_all(formation_path);
  if (!formation.isEmpty()) pictures.formation = formation.front();
  return pictures;
}
