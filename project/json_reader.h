#pragma once
// A strict JSON reader: one document of RFC 8259 JSON in UTF-8, streamed from
// a device in chunks and handed to a handler part by part, so that neither the
// text nor a tree of it is ever held whole. Values the handler does not want
// are checked but never built.

#include <QIODevice>
#include <QString>
#include <string_view>

#include "common/result.h"

namespace project {

// What the reader tells, in document order. Every call returns false to
// stop the reading (key: `stop`); the handler keeps its own reason.
class json_handler {
 public:
  enum class verdict { stop, take, skip };

  virtual ~json_handler() = default;
  virtual bool begin_object() = 0;
  virtual bool begin_array() = 0;
  virtual bool end_container() = 0;
  // A member's name in UTF-8; a name longer than 64 bytes comes cut to those.
  // `skip` lets the reader check the member's value without building or
  // telling any of it.
  virtual verdict key(std::string_view name) = 0;
  virtual bool string(QString&& text) = 0;
  // A number as its own text; `integer` when it has no fraction and no exponent.
  virtual bool number(std::string_view token, bool integer) = 0;
  // true, false or null, as that word.
  virtual bool literal(std::string_view word) = 0;
};

// Reads one JSON document from the device's current place to its end. Fails
// with "invalid JSON at line L, column C: {what}" (lines and characters
// counted from 1; the place is one past the last character when the text ends
// too early), with the device's error, or with an empty reason when the
// handler stopped. Refused beyond the standard: a byte-order mark, NUL bytes
// and anything after the document but white space.
result<bool, QString> read_json(QIODevice& in, json_handler& handler);

}  // namespace project
