#include "report/embedded_font_patch.h"

#include <hpdf_font.h>
#include <hpdf_fontdef.h>

#include <cstdint>
#include <vector>

namespace report {

namespace {

std::uint16_t read_u16(const QByteArray& data, qsizetype at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(data[at]) << 8) |
                                    static_cast<unsigned char>(data[at + 1]));
}

}  // namespace

// libharu embeds only the glyphs it marked as used, and of a composite glyph
// it marks the components one level deep. Many letters are built from a
// letter that is itself built from others (in DejaVu Sans the Greek capitals
// with tonos and Cyrillic Ё: accent plus a Greek or Cyrillic capital, which
// is the Latin one), and their base would be missing from the page. This
// marks the components of every marked glyph, down to the simple glyphs,
// reading the composites from the font file itself.
void mark_nested_components(HPDF_Font font, const QByteArray& file) {
  auto* font_attr = static_cast<HPDF_FontAttr>(font->attr);
  if (!font_attr || !font_attr->fontdef || font_attr->fontdef->type != HPDF_FONTDEF_TYPE_TRUETYPE)
    return;
  auto* tt = static_cast<HPDF_TTFontDefAttr>(font_attr->fontdef->attr);
  if (!tt || !tt->glyph_tbl.flgs || !tt->glyph_tbl.offsets) return;
  const HPDF_UINT16 glyphs = tt->num_glyphs;
  const qsizetype unit = tt->header.index_to_loc_format == 0 ? 2 : 1;
  std::vector<HPDF_UINT16> pending;
  for (HPDF_UINT16 gid = 0; gid < glyphs; ++gid) {
    if (tt->glyph_tbl.flgs[gid]) pending.push_back(gid);
  }
  while (!pending.empty()) {
    const HPDF_UINT16 gid = pending.back();
    pending.pop_back();
    const qsizetype begin =
        tt->glyph_tbl.base_offset + qsizetype(tt->glyph_tbl.offsets[gid]) * unit;
    const qsizetype end =
        tt->glyph_tbl.base_offset + qsizetype(tt->glyph_tbl.offsets[gid + 1]) * unit;
    if (end - begin < 10 || end > file.size()) continue;  // empty glyph or outside the file
    if (static_cast<std::int16_t>(read_u16(file, begin)) >= 0) continue;  // a simple glyph
    qsizetype at = begin + 10;                                            // after the bounding box
    std::uint16_t flags = 0;
    do {
      if (at + 4 > end) break;
      flags = read_u16(file, at);
      const std::uint16_t component = read_u16(file, at + 2);
      at += 4 + ((flags & 0x0001) ? 4 : 2);  // arguments as words or bytes
      if (flags & 0x0008)
        at += 2;  // one scale
      else if (flags & 0x0040)
        at += 4;  // x and y scale
      else if (flags & 0x0080)
        at += 8;  // two by two
      if (component < glyphs && !tt->glyph_tbl.flgs[component]) {
        tt->glyph_tbl.flgs[component] = 1;
        pending.push_back(component);
      }
    } while (flags & 0x0020);  // more components
  }
}

}  // namespace report
