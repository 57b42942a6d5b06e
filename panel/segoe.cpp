#include "panel/segoe.h"

namespace panel {

QFont segoe(int pixel_size, bool bold, bool italic) {
  QFont font(QStringLiteral("Segoe UI"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace panel
