#pragma once
// Texts made ready for a PDF string: WinAnsi bytes for the standard fonts,
// and for the embedded Unicode font the letters in the shapes and the
// left-to-right order in which they are drawn (a PDF has no shaping or
// bidirectional ordering of its own).

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace report {

// The text as WinAnsi (Windows-1252) bytes, or nullopt when a character of it
// has no place there. Tabs and line breaks become blanks.
std::optional<QByteArray> to_winansi(const QString& text);

// Characters that would upset one-line drawing (control characters, which
// include the NUL that ends a C string) become blanks.
QString blank_controls(const QString& text);

// Arabic letters in the shape their neighbours call for (isolated, final,
// initial, medial presentation forms), lam followed by alef as one ligature;
// every other code point as it is. Order stays logical.
QList<uint> shape_arabic(const QList<uint>& code_points);

// The text as it is drawn left to right: Arabic shaped, and every run of
// Hebrew or Arabic letters (with the blanks and marks inside it) turned round.
QString visual_order(const QString& text);

}  // namespace report
