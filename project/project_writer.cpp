#include "project/project_writer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <thread>

#include "calc/row_values.h"
#include "project/extra_data.h"
#include "project/json_text.h"

namespace project {

QByteArray platform_line_end() {
#ifdef Q_OS_WIN
  return QByteArrayLiteral("\r\n");
#else
  return QByteArrayLiteral("\n");
#endif
}

unsigned default_helper_threads() {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  return std::min(hardware - 1, 14u);
}

namespace {

// Takes one piece of the file's bytes; false stops the writing.
using consumer = std::function<bool(const QByteArray&)>;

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

void append_ascii(byte_sink& out, QStringView digits) {
  char* dst = out.room(digits.size());
  for (const QChar c : digits) *dst++ = static_cast<char>(c.unicode());
  out.advance(digits.size());
}

// A cell as row_value gives it: a JSON integer or a JSON string.
void append_cell(byte_sink& out, const QString& cell) {
  if (canonical_digits(cell)) return append_ascii(out, cell);
  if (may_be_whole(cell)) {
    const calc::cell_value v = calc::row_value(cell);
    if (v.integer) return append_ascii(out, v.text);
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

// The lines before the first row: the brace, the context, and the key
// "table_data" with its bracket (closed at once for an empty table).
QByteArray head_lines(const project_context& context, bool no_rows, const QByteArray& line_end) {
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
  if (no_rows) {
    head.put("    \"table_data\": []", 20);
  } else {
    head.put("    \"table_data\": [", 19);
    head.put(line_end);
  }
  return std::move(head).take();
}

const QStringList& cells_at(const std::vector<QStringList>& rows, std::size_t r) { return rows[r]; }
const QStringList& cells_at(const std::vector<calc::stage_record>& stages, std::size_t r) {
  return stages[r].cells();
}

// The lines of rows [first, last), each row followed by its comma when it is
// not the project's last row.
template <class rows_type>
QByteArray row_lines(const rows_type& rows, std::size_t first, std::size_t last,
                     const QByteArray& line_end) {
  // Rows made by the calculation take about 350 bytes.
  byte_sink out(static_cast<qsizetype>(last - first) * 384);
  const QByteArray cell_indent = QByteArray(12, ' ');
  for (std::size_t r = first; r < last; ++r) {
    const QStringList& cells = cells_at(rows, r);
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

// The closing bracket of "table_data" (when it holds rows), the extra data
// (for a project that holds some) and the last brace.
QByteArray tail_lines(const project_context& context, const std::vector<calc::stage_record>* stages,
                      bool no_rows, const QByteArray& line_end) {
  byte_sink tail(64);
  if (!no_rows) tail.put("    ]", 5);
  if (stages && holds_extra_data(context.extras, *stages))
    append_extra_data(tail, context.extras, *stages, line_end);
  tail.put(line_end);
  tail.put('}');
  return std::move(tail).take();
}

using piece_fn = std::function<QByteArray(std::size_t)>;

// Formats pieces first, first + stride, ... below count into their promises;
// once `stop` is set the rest are left empty.
void format_pieces(std::size_t first, std::size_t stride, std::size_t count, const piece_fn& piece,
                   std::vector<std::promise<QByteArray>>& promised, const std::atomic<bool>& stop) {
  for (std::size_t k = first; k < count; k += stride) {
    try {
      promised[k].set_value(stop ? QByteArray() : piece(k));
    } catch (...) {
      promised[k].set_exception(std::current_exception());
    }
  }
}

// Starts helper w (0 to helpers - 1) on pieces w+1, w+1+helpers, ...; when
// the system gives fewer threads than asked for, only those that started.
std::vector<std::thread> start_helpers(std::size_t count, std::size_t helpers,
                                       const piece_fn& piece,
                                       std::vector<std::promise<QByteArray>>& promised,
                                       const std::atomic<bool>& stop) {
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    for (std::size_t w = 0; w < helpers; ++w) {
      threads.emplace_back([&piece, &promised, &stop, w, count, helpers] {
        format_pieces(w + 1, helpers, count, piece, promised, stop);
      });
    }
  } catch (const std::exception&) {
    // Fewer threads than asked for: the caller formats the others' pieces.
  }
  return threads;
}

// Hands piece(0), piece(1), ... piece(count - 1) to `consume` in order until
// it returns false. Helper w formats pieces w+1, w+1+helpers, ... ahead of
// time while this thread formats piece 0 and then consumes the pieces as
// they finish. When the system gives fewer threads than asked for, this
// thread formats the pieces of those that did not start.
bool consume_in_order(std::size_t count, const piece_fn& piece, const consumer& consume,
                      std::size_t helpers) {
  helpers = std::min(helpers, count - 1);
  if (helpers == 0) {
    for (std::size_t k = 0; k < count; ++k) {
      if (!consume(piece(k))) return false;
    }
    return true;
  }
  std::vector<std::promise<QByteArray>> promised(count);
  std::vector<std::future<QByteArray>> done;
  done.reserve(count);
  for (auto& p : promised) done.push_back(p.get_future());
  std::atomic<bool> stop = false;
  std::vector<std::thread> threads = start_helpers(count, helpers, piece, promised, stop);
  const std::size_t started = threads.size();
  const auto join_all = [&] {
    stop = true;
    for (std::thread& t : threads) t.join();
  };
  bool ok = true;
  try {
    ok = consume(piece(0));
    for (std::size_t k = 1; ok && k < count; ++k) {
      ok = consume((k - 1) % helpers < started ? done[k].get() : piece(k));
    }
  } catch (...) {
    join_all();
    throw;
  }
  join_all();
  return ok;
}

const std::vector<calc::stage_record>* records_of(const std::vector<QStringList>&) {
  return nullptr;
}
const std::vector<calc::stage_record>* records_of(const std::vector<calc::stage_record>& stages) {
  return &stages;
}

// Hands the file's bytes to `consume` piece by piece, in order, until it
// returns false: the head, the rows in pieces of 2048, the tail. Rows given
// as cells alone hold no extra data.
template <class rows_type>
bool emit_project(const project_context& context, const rows_type& rows, const QByteArray& line_end,
                  const consumer& consume, unsigned helper_threads) {
  if (!consume(head_lines(context, rows.empty(), line_end))) return false;
  const auto tail = [&] {
    return consume(tail_lines(context, records_of(rows), rows.empty(), line_end));
  };
  if (rows.empty()) return tail();
  constexpr std::size_t rows_per_piece = 2048;
  const std::size_t piece_count = (rows.size() + rows_per_piece - 1) / rows_per_piece;
  const auto piece = [&](std::size_t k) {
    const std::size_t first = k * rows_per_piece;
    return row_lines(rows, first, std::min(rows.size(), first + rows_per_piece), line_end);
  };
  if (!consume_in_order(piece_count, piece, consume, helper_threads)) return false;
  return tail();
}

template <class rows_type>
result<done, QString> write_to(QIODevice& out, const project_context& context,
                               const rows_type& rows, const QByteArray& line_end,
                               unsigned helper_threads) {
  try {
    const bool written = emit_project(
        context, rows, line_end,
        [&out](const QByteArray& piece) { return out.write(piece) == piece.size(); },
        helper_threads);
    if (!written) return failed{out.errorString()};
  } catch (const std::exception& e) {
    return failed{QString::fromUtf8(e.what())};
  }
  return done{};
}

template <class rows_type>
QByteArray bytes_of(const project_context& context, const rows_type& rows,
                    const QByteArray& line_end) {
  QByteArray out;
  out.reserve(1024 + static_cast<qsizetype>(rows.size()) * 384);
  emit_project(
      context, rows, line_end,
      [&out](const QByteArray& piece) {
        out += piece;
        return true;
      },
      default_helper_threads());
  return out;
}

}  // namespace

result<done, QString> write_project(QIODevice& out, const project_context& context,
                                    const std::vector<QStringList>& rows,
                                    const QByteArray& line_end, unsigned helper_threads) {
  return write_to(out, context, rows, line_end, helper_threads);
}

QByteArray write_project(const project_context& context, const std::vector<QStringList>& rows,
                         const QByteArray& line_end) {
  return bytes_of(context, rows, line_end);
}

result<done, QString> write_project_stages(QIODevice& out, const project_context& context,
                                           const std::vector<calc::stage_record>& stages,
                                           const QByteArray& line_end, unsigned helper_threads) {
  return write_to(out, context, stages, line_end, helper_threads);
}

QByteArray write_project_stages(const project_context& context,
                                const std::vector<calc::stage_record>& stages,
                                const QByteArray& line_end) {
  return bytes_of(context, stages, line_end);
}

}  // namespace project
