#pragma once
// The JSON text layer: a growing byte buffer for writers that emit short
// pieces by the million, and texts written as JSON string literals.

#include <QByteArray>
#include <QStringView>
#include <algorithm>
#include <cstring>

namespace project {

// A growing byte buffer written through a cursor: plain pointer writes keep
// the many short pieces of a large file cheap.
class byte_sink {
 public:
  explicit byte_sink(qsizetype expected = 256);

  // Room for n more bytes at the returned pointer; valid until the next call.
  char* room(qsizetype n) {
    if (end_ - cur_ < n) grow(n);
    return cur_;
  }
  // Counts n bytes written at room() as part of the buffer.
  void advance(qsizetype n) { cur_ += n; }
  void put(const char* bytes, qsizetype n) {
    std::memcpy(room(n), bytes, static_cast<std::size_t>(n));
    cur_ += n;
  }
  void put(const QByteArray& bytes) { put(bytes.constData(), bytes.size()); }
  void put(char c) {
    *room(1) = c;
    ++cur_;
  }
  // The bytes written; the sink is left empty.
  QByteArray take() &&;

 private:
  void grow(qsizetype n);

  QByteArray buffer_;
  char* begin_;
  char* cur_;
  char* end_;
};

// Which characters a JSON string literal writes as themselves.
enum class json_chars {
  ascii,    // printable ASCII only; everything else as \uXXXX (the project file)
  unicode,  // every character but the controls and U+007F, as UTF-8 (text for people)
};

// Appends the text as a JSON string literal: quotation mark and backslash
// after a backslash; \b \f \n \r \t; other controls and U+007F as \u00XX
// with lowercase hexadecimal digits; the solidus as itself. With `ascii`,
// every UTF-16 code unit above U+007E becomes \uXXXX too (a character above
// U+FFFF as its surrogate pair). A surrogate without its partner is no
// character, and no reader takes it back: it is written as U+FFFD.
void append_json_string(byte_sink& out, QStringView text, json_chars chars = json_chars::ascii);

// The text as a JSON string literal, as append_json_string writes it (UTF-8).
QByteArray json_string(QStringView text, json_chars chars = json_chars::ascii);

}  // namespace project
