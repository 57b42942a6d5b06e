#include "project/project_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "calc/number.h"
#include "calc/stage.h"
#include "project/json_text.h"
#include "project/row_values.h"

namespace project {

QByteArray platform_line_end() {
#ifdef Q_OS_WIN
  return QByteArrayLiteral("\r\n");
#else
  return QByteArrayLiteral("\n");
#endif
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// False when the text cannot be a whole number: it holds an ASCII character
// that is neither a digit, a sign, an underscore nor white space. Other
// texts go through row_value, which decides.
bool may_be_whole(QStringView text) {
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u >= 0x21 && u < 0x80 && !(u >= '0' && u <= '9') && u != '+' && u != '-' && u != '_')
      return false;
  }
  return !text.isEmpty();
}

// True for "0" and for ASCII digits without a leading zero: texts that are
// already their own canonical digits.
bool canonical_digits(QStringView text) {
  if (text.isEmpty() || (text.size() > 1 && text.front() == u'0')) return false;
  for (const QChar ch : text) {
    if (ch.unicode() < '0' || ch.unicode() > '9') return false;
  }
  return true;
}

void append_cell(byte_sink& out, const QString& cell) {
  if (canonical_digits(cell)) {
    char* dst = out.room(cell.size());
    for (const QChar c : cell) *dst++ = static_cast<char>(c.unicode());
    out.advance(cell.size());
    return;
  }
  if (may_be_whole(cell)) {
    const cell_value v = row_value(cell);
    if (v.integer) {
      char* dst = out.room(v.text.size());
      for (const QChar c : v.text) *dst++ = static_cast<char>(c.unicode());
      out.advance(v.text.size());
      return;
    }
  }
  append_json_string(out, cell);
}

void append_member(byte_sink& out, const char* key, const QString& value, bool last,
                   const QByteArray& line_end) {
  out.put("        \"", 9);
  out.put(key, static_cast<qsizetype>(std::strlen(key)));
  out.put("\": ", 3);
  append_json_string(out, value);
  if (!last) out.put(',');
  out.put(line_end);
}

// The lines of rows [first, last), each row followed by its comma when it is
// not the project's last row.
QByteArray row_lines(const std::vector<QStringList>& rows, std::size_t first, std::size_t last,
                     const QByteArray& line_end) {
  // Rows made by the calculation take about 350 bytes.
  byte_sink out(static_cast<qsizetype>(last - first) * 384);
  const QByteArray cell_indent = QByteArray(12, ' ');
  for (std::size_t r = first; r < last; ++r) {
    const QStringList& cells = rows[r];
    if (cells.isEmpty()) {
      out.put("        []", 10);
    } else {
      out.put("        [", 9);
      out.put(line_end);
      for (qsizetype c = 0; c < cells.size(); ++c) {
        out.put(cell_indent);
        append_cell(out, cells[c]);
        if (c + 1 < cells.size()) out.put(',');
        out.put(line_end);
      }
      out.put("        ]", 9);
    }
    if (r + 1 < rows.size()) out.put(',');
    out.put(line_end);
  }
  return std::move(out).take();
}

// Hands the file's bytes to `consume` piece by piece, in order, until it
// returns false. Large tables are formatted by several threads while the
// caller consumes the pieces already done, so saving costs little more than
// the write itself.
bool emit_project(const project_context& context, const std::vector<QStringList>& rows,
                  const QByteArray& line_end,
                  const std::function<bool(const QByteArray&)>& consume) {
  byte_sink head(512);
  head.put('{');
  head.put(line_end);
  head.put("    \"project_context\": {", 24);
  head.put(line_end);
  append_member(head, "project_name", context.project_name, false, line_end);
  append_member(head, "p_unit", context.p_unit, false, line_end);
  append_member(head, "phase", context.phase, false, line_end);
  append_member(head, "material", context.material, false, line_end);
  append_member(head, "core_type", context.core_type, false, line_end);
  append_member(head, "insulation", context.insulation, false, line_end);
  append_member(head, "formation", context.formation, true, line_end);
  head.put("    },", 6);
  head.put(line_end);
  if (rows.empty()) {
    head.put("    \"table_data\": []", 20);
    head.put(line_end);
    head.put('}');
    return consume(std::move(head).take());
  }
  head.put("    \"table_data\": [", 19);
  head.put(line_end);
  if (!consume(std::move(head).take())) return false;

  constexpr std::size_t rows_per_piece = 2048;
  const std::size_t piece_count = (rows.size() + rows_per_piece - 1) / rows_per_piece;
  const auto piece = [&](std::size_t k) {
    const std::size_t first = k * rows_per_piece;
    return row_lines(rows, first, std::min(rows.size(), first + rows_per_piece), line_end);
  };
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>({piece_count - 1, hardware - 1, 14});
  if (workers == 0) {
    for (std::size_t k = 0; k < piece_count; ++k) {
      if (!consume(piece(k))) return false;
    }
  } else {
    // Worker w formats pieces w+1, w+1+workers, ...; this thread formats
    // piece 0 itself and then consumes the pieces in order as they finish.
    std::vector<std::promise<QByteArray>> promised(piece_count);
    std::vector<std::future<QByteArray>> done;
    done.reserve(piece_count);
    for (auto& p : promised) done.push_back(p.get_future());
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    threads.reserve(workers);
    try {
      for (std::size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
          for (std::size_t k = w + 1; k < piece_count; k += workers) {
            try {
              promised[k].set_value(stop ? QByteArray() : piece(k));
            } catch (...) {
              promised[k].set_exception(std::current_exception());
            }
          }
        });
      }
    } catch (const std::exception&) {
      // The system gave fewer threads than asked for: the pieces of the
      // workers that did not start are formatted below, on this thread.
    }
    const std::size_t started = threads.size();
    bool ok = true;
    try {
      ok = consume(piece(0));
      for (std::size_t k = 1; ok && k < piece_count; ++k) {
        ok = consume((k - 1) % workers < started ? done[k].get() : piece(k));
      }
    } catch (...) {
      stop = true;
      for (std::thread& t : threads) t.join();
      throw;
    }
    stop = true;
    for (std::thread& t : threads) t.join();
    if (!ok) return false;
  }

  QByteArray tail = "    ]";
  tail += line_end;
  tail += '}';
  return consume(tail);
}

}  // namespace

QByteArray write_project(const project_context& context, const std::vector<QStringList>& rows,
                         const QByteArray& line_end) {
  QByteArray out;
  out.reserve(1024 + static_cast<qsizetype>(rows.size()) * 384);
  emit_project(context, rows, line_end, [&out](const QByteArray& piece) {
    out += piece;
    return true;
  });
  return out;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

using json = nlohmann::json;

// Where a place in the bytes is, as a person counts it: lines and characters
// from 1. `offset` is the index of the byte in question (may be one past the end).
QString line_and_column(const QByteArray& bytes, qsizetype offset) {
  offset = std::clamp<qsizetype>(offset, 0, bytes.size());
  qsizetype line = 1;
  qsizetype line_start = 0;
  for (qsizetype i = 0; i < offset; ++i) {
    if (bytes[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  // Count characters, not bytes: UTF-8 continuation bytes do not start one.
  qsizetype column = 1;
  for (qsizetype i = line_start; i < offset; ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) ++column;
  }
  return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The readable part of a message of the JSON library: without its
// "[json.exception...] " tag and without the place, which we give ourselves.
QString library_message(const char* what) {
  QString text = QString::fromUtf8(what);
  if (text.startsWith(u'[')) {
    const qsizetype close = text.indexOf(QStringLiteral("] "));
    if (close >= 0) text = text.mid(close + 2);
  }
  static const QString at = QStringLiteral("parse error at line ");
  if (text.startsWith(at)) {
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    if (colon >= 0) text = text.mid(colon + 2);
  } else if (text.startsWith(QStringLiteral("parse error: "))) {
    text = text.mid(13);
  }
  return text;
}

QString cell_place(std::size_t row, std::size_t cell) {
  QString place = QStringLiteral("row %1, cell %2").arg(row + 1).arg(cell + 1);
  if (cell < static_cast<std::size_t>(calc::shown_cell_count)) {
    place +=
        QStringLiteral(" (\"%1\")").arg(calc::stage_headings().at(static_cast<qsizetype>(cell)));
  }
  return place;
}

// Integers too long for a double (more than 300 digits) make the parser give
// up with an overflow, yet they are whole-number cells like any other and the
// writer saves them so. They are taken out before parsing: each is replaced
// by a 0 and blanks of the same length, so that every place in the text stays
// where it was, and given back with its digits when the parser reports that
// number.
struct long_integer {
  std::size_t number;  // how many numbers come before it in the document
  QString digits;
};

std::vector<long_integer> take_long_integers(QByteArray& bytes) {
  constexpr std::size_t longest_kept = 300;
  std::vector<long_integer> found;
  const char* const p = bytes.constData();
  const std::size_t n = static_cast<std::size_t>(bytes.size());
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // A run of more than 300 digits covers a multiple of 301, so looking there
  // first settles nearly every file without reading all of it.
  bool any = false;
  for (std::size_t j = 0; j < n && !any; j += longest_kept + 1) {
    if (!digit(p[j])) continue;
    std::size_t first = j, last = j;
    while (first > 0 && digit(p[first - 1])) --first;
    while (last + 1 < n && digit(p[last + 1])) ++last;
    any = last - first + 1 > longest_kept;
  }
  if (!any) return found;

  std::size_t numbers = 0;
  std::size_t i = 0;
  while (i < n) {
    const char c = p[i];
    if (c == '"') {
      // Skip the string; an escape hides the character after the backslash.
      for (++i; i < n && p[i] != '"'; ++i) {
        if (p[i] == '\\') ++i;
      }
      ++i;
    } else if (c == '-' || digit(c)) {
      const std::size_t start = i;
      if (c == '-') ++i;
      const std::size_t first_digit = i;
      while (i < n && digit(p[i])) ++i;
      const std::size_t digits_end = i;
      while (i < n && (digit(p[i]) || p[i] == '.' || p[i] == 'e' || p[i] == 'E' || p[i] == '+' ||
                       p[i] == '-'))
        ++i;
      if (i == digits_end && digits_end - first_digit > longest_kept && p[first_digit] != '0') {
        found.push_back(
            {numbers, QString::fromLatin1(p + start, static_cast<qsizetype>(i - start))});
      }
      ++numbers;
    } else {
      ++i;
    }
  }
  if (!found.empty()) {
    // Replace only now: the scan above read the constant view.
    char* w = bytes.data();
    std::size_t k = 0;
    numbers = 0;
    i = 0;
    while (i < n && k < found.size()) {
      const char c = w[i];
      if (c == '"') {
        for (++i; i < n && w[i] != '"'; ++i) {
          if (w[i] == '\\') ++i;
        }
        ++i;
      } else if (c == '-' || digit(c)) {
        const std::size_t start = i;
        if (c == '-') ++i;
        while (i < n && (digit(w[i]) || w[i] == '.' || w[i] == 'e' || w[i] == 'E' || w[i] == '+' ||
                         w[i] == '-'))
          ++i;
        if (found[k].number == numbers) {
          w[start] = '0';
          std::memset(w + start + 1, ' ', i - start - 1);
          ++k;
        }
        ++numbers;
      } else {
        ++i;
      }
    }
  }
  return found;
}

// Collects a project from the parser's events and stops at the first thing
// that is not a project: the document is never held as a tree, and every
// number reaches us with its own digits.
class project_reader {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  project_reader(const QByteArray& bytes, std::vector<long_integer> long_integers)
      : bytes_(bytes), long_integers_(std::move(long_integers)) {}

  bool null() { return on_other(QStringLiteral("null")); }
  bool boolean(bool value) {
    return on_other(value ? QStringLiteral("true") : QStringLiteral("false"));
  }
  bool number_integer(number_integer_t value) {
    if (auto digits = taken_out()) return on_text(std::move(*digits));
    return on_text(QString::number(value));
  }
  bool number_unsigned(number_unsigned_t value) {
    if (auto digits = taken_out()) return on_text(std::move(*digits));
    return on_text(QString::number(value));
  }
  bool number_float(number_float_t value, const string_t& token) {
    if (auto digits = taken_out()) return on_text(std::move(*digits));
    // An integer too long for 64 bits arrives here as a double; its own
    // token still holds every digit.
    if (token.find_first_of(".eE") == std::string::npos) {
      return on_text(QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size())));
    }
    return on_text(calc::number_text(value));
  }
  bool string(string_t& value) {
    return on_text(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  }
  bool binary(binary_t&) { return on_other(QStringLiteral("binary data")); }

  bool start_object(std::size_t) { return on_container(frame::kind::object_value); }
  bool start_array(std::size_t) { return on_container(frame::kind::array_value); }
  bool end_object() { return on_end(); }
  bool end_array() { return on_end(); }

  bool key(string_t& name) {
    if (!stack_.empty()) stack_.back().key = std::move(name);
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) {
    // The library counts the bytes read, the faulty one included.
    const qsizetype offset = position > 0 ? static_cast<qsizetype>(position) - 1 : 0;
    error_ = QStringLiteral("invalid JSON at %1: %2")
                 .arg(line_and_column(bytes_, offset), library_message(error.what()));
    return false;
  }

  const QString& error() const { return error_; }
  bool top_is_object() const { return top_object_; }
  bool has_rows() const { return has_rows_; }
  std::optional<project_context>& context() { return context_; }
  std::vector<QStringList>& rows() { return rows_; }

 private:
  struct frame {
    enum class kind { object_value, array_value };
    enum class role { top_object, context, rows, row, skipped } what;
    std::string key;  // the member being read, in objects
  };

  bool fail(QString reason) {
    error_ = std::move(reason);
    return false;
  }

  // The digits of the long integer taken out before parsing when the number
  // just reported stands for one.
  std::optional<QString> taken_out() {
    const std::size_t number = numbers_++;
    if (next_long_ >= long_integers_.size() || long_integers_[next_long_].number != number)
      return std::nullopt;
    return std::move(long_integers_[next_long_++].digits);
  }

  // Which context member a key names, or nullptr.
  QString* context_member(const std::string& key) {
    project_context& c = *context_;
    if (key == "project_name") return &c.project_name;
    if (key == "p_unit") return &c.p_unit;
    if (key == "phase") return &c.phase;
    if (key == "material") return &c.material;
    if (key == "core_type") return &c.core_type;
    if (key == "insulation") return &c.insulation;
    if (key == "formation") return &c.formation;
    return nullptr;
  }

  static QString quoted_key(const std::string& key) {
    return QStringLiteral("\"%1\"").arg(
        QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
  }

  // A string or a number.
  bool on_text(QString text) {
    if (stack_.empty())
      return fail(QStringLiteral("the document is neither an object nor an array"));
    frame& f = stack_.back();
    switch (f.what) {
      case frame::role::row:
        rows_.back().append(std::move(text));
        return true;
      case frame::role::rows:
        return fail(QStringLiteral("row %1 is not an array of cells").arg(rows_.size() + 1));
      case frame::role::context:
        if (QString* member = context_member(f.key)) *member = std::move(text);
        return true;
      case frame::role::top_object:
        if (f.key == "project_context")
          return fail(QStringLiteral("\"project_context\" is not an object"));
        if (f.key == "table_data")
          return fail(QStringLiteral("\"table_data\" is not an array of rows"));
        return true;
      case frame::role::skipped:
        return true;
    }
    return true;
  }

  // true, false, null and binary data: a value no project member holds.
  bool on_other(const QString& what) {
    if (stack_.empty())
      return fail(QStringLiteral("the document is neither an object nor an array"));
    frame& f = stack_.back();
    switch (f.what) {
      case frame::role::row:
        return fail(
            QStringLiteral("%1 is %2, not a text or a number")
                .arg(cell_place(rows_.size() - 1, static_cast<std::size_t>(rows_.back().size())),
                     what));
      case frame::role::rows:
        return fail(QStringLiteral("row %1 is not an array of cells").arg(rows_.size() + 1));
      case frame::role::context:
        if (context_member(f.key))
          return fail(QStringLiteral("the project context's %1 is %2, not a text")
                          .arg(quoted_key(f.key), what));
        return true;
      case frame::role::top_object:
        return on_text(QString());
      case frame::role::skipped:
        return true;
    }
    return true;
  }

  bool on_container(frame::kind kind) {
    const bool object = kind == frame::kind::object_value;
    if (stack_.empty()) {
      if (object) {
        top_object_ = true;
        stack_.push_back({frame::role::top_object, {}});
      } else {
        has_rows_ = true;
        stack_.push_back({frame::role::rows, {}});
      }
      return true;
    }
    frame& f = stack_.back();
    switch (f.what) {
      case frame::role::top_object:
        if (f.key == "project_context") {
          if (!object) return fail(QStringLiteral("\"project_context\" is not an object"));
          context_.emplace();  // a repeated member replaces the earlier one
          stack_.push_back({frame::role::context, {}});
          return true;
        }
        if (f.key == "table_data") {
          if (object) return fail(QStringLiteral("\"table_data\" is not an array of rows"));
          has_rows_ = true;
          rows_.clear();
          stack_.push_back({frame::role::rows, {}});
          return true;
        }
        stack_.push_back({frame::role::skipped, {}});
        return true;
      case frame::role::context:
        if (context_member(f.key)) {
          return fail(QStringLiteral("the project context's %1 is %2, not a text")
                          .arg(quoted_key(f.key),
                               object ? QStringLiteral("an object") : QStringLiteral("an array")));
        }
        stack_.push_back({frame::role::skipped, {}});
        return true;
      case frame::role::rows:
        if (object)
          return fail(QStringLiteral("row %1 is not an array of cells").arg(rows_.size() + 1));
        rows_.emplace_back();
        rows_.back().reserve(calc::stage_cell_count);
        stack_.push_back({frame::role::row, {}});
        return true;
      case frame::role::row:
        return fail(
            QStringLiteral("%1 is %2, not a text or a number")
                .arg(cell_place(rows_.size() - 1, static_cast<std::size_t>(rows_.back().size())),
                     object ? QStringLiteral("an object") : QStringLiteral("an array")));
      case frame::role::skipped:
        stack_.push_back({frame::role::skipped, {}});
        return true;
    }
    return true;
  }

  bool on_end() {
    const frame::role what = stack_.back().what;
    stack_.pop_back();
    if (what == frame::role::row) {
      const qsizetype count = rows_.back().size();
      if (count < calc::shown_cell_count) {
        return fail(QStringLiteral("row %1 has %2 cells; a row needs at least %3")
                        .arg(rows_.size())
                        .arg(count)
                        .arg(calc::shown_cell_count));
      }
    }
    return true;
  }

  const QByteArray& bytes_;
  std::vector<long_integer> long_integers_;
  std::size_t numbers_ = 0;    // numbers reported so far
  std::size_t next_long_ = 0;  // the next entry of long_integers_
  std::vector<frame> stack_;
  bool top_object_ = false;
  bool has_rows_ = false;
  std::optional<project_context> context_;
  std::vector<QStringList> rows_;
  QString error_;
};

QString totals_reason(const calc::totals_failure& f, const std::vector<QStringList>& rows) {
  const auto row = static_cast<std::size_t>(std::max(f.row, 0));
  if (f.what == calc::totals_failure::kind::short_row || f.cell < 0) {
    return QStringLiteral("row %1 has too few cells for the totals").arg(row + 1);
  }
  const auto cell = static_cast<std::size_t>(f.cell);
  QString text;
  if (row < rows.size() && cell < static_cast<std::size_t>(rows[row].size())) {
    text = rows[row][static_cast<qsizetype>(cell)];
  }
  return QStringLiteral("%1: \"%2\" is not a number").arg(cell_place(row, cell), text);
}

}  // namespace

result<project_data, QString> read_project(const QByteArray& bytes) {
  // The parser would skip a byte-order mark; a project file never has one.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    return failed{
        QStringLiteral("invalid JSON at line 1, column 1: the file starts with a byte-order mark")};
  }
  QByteArray text = bytes;  // shared, copied only when a long integer is taken out
  std::vector<long_integer> long_integers = take_long_integers(text);
  project_reader reader(text, std::move(long_integers));
  try {
    const char* begin = text.constData();
    if (!json::sax_parse(begin, begin + text.size(), &reader)) return failed{reader.error()};
  } catch (const std::exception& e) {
    return failed{QStringLiteral("cannot read the document: %1").arg(QString::fromUtf8(e.what()))};
  }
  if (reader.top_is_object() && !reader.has_rows()) {
    return failed{QStringLiteral("the document has no \"table_data\", so it holds no project")};
  }

  auto totals = calc::update_total(reader.rows());
  if (!totals) return failed{totals_reason(totals.error(), reader.rows())};

  project_data data;
  data.context = std::move(reader.context());
  data.rows = std::move(reader.rows());
  data.totals = std::move(totals).value();
  return data;
}

result<project_data, QString> load_project_file(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir())
    return failed{QStringLiteral("%1 is a folder, not a file").arg(info.fileName())};
  // Memory can run out for a file far larger than any project; that is a
  // failed load like any other, not the end of the program.
  try {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      return failed{QStringLiteral("cannot open %1: %2").arg(info.fileName(), file.errorString())};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      return failed{QStringLiteral("cannot read %1: %2").arg(info.fileName(), file.errorString())};
    }
    file.close();
    return read_project(bytes);
  } catch (const std::exception& e) {
    return failed{
        QStringLiteral("cannot read %1: %2").arg(info.fileName(), QString::fromUtf8(e.what()))};
  }
}

result<bool, QString> save_project_file(const QString& path, const project_context& context,
                                        const std::vector<QStringList>& rows) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return failed{
        QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString())};
  }
  bool written = false;
  try {
    written = emit_project(context, rows, platform_line_end(), [&file](const QByteArray& piece) {
      return file.write(piece) == piece.size();
    });
  } catch (const std::exception& e) {
    file.cancelWriting();
    return failed{QStringLiteral("cannot write %1: %2")
                      .arg(QFileInfo(path).fileName(), QString::fromUtf8(e.what()))};
  }
  if (!written) {
    const QString why = file.errorString();
    file.cancelWriting();
    return failed{QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), why)};
  }
  if (!file.commit()) {
    return failed{
        QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString())};
  }
  return true;
}

// ---------------------------------------------------------------------------
// Texts around the file

QString proposed_file_name(const QString& project_name) {
  return (project_name.isEmpty() ? QStringLiteral("Project") : project_name) +
         QStringLiteral(".tdn");
}

bool is_project_path(const QString& path) {
  return path.toLower().endsWith(QStringLiteral(".tdn"));
}

QString window_title(const QString& path) {
  return QStringLiteral("Tridano - %1").arg(QFileInfo(path).fileName());
}

QString load_failure_text(const QString& reason) {
  return QStringLiteral("Could not load data: %1").arg(reason);
}

QString save_failure_text(const QString& reason) {
  return QStringLiteral("Could not save project: %1").arg(reason);
}

}  // namespace project
