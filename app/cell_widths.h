#pragma once
// The widths of the stage table's cells: which rows it measures for its
// columns, and the widths of texts kept per font, so that a table measuring
// texts it measured before (a reset, a load of the file shown) looks them up.
// Nothing here needs a widget: a load measures its rows on its worker.

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "calc/stage_record.h"

// The widths of texts in one font, measured as bounded_advance measures
// them, up to a limit; each text is measured once. An object is used on one
// thread at a time, any thread: a copy handed to another thread measures
// there with fonts of its own.
class text_widths {
 public:
  text_widths() = default;
  text_widths(const QFont& font, int limit) : font_(font), dpi_(dpi_of(font)), limit_(limit) {}
  text_widths(const text_widths& other)
      : font_(other.font_), dpi_(other.dpi_), limit_(other.limit_), widths_(other.widths_) {}
  text_widths& operator=(const text_widths& other);
  text_widths(text_widths&& other) noexcept = default;
  text_widths& operator=(text_widths&& other) noexcept = default;

  // True when these are widths in `font`, up to `limit`.
  bool measures(const QFont& font, int limit) const {
    return limit == limit_ && dpi_ == dpi_of(font) && font == font_;
  }
  // bounded_advance(text, QFontMetrics(font), limit).
  int width(const QString& text);
  // Keeps the widths `other` measured too when they are in the same font
  // and up to the same limit; other widths are left out.
  void add(const text_widths& other);
  const QFont& font() const { return font_; }
  int limit() const { return limit_; }

 private:
  static qreal dpi_of(const QFont& font) { return QFontMetricsF(font).fontDpi(); }
  // Room for the texts of a few samples of rows; a longer text is measured
  // each time (no further than the limit), so that none is held here.
  static constexpr qsizetype kept_texts = 4096;
  static constexpr qsizetype longest_kept = 256;

  QFont font_;
  qreal dpi_ = 0;
  int limit_ = 0;
  std::optional<QFontMetrics> metrics_;  // made by the thread that measures
  QHash<QString, int> widths_;
};

// The rows whose cells give the columns' wanted widths, as [first, last]
// ranges of row numbers (empty ones left out): a sample (the first hundred
// and the last twenty) keeps a long table as cheap to measure as a short one.
std::vector<std::pair<int, int>> sampled_rows(int count);

// The cell a column of the table shows, as the table's model gives it.
QString shown_text(const calc::stage_record& stage, int column);

// Measures the texts of the sampled rows' cells into `widths`.
void measure_sampled_cells(const std::vector<calc::stage_record>& rows, text_widths& widths);
