#include "report/pdf_canvas.h"

#include <hpdf_font.h>
#include <hpdf_fontdef.h>

#include <QFile>
#include <algorithm>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <QDir>
#include <string>
#endif

namespace report {

namespace {

// libharu opens a font by its narrow file name, on Windows in the ANSI code
// page; a path that the code page cannot spell goes by its short name.
QByteArray narrow_file_name(const QString& path) {
#ifdef _WIN32
  const QByteArray narrow = path.toLocal8Bit();
  if (QString::fromLocal8Bit(narrow) == path) return narrow;
  const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
  std::wstring short_name(MAX_PATH, L'\0');
  const DWORD n = GetShortPathNameW(wide.c_str(), short_name.data(), DWORD(short_name.size()));
  if (n == 0 || n >= short_name.size()) return narrow;
  short_name.resize(n);
  return QString::fromStdWString(short_name).toLocal8Bit();
#else
  return QFile::encodeName(path);
#endif
}

// Windows-1252 bytes 0x80 to 0x9F and the characters they stand for; the
// five unassigned bytes are left out.
constexpr std::pair<char16_t, unsigned char> cp1252_high[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

bool is_ascii_printable(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  }
  return true;
}

// Characters that would upset the one-line drawing (control characters,
// which include the NUL that ends a C string) become blanks.
QString blank_controls(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) c = QLatin1Char(' ');
  }
  return out;
}

bool right_to_left(char32_t c) {
  const auto d = QChar::direction(c);
  return d == QChar::DirR || d == QChar::DirAL;
}

// Arabic letters U+0621 to U+064A and their isolated presentation form;
// the final, initial and medial forms follow it. Letters that join only to
// the letter before them have a final form alone. 0: not a letter with forms.
struct arabic_letter {
  char16_t isolated;
  bool dual;  // joins on both sides
};
constexpr arabic_letter arabic_letters[] = {
    {0xFE80, false}, {0xFE81, false}, {0xFE83, false},
    {0xFE85, false}, {0xFE87, false},  // 0621-0625
    {0xFE89, true},  {0xFE8D, false}, {0xFE8F, true},
    {0xFE93, false}, {0xFE95, true},  // 0626-062A
    {0xFE99, true},  {0xFE9D, true},  {0xFEA1, true},
    {0xFEA5, true},  {0xFEA9, false},  // 062B-062F
    {0xFEAB, false}, {0xFEAD, false}, {0xFEAF, false},
    {0xFEB1, true},  {0xFEB5, true},  // 0630-0634
    {0xFEB9, true},  {0xFEBD, true},  {0xFEC1, true},
    {0xFEC5, true},  {0xFEC9, true},  // 0635-0639
    {0xFECD, true},  {0, false},      {0, false},
    {0, false},      {0, false},  // 063A-063E
    {0, false},      {0, false},      {0xFED1, true},
    {0xFED5, true},  {0xFED9, true},  // 063F-0643
    {0xFEDD, true},  {0xFEE1, true},  {0xFEE5, true},
    {0xFEE9, true},  {0xFEED, false},  // 0644-0648
    {0xFEEF, false}, {0xFEF1, true},   // 0649-064A
};
constexpr uint tatweel = 0x0640;

const arabic_letter* arabic_forms(uint c) {
  if (c < 0x0621 || c > 0x064A) return nullptr;
  const arabic_letter& l = arabic_letters[c - 0x0621];
  return l.isolated ? &l : nullptr;
}

bool joins_forward(uint c) {  // the letter links to the one after it
  const arabic_letter* l = arabic_forms(c);
  return c == tatweel || (l && l->dual && c != 0x0621);
}

bool joins_backward(uint c) {  // the letter links to the one before it
  return c == tatweel || (arabic_forms(c) && c != 0x0621);
}

bool transparent(uint c) { return QChar::category(c) == QChar::Mark_NonSpacing; }

// Arabic letters take the shape their neighbours call for (isolated, final,
// initial, medial), with lam-alef as its ligature; the font draws them from
// the presentation forms, as the PDF has no shaping of its own.
QList<uint> shape_arabic(const QList<uint>& in) {
  QList<uint> out;
  out.reserve(in.size());
  auto neighbour = [&](qsizetype i, int step) -> uint {
    for (i += step; i >= 0 && i < in.size(); i += step) {
      if (!transparent(in[i])) return in[i];
    }
    return 0;
  };
  for (qsizetype i = 0; i < in.size(); ++i) {
    const uint c = in[i];
    const arabic_letter* l = arabic_forms(c);
    if (!l) {
      out.append(c);
      continue;
    }
    const bool after_joiner = joins_forward(neighbour(i, -1));
    uint next = neighbour(i, +1);
    // Lam with a following alef becomes one ligature.
    if (c == 0x0644 && (next == 0x0622 || next == 0x0623 || next == 0x0625 || next == 0x0627)) {
      const uint ligature = next == 0x0622   ? 0xFEF5
                            : next == 0x0623 ? 0xFEF7
                            : next == 0x0625 ? 0xFEF9
                                             : 0xFEFB;
      out.append(after_joiner ? ligature + 1 : ligature);
      for (++i; i < in.size() && in[i] != next; ++i) out.append(in[i]);  // marks in between
      continue;
    }
    const bool before_joiner = l->dual && joins_backward(next);
    const bool linked_before = after_joiner && c != 0x0621;
    uint form = l->isolated;
    if (linked_before && before_joiner)
      form += 3;
    else if (linked_before)
      form += 1;
    else if (before_joiner)
      form += 2;
    out.append(form);
  }
  return out;
}

// PDF text is drawn left to right in the order given, so Arabic is shaped and
// a run of Hebrew or Arabic letters is turned round to read right to left.
QString visual_order(const QString& text) {
  const QList<uint> code_points = shape_arabic(text.toUcs4());
  bool any = false;
  for (uint c : code_points) any |= right_to_left(c);
  if (!any) return text;
  QList<uint> out;
  out.reserve(code_points.size());
  qsizetype i = 0;
  while (i < code_points.size()) {
    if (!right_to_left(code_points[i])) {
      out.append(code_points[i++]);
      continue;
    }
    // The run takes in blanks and marks that stand between two such letters.
    qsizetype end = i + 1, last_strong = i;
    while (end < code_points.size()) {
      const uint c = code_points[end];
      if (right_to_left(c)) {
        last_strong = end;
      } else if (!(QChar::isSpace(c) || QChar::category(c) == QChar::Mark_NonSpacing)) {
        break;
      }
      ++end;
    }
    for (qsizetype k = last_strong; k >= i; --k) out.append(code_points[k]);
    i = last_strong + 1;
  }
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}

std::uint16_t read_u16(const QByteArray& data, qsizetype at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(data[at]) << 8) |
                                    static_cast<unsigned char>(data[at + 1]));
}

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

}  // namespace

std::optional<QByteArray> to_winansi(const QString& text) {
  if (is_ascii_printable(text)) return text.toLatin1();  // the usual case, fast
  const QString composed = blank_controls(text).normalized(QString::NormalizationForm_C);
  QByteArray out;
  out.reserve(composed.size());
  for (QChar c : composed) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.append(static_cast<char>(u));
      continue;
    }
    const auto* hit = std::find_if(std::begin(cp1252_high), std::end(cp1252_high),
                                   [u](const auto& p) { return p.first == u; });
    if (hit == std::end(cp1252_high)) return std::nullopt;
    out.append(static_cast<char>(hit->second));
  }
  return out;
}

pdf_document::pdf_document(unicode_font_paths unicode_fonts)
    : unicode_paths_(std::move(unicode_fonts)) {
  pdf_ = HPDF_New(&pdf_document::on_error, this);
  if (!pdf_) {
    error_ = QStringLiteral("the PDF library could not start");
    return;
  }
  HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
  helvetica_ = HPDF_GetFont(pdf_, "Helvetica", "WinAnsiEncoding");
  helvetica_bold_ = HPDF_GetFont(pdf_, "Helvetica-Bold", "WinAnsiEncoding");
}

pdf_document::~pdf_document() {
  if (pdf_) HPDF_Free(pdf_);
}

void pdf_document::on_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* self) {
  auto* doc = static_cast<pdf_document*>(self);
  if (doc->quiet_) {
    doc->quiet_failed_ = true;
    return;
  }
  if (doc->error_.isEmpty()) {
    doc->error_ = QStringLiteral("PDF library error 0x%1 (detail %2)")
                      .arg(static_cast<unsigned>(error_no), 4, 16, QLatin1Char('0'))
                      .arg(static_cast<unsigned>(detail_no));
  }
}

HPDF_Font pdf_document::unicode_font(font_face face) {
  HPDF_Font& slot = face == font_face::bold ? unicode_bold_ : unicode_;
  if (slot) return slot;
  QString path = face == font_face::bold && !unicode_paths_.bold.isEmpty() ? unicode_paths_.bold
                                                                           : unicode_paths_.regular;
  if (path.isEmpty() || !QFile::exists(path)) {
    if (error_.isEmpty())
      error_ = QStringLiteral("no Unicode font was found to print non-Latin text");
    return nullptr;
  }
  if (!unicode_ && !unicode_bold_) HPDF_UseUTFEncodings(pdf_);
  const char* name = HPDF_LoadTTFontFromFile(pdf_, narrow_file_name(path).constData(), HPDF_TRUE);
  if (!name) {
    if (error_.isEmpty()) error_ = QStringLiteral("the font %1 could not be read").arg(path);
    return nullptr;
  }
  slot = HPDF_GetFont(pdf_, name, "UTF-8");
  // Both faces may come from the same file; libharu hands back one font then.
  return slot;
}

encoded_text pdf_document::encode(const QString& text, font_face face) {
  if (auto bytes = to_winansi(text)) {
    return {face == font_face::bold ? helvetica_bold_ : helvetica_, std::move(*bytes)};
  }
  HPDF_Font font = unicode_font(face);
  if (!font) return {};
  return {font,
          visual_order(blank_controls(text).normalized(QString::NormalizationForm_C)).toUtf8()};
}

double pdf_document::width(const encoded_text& text, double size) {
  if (!text.font || text.bytes.isEmpty()) return 0;
  const HPDF_TextWidth w =
      HPDF_Font_TextWidth(text.font, reinterpret_cast<const HPDF_BYTE*>(text.bytes.constData()),
                          static_cast<HPDF_UINT>(text.bytes.size()));
  return w.width * size / 1000.0;
}

double pdf_document::ascent(font_face face) const {
  return HPDF_Font_GetAscent(face == font_face::bold ? helvetica_bold_ : helvetica_);
}

double pdf_document::descent(font_face face) const {
  return HPDF_Font_GetDescent(face == font_face::bold ? helvetica_bold_ : helvetica_);
}

HPDF_Image pdf_document::load_png(const QString& path) {
  if (path.isEmpty() || !ok()) return nullptr;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray data = file.readAll();
  if (data.isEmpty()) return nullptr;
  quiet_ = true;
  quiet_failed_ = false;
  HPDF_Image image =
      HPDF_LoadPngImageFromMem(pdf_, reinterpret_cast<const HPDF_BYTE*>(data.constData()),
                               static_cast<HPDF_UINT>(data.size()));
  quiet_ = false;
  if (quiet_failed_ || !image) {
    HPDF_ResetError(pdf_);
    return nullptr;
  }
  return image;
}

HPDF_Page pdf_document::add_page(double width, double height) {
  HPDF_Page page = HPDF_AddPage(pdf_);
  if (!page) return nullptr;
  HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width));
  HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height));
  return page;
}

result<QByteArray, QString> pdf_document::bytes() {
  if (!ok()) return failed{error_};
  for (const font_face face : {font_face::regular, font_face::bold}) {
    const HPDF_Font font = face == font_face::bold ? unicode_bold_ : unicode_;
    if (!font || (face == font_face::bold && font == unicode_)) continue;
    QFile file(face == font_face::bold && !unicode_paths_.bold.isEmpty() ? unicode_paths_.bold
                                                                         : unicode_paths_.regular);
    if (file.open(QIODevice::ReadOnly)) mark_nested_components(font, file.readAll());
  }
  if (HPDF_SaveToStream(pdf_) != HPDF_OK || !ok()) {
    return failed{ok() ? QStringLiteral("the PDF could not be assembled") : error_};
  }
  QByteArray out;
  out.resize(static_cast<qsizetype>(HPDF_GetStreamSize(pdf_)));
  HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
  HPDF_STATUS status = HPDF_ReadFromStream(pdf_, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
  // Reading the whole stream ends with "end of stream", which is its success.
  if (status != HPDF_OK && status != HPDF_STREAM_EOF) {
    return failed{QStringLiteral("the PDF could not be read back from memory")};
  }
  HPDF_ResetError(pdf_);
  error_.clear();
  out.resize(size);
  return out;
}

double canvas::page_width() const { return HPDF_Page_GetWidth(page_); }
double canvas::page_height() const { return HPDF_Page_GetHeight(page_); }

void canvas::save_state() { HPDF_Page_GSave(page_); }

void canvas::restore_state() {
  HPDF_Page_GRestore(page_);
  font_ = nullptr;  // the font belongs to the graphics state that just ended
}

void canvas::set_line_width(double width) {
  HPDF_Page_SetLineWidth(page_, static_cast<HPDF_REAL>(width));
}

void canvas::set_stroke(rgb c) {
  HPDF_Page_SetRGBStroke(page_, static_cast<HPDF_REAL>(c.r), static_cast<HPDF_REAL>(c.g),
                         static_cast<HPDF_REAL>(c.b));
}

void canvas::set_fill(rgb c) {
  HPDF_Page_SetRGBFill(page_, static_cast<HPDF_REAL>(c.r), static_cast<HPDF_REAL>(c.g),
                       static_cast<HPDF_REAL>(c.b));
}

void canvas::line(double x1, double y1, double x2, double y2) {
  HPDF_Page_MoveTo(page_, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y1));
  HPDF_Page_LineTo(page_, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(y2));
  HPDF_Page_Stroke(page_);
}

void canvas::fill_rect(double x, double y, double width, double height) {
  HPDF_Page_Rectangle(page_, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                      static_cast<HPDF_REAL>(width), static_cast<HPDF_REAL>(height));
  HPDF_Page_Fill(page_);
}

void canvas::draw_image_in_box(HPDF_Image image, double x, double y, double width, double height) {
  const double iw = HPDF_Image_GetWidth(image);
  const double ih = HPDF_Image_GetHeight(image);
  if (iw <= 0 || ih <= 0) return;
  const double scale = std::min(width / iw, height / ih);
  const double w = iw * scale;
  const double h = ih * scale;
  HPDF_Page_DrawImage(page_, image, static_cast<HPDF_REAL>(x + (width - w) / 2),
                      static_cast<HPDF_REAL>(y + (height - h) / 2), static_cast<HPDF_REAL>(w),
                      static_cast<HPDF_REAL>(h));
}

void canvas::draw_string(double x, double y, const QString& text, font_face face, double size,
                         align how) {
  const encoded_text enc = doc_.encode(text, face);
  if (!enc.font) return;
  const double w = pdf_document::width(enc, size);
  if (how == align::centre) x -= w / 2;
  if (how == align::right) x -= w;
  begin_text();
  text_at(x, y, enc, size);
  end_text();
}

void canvas::begin_text() {
  if (in_text_) return;
  HPDF_Page_BeginText(page_);
  in_text_ = true;
}

void canvas::end_text() {
  if (!in_text_) return;
  HPDF_Page_EndText(page_);
  in_text_ = false;
}

void canvas::text_at(double x, double y, const encoded_text& text, double size) {
  if (!text.font || text.bytes.isEmpty()) return;
  if (text.font != font_ || size != font_size_) {
    HPDF_Page_SetFontAndSize(page_, text.font, static_cast<HPDF_REAL>(size));
    font_ = text.font;
    font_size_ = size;
  }
  HPDF_Page_TextOut(page_, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                    text.bytes.constData());
}

}  // namespace report
