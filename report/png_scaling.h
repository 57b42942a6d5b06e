#pragma once
// PNG images brought down to the pixels their place on the page needs, so
// that a large logo does not weigh on every report.

#include <QByteArray>

namespace report {

// The PNG `png` with its longer side at most `longest_side` pixels: scaled
// down with its aspect ratio and its transparency kept (each pixel the
// average of the area it covers), at its own size when it is that small
// already; written afresh either way, plain and without faults, since the
// PDF library ends the process on some PNGs (a failed checksum, interlaced
// with transparency). Empty when `png` cannot be read whole.
QByteArray png_scaled_to_fit(const QByteArray& png, int longest_side);

}  // namespace report
