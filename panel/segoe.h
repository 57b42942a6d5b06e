#pragma once
// The window's named font, "Segoe UI", at a pixel size.

#include <QFont>

namespace panel {

// Where "Segoe UI" is missing (everywhere but Windows) the font matcher
// picks the system's sans-serif face in its place.
QFont segoe(int pixel_size, bool bold = false, bool italic = false);

}  // namespace panel
