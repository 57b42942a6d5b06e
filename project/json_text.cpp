#include "project/json_text.h"

#include <QChar>

namespace project {

byte_sink::byte_sink(qsizetype expected) {
  buffer_.resize(std::max<qsizetype>(expected, 256));
  begin_ = cur_ = buffer_.data();
  end_ = begin_ + buffer_.size();
}

QByteArray byte_sink::take() && {
  buffer_.resize(cur_ - begin_);
  QByteArray out = std::move(buffer_);
  buffer_ = QByteArray();
  begin_ = cur_ = end_ = nullptr;
  return out;
}

void byte_sink::grow(qsizetype n) {
  const qsizetype used = cur_ - begin_;
  buffer_.resize(std::max(buffer_.size() * 2, used + n));
  begin_ = buffer_.data();
  cur_ = begin_ + used;
  end_ = begin_ + buffer_.size();
}

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// The two-letter escape of a character, or 0 when it has none.
char short_escape(char16_t u) {
  switch (u) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

char* put_u_escape(char* dst, char16_t u) {
  *dst++ = '\\';
  *dst++ = 'u';
  *dst++ = hex_digits[(u >> 12) & 15];
  *dst++ = hex_digits[(u >> 8) & 15];
  *dst++ = hex_digits[(u >> 4) & 15];
  *dst++ = hex_digits[u & 15];
  return dst;
}

char* put_utf8(char* dst, char32_t c) {
  if (c < 0x800) {
    *dst++ = static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    *dst++ = static_cast<char>(0xE0 | (c >> 12));
    *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    *dst++ = static_cast<char>(0xF0 | (c >> 18));
    *dst++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *dst++ = static_cast<char>(0x80 | (c & 0x3F));
  return dst;
}

}  // namespace

void append_json_string(byte_sink& out, QStringView text, json_chars chars) {
  const char16_t* const begin = text.utf16();
  const char16_t* const end = begin + text.size();
  // At most six bytes per code unit, plus the quotes.
  char* dst = out.room(text.size() * 6 + 2);
  char* const first = dst;
  *dst++ = '"';
  for (const char16_t* p = begin; p != end; ++p) {
    char16_t u = *p;
    if (u >= 0x20 && u < 0x7f && u != '"' && u != '\\') {
      *dst++ = static_cast<char>(u);
      continue;
    }
    if (const char e = short_escape(u)) {
      *dst++ = '\\';
      *dst++ = e;
      continue;
    }
    if (u < 0x80) {  // the other controls and U+007F
      dst = put_u_escape(dst, u);
      continue;
    }
    const bool high = QChar::isHighSurrogate(u);
    const bool paired =
        high ? p + 1 != end && QChar::isLowSurrogate(p[1])
             : QChar::isLowSurrogate(u) && p != begin && QChar::isHighSurrogate(p[-1]);
    if (QChar::isSurrogate(u) && !paired) u = 0xfffd;
    if (chars == json_chars::ascii) {
      dst = put_u_escape(dst, u);
    } else if (!QChar::isSurrogate(u)) {
      dst = put_utf8(dst, u);
    } else if (high) {
      dst = put_utf8(dst, QChar::surrogateToUcs4(u, p[1]));
      ++p;
    }
  }
  *dst++ = '"';
  out.advance(dst - first);
}

QByteArray json_string(QStringView text, json_chars chars) {
  byte_sink out(text.size() + 2);
  append_json_string(out, text, chars);
  return std::move(out).take();
}

}  // namespace project
