#include "app/cell_widths.h"

#include <algorithm>

#include "app/elide.h"
#include "calc/stage_columns.h"

namespace {

// A copy of `font` that shares nothing with it. Copies of a font share its
// loaded glyphs, which Qt keeps per thread: a copy used on another thread
// would replace them under the thread that shows it. Setting an attribute
// detaches the copy; setting it back leaves it measuring as `font` does.
QFont unshared(const QFont& font) {
  QFont own = font;
  const QFont::StyleStrategy strategy = own.styleStrategy();
  own.setStyleStrategy(strategy == QFont::PreferDefault ? QFont::PreferAntialias
                                                        : QFont::PreferDefault);
  own.setStyleStrategy(strategy);
  return own;
}

}  // namespace

text_widths& text_widths::operator=(const text_widths& other) {
  if (this == &other) return *this;
  font_ = other.font_;
  dpi_ = other.dpi_;
  limit_ = other.limit_;
  metrics_.reset();
  widths_ = other.widths_;
  return *this;
}

int text_widths::width(const QString& text) {
  if (const auto known = widths_.constFind(text); known != widths_.cend()) return *known;
  if (!metrics_) metrics_.emplace(unshared(font_));
  const int measured = bounded_advance(text, *metrics_, limit_);
  if (text.size() > longest_kept) return measured;
  if (widths_.size() >= kept_texts) widths_.clear();
  widths_.insert(text, measured);
  return measured;
}

void text_widths::add(const text_widths& other) {
  if (&other == this || !other.measures(font_, limit_)) return;
  if (widths_.size() + other.widths_.size() > kept_texts) widths_.clear();
  if (widths_.isEmpty()) {
    widths_ = other.widths_;
    return;
  }
  for (auto i = other.widths_.cbegin(); i != other.widths_.cend(); ++i)
    widths_.insert(i.key(), i.value());
}

std::vector<std::pair<int, int>> sampled_rows(int count) {
  constexpr int first_rows = 100, last_rows = 20;
  std::vector<std::pair<int, int>> ranges;
  if (count > 0) ranges.emplace_back(0, std::min(count, first_rows) - 1);
  if (count > first_rows) ranges.emplace_back(std::max(first_rows, count - last_rows), count - 1);
  return ranges;
}

QString shown_text(const calc::stage_record& stage, int column) {
  return stage.text(calc::stage_columns()[static_cast<std::size_t>(column)].shows);
}

void measure_sampled_cells(const std::vector<calc::stage_record>& rows, text_widths& widths) {
  const int columns = static_cast<int>(calc::stage_columns().size());
  for (const auto& [first, last] : sampled_rows(static_cast<int>(rows.size())))
    for (int r = first; r <= last; ++r)
      for (int c = 0; c < columns; ++c)
        widths.width(shown_text(rows[static_cast<std::size_t>(r)], c));
}
