#pragma once
// Repairs to what libharu 2.3 writes for an embedded TrueType font, made on
// the font just before the document is saved.

#include <hpdf.h>

#include <QByteArray>
#include <set>

namespace report {

// Marks every component of every glyph in use, down to the simple glyphs, so
// that the embedded subset holds them all; `file` is the font file's bytes.
void mark_nested_components(HPDF_Font font, const QByteArray& file);

// A ToUnicode CMap that maps each of `codes` (two-byte codes, which for the
// embedded font are the drawn characters' own code points) to that
// character: consecutive codes as bfrange lines, the others as bfchar lines.
QByteArray to_unicode_cmap(const std::set<char16_t>& codes);

// Puts to_unicode_cmap(codes) in place of the font's ToUnicode CMap, which
// libharu 2.3 writes as a CID range that readers refuse.
void replace_to_unicode(HPDF_Font font, const std::set<char16_t>& codes);

}  // namespace report
