#include "app/window_pictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <utility>

namespace {

enum class reader_choice { named_by_suffix, any_that_can };

// Every image the file holds, by the reader its name says, or by whichever
// reader finds it can read the file.
QList<QImage> read_images(const QString& path, reader_choice choice) {
  QImageReader reader(path);
  if (choice == reader_choice::named_by_suffix) {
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
  QList<QImage> images = read_images(path, reader_choice::named_by_suffix);
  return images.isEmpty() ? read_images(path, reader_choice::any_that_can) : images;
}

}  // namespace

window_pictures read_window_pictures(const QString& icon_path, const QString& formation_path) {
  window_pictures pictures;
  pictures.icon = read_all(icon_path);
  const QList<QImage> formation = read_all(formation_path);
  if (!formation.isEmpty()) pictures.formation = formation.front();
  return pictures;
}
