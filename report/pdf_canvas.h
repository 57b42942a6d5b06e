#pragma once
// A thin layer over libharu: one document with its fonts, and the drawing
// surface of one page. Texts are QStrings; each is drawn in the standard
// Helvetica font with WinAnsi encoding when WinAnsi can show it, and in the
// embedded Unicode font otherwise.

#include <hpdf.h>

#include <QByteArray>
#include <QString>
#include <map>
#include <set>

#include "common/result.h"

namespace report {

enum class font_face { regular, bold };

// A text ready to draw: the font that shows it and the bytes in that font's
// encoding.
struct encoded_text {
  HPDF_Font font = nullptr;
  QByteArray bytes;
  bool utf8 = false;  // bytes in UTF-8 (the Unicode font), else one byte a character
};

// The longest string the PDF library takes, in bytes.
inline constexpr qsizetype pdf_string_limit = 65535;

struct unicode_font_paths {
  QString regular;  // a TrueType font with Greek, Cyrillic and Arabic letters
  QString bold;     // its bold face; empty: the regular face serves
};

class pdf_document {
 public:
  explicit pdf_document(unicode_font_paths unicode_fonts);
  ~pdf_document();
  pdf_document(const pdf_document&) = delete;
  pdf_document& operator=(const pdf_document&) = delete;

  // False once libharu reported an error (or a text found no font); the
  // reason then says what went wrong first.
  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

  // The font and bytes that show `text`: Helvetica (or Helvetica-Bold) when
  // WinAnsi holds every character, else the Unicode font, loaded on first use.
  encoded_text encode(const QString& text, font_face face);
  // Width in points of an encoded text at `size`.
  static double width(const encoded_text& text, double size);
  // The size at which the text fits `room`: `size` when it fits there, else
  // smaller in proportion, but never below `smallest`.
  static double size_to_fit(const encoded_text& text, double size, double smallest, double room);
  // The shortest leading part of the text, in whole characters, that is at
  // least `room` wide at `size` (the whole text when it is narrower), and
  // never more than the PDF library's string limit.
  static encoded_text leading_part(const encoded_text& text, double size, double room);
  // The standard font's ascent and descent, in thousandths of the size.
  double ascent(font_face face) const;
  double descent(font_face face) const;

  // Notes the characters of a text drawn on a page, for the embedded font's
  // ToUnicode map.
  void note_drawn(const encoded_text& text);

  // A PNG image read from the file, scaled down to at most `longest_side`
  // pixels (0: as it is), or nullptr when it is missing or cannot be read;
  // such a failure leaves the document as it was.
  HPDF_Image load_png(const QString& path, int longest_side = 0);

  HPDF_Page add_page(double width, double height);

  // The finished document's bytes, or the first error met while building it.
  result<QByteArray, QString> bytes();

 private:
  static void on_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* self);
  HPDF_Font unicode_font(font_face face);

  HPDF_Doc pdf_ = nullptr;
  QString error_;
  bool quiet_ = false;  // errors are expected (an optional image is being read)
  bool quiet_failed_ = false;
  unicode_font_paths unicode_paths_;
  HPDF_Font helvetica_ = nullptr;
  HPDF_Font helvetica_bold_ = nullptr;
  HPDF_Font unicode_ = nullptr;
  HPDF_Font unicode_bold_ = nullptr;
  std::map<HPDF_Font, std::set<char16_t>> drawn_codes_;  // per embedded font
};

enum class align { left, centre, right };

struct rgb {
  double r, g, b;
};

// The drawing surface of one page.
class canvas {
 public:
  canvas(pdf_document& doc, HPDF_Page page) : doc_(doc), page_(page) {}

  pdf_document& document() { return doc_; }
  HPDF_Page page() const { return page_; }
  double page_width() const;
  double page_height() const;

  void save_state();
  void restore_state();
  void set_line_width(double width);
  void set_stroke(rgb colour);
  void set_fill(rgb colour);
  void line(double x1, double y1, double x2, double y2);
  void fill_rect(double x, double y, double width, double height);
  // Draws the image into the box, scaled to fit with its aspect ratio kept,
  // centred in the box.
  void draw_image_in_box(HPDF_Image image, double x, double y, double width, double height);

  // One line of text with its baseline at y; x is the start, the centre or
  // the end of the text as `how` says.
  void draw_string(double x, double y, const QString& text, font_face face, double size,
                   align how = align::left);
  void draw_string(double x, double y, const encoded_text& text, double size,
                   align how = align::left);

  // Texts drawn between these two share one PDF text object; only text
  // drawing and colour changes may happen in between.
  void begin_text();
  void end_text();
  // A text beyond the PDF library's string limit is drawn as far as the
  // limit goes.
  void text_at(double x, double y, const encoded_text& text, double size);

 private:
  pdf_document& doc_;
  HPDF_Page page_;
  HPDF_Font font_ = nullptr;
  double font_size_ = 0;
  bool in_text_ = false;
};

}  // namespace report
