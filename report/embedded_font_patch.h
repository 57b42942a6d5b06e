#pragma once
// Repairs to what libharu 2.3 writes for an embedded TrueType font, made on
// the font just before the document is saved.

#include <hpdf.h>

#include <QByteArray>

namespace report {

// Marks every component of every glyph in use, down to the simple glyphs, so
// that the embedded subset holds them all; `file` is the font file's bytes.
void mark_nested_components(HPDF_Font font, const QByteArray& file);

}  // namespace report
