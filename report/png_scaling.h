#pragma once
// PNG images brought down to the pixels their place on the page needs, so
// that a large logo does not weigh on every report.

#include <QByteArray>

namespace report {

// The PNG `png` with its longer side at most `longest_side` pixels: scaled
// down with its aspect ratio and its transparency kept (each pixel the
// average of the area it covers), or `png` itself when it is that small
// already or cannot be read.
QByteArray png_scaled_to_fit(const QByteArray& png, int longest_side);

}  // namespace report
