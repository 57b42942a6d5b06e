#include "report/text_shaping.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace report {

namespace {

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
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
}

std::optional<char> winansi_byte(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  const auto* hit = std::find_if(std::begin(cp1252_high), std::end(cp1252_high),
                                 [u](const auto& p) { return p.first == u; });
  if (hit == std::end(cp1252_high)) return std::nullopt;
  return static_cast<char>(hit->second);
}

bool right_to_left(char32_t c) {
  const auto d = QChar::direction(c);
  return d == QChar::DirR || d == QChar::DirAL;
}

// ---- Arabic joining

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
constexpr uint hamza = 0x0621;
constexpr uint lam = 0x0644;

const arabic_letter* arabic_forms(uint c) {
  if (c < 0x0621 || c > 0x064A) return nullptr;
  const arabic_letter& l = arabic_letters[c - 0x0621];
  return l.isolated ? &l : nullptr;
}

bool joins_forward(uint c) {  // the letter links to the one after it
  const arabic_letter* l = arabic_forms(c);
  return c == tatweel || (l && l->dual && c != hamza);
}

bool joins_backward(uint c) {  // the letter links to the one before it
  return c == tatweel || (arabic_forms(c) && c != hamza);
}

bool transparent(uint c) { return QChar::category(c) == QChar::Mark_NonSpacing; }

// The nearest code point before (step -1) or after (step +1) position i that
// is not a mark, which joining looks through; 0 at either end.
uint neighbour(const QList<uint>& text, qsizetype i, int step) {
  for (i += step; i >= 0 && i < text.size(); i += step) {
    if (!transparent(text[i])) return text[i];
  }
  return 0;
}

// The isolated form of lam joined with the alef `next`, or 0 when `next` is
// not an alef.
uint lam_alef_ligature(uint next) {
  switch (next) {
    case 0x0622:
      return 0xFEF5;
    case 0x0623:
      return 0xFEF7;
    case 0x0625:
      return 0xFEF9;
    case 0x0627:
      return 0xFEFB;
    default:
      return 0;
  }
}

// The presentation form of a letter from whether it links to the letter
// before and to the one after it.
uint joined_form(const arabic_letter& l, bool linked_before, bool linked_after) {
  if (linked_before && linked_after) return l.isolated + 3u;  // medial
  if (linked_before) return l.isolated + 1u;                  // final
  if (linked_after) return l.isolated + 2u;                   // initial
  return l.isolated;
}

// ---- visual order

// The end (exclusive) of the right-to-left run starting at `begin`: it takes
// in blanks and marks that stand between two right-to-left letters, not
// those after its last letter.
qsizetype right_to_left_run_end(const QList<uint>& text, qsizetype begin) {
  qsizetype last_strong = begin;
  for (qsizetype i = begin + 1; i < text.size(); ++i) {
    const uint c = text[i];
    if (right_to_left(c)) {
      last_strong = i;
    } else if (!(QChar::isSpace(c) || transparent(c))) {
      break;
    }
  }
  return last_strong + 1;
}

}  // namespace

std::optional<QByteArray> to_winansi(const QString& text) {
  if (is_ascii_printable(text)) return text.toLatin1();  // the usual case, fast
  const QString composed = blank_controls(text).normalized(QString::NormalizationForm_C);
  QByteArray out;
  out.reserve(composed.size());
  for (QChar c : composed) {
    const std::optional<char> byte = winansi_byte(c.unicode());
    if (!byte) return std::nullopt;
    out.append(*byte);
  }
  return out;
}

QString blank_controls(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) c = QLatin1Char(' ');
  }
  return out;
}

QList<uint> shape_arabic(const QList<uint>& in) {
  QList<uint> out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const uint c = in[i];
    const arabic_letter* l = arabic_forms(c);
    if (!l) {
      out.append(c);
      continue;
    }
    const bool linked_before = joins_forward(neighbour(in, i, -1)) && c != hamza;
    const uint next = neighbour(in, i, +1);
    if (const uint ligature = c == lam ? lam_alef_ligature(next) : 0) {
      out.append(linked_before ? ligature + 1 : ligature);
      for (++i; i < in.size() && in[i] != next; ++i) out.append(in[i]);  // marks in between
      continue;
    }
    out.append(joined_form(*l, linked_before, l->dual && joins_backward(next)));
  }
  return out;
}

QString visual_order(const QString& text) {
  const QList<uint> shaped = shape_arabic(text.toUcs4());
  if (std::none_of(shaped.begin(), shaped.end(), right_to_left)) return text;
  QList<uint> out;
  out.reserve(shaped.size());
  qsizetype i = 0;
  while (i < shaped.size()) {
    if (!right_to_left(shaped[i])) {
      out.append(shaped[i++]);
      continue;
    }
    const qsizetype end = right_to_left_run_end(shaped, i);
    std::reverse_copy(shaped.begin() + i, shaped.begin() + end, std::back_inserter(out));
    i = end;
  }
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}

}  // namespace report
