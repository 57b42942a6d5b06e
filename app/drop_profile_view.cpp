#include "app/drop_profile_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "app/elide.h"
#include "app/theme.h"
#include "calc/axis_ticks.h"
#include "calc/number.h"
#include "calc/totals.h"

namespace {

constexpr std::size_t labelled_points = 12;  // more points on the path: only the last is named

bool drawable(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

}  // namespace

drop_profile_view::drop_profile_view(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("drop_profile"));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void drop_profile_view::set_profile(const calc::network& net,
                                    const std::vector<int>& worst_first_order, int point) {
  path_.clear();
  names_.clear();
  above_.clear();
  others_.clear();
  const auto point_at = [&net](int p) -> const calc::network_point& {
    return net.points[static_cast<std::size_t>(p)];
  };
  const std::vector<calc::profile_step> steps = calc::drop_profile(net, point);
  limit_ = steps.empty() ? NAN : point_at(point).limit;
  for (const calc::profile_step& step : steps) {
    path_.emplace_back(step.length, step.percent);
    names_ << (step.point < 0 ? net.source_of(point_at(point)) : net.name_of(point_at(step.point)));
    above_.push_back(step.point >= 0 && point_at(step.point).above_limit);
  }
  // Each path behind is drawn from where it leaves one already drawn, so a
  // shared feeder is drawn once and a deep network costs no more than its rows.
  std::vector<unsigned char> drawn(net.points.size(), 0);
  const std::size_t count =
      std::min(worst_first_order.size(), static_cast<std::size_t>(background_path_limit));
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<QPointF> piece;
    int p = worst_first_order[i];
    while (p >= 0 && !drawn[static_cast<std::size_t>(p)]) {
      drawn[static_cast<std::size_t>(p)] = 1;
      piece.emplace_back(point_at(p).length, point_at(p).percent);
      p = calc::feeder_point(net, p);
    }
    if (piece.empty()) continue;
    if (p < 0) {
      piece.emplace_back(0, 0);  // down to the source
    } else {
      piece.emplace_back(point_at(p).length, point_at(p).percent);
    }
    std::reverse(piece.begin(), piece.end());
    others_.push_back(std::move(piece));
  }
  update();
}

// The plot's area and the scales from length and drop to the screen.
struct drop_profile_view::frame {
  QRectF plot;
  double max_length = 1, max_percent = 1;
  QColor text, faint, grid, over, accent;

  QPointF to_screen(const QPointF& p) const {
    return {plot.left() + p.x() / max_length * plot.width(),
            plot.bottom() - p.y() / max_percent * plot.height()};
  }
};

drop_profile_view::frame drop_profile_view::frame_for(const QFontMetrics& metrics) const {
  frame f;
  f.text = palette().color(QPalette::Text);
  f.faint = f.text;
  f.faint.setAlphaF(0.25f);
  f.grid = f.text;
  f.grid.setAlphaF(0.08f);
  f.over = QColor(calc::total_colour_over);
  f.accent = QColor(accent_blue);
  // The ranges: everything drawn, the limit included.
  double max_length = 0, max_percent = std::isfinite(limit_) ? limit_ : 0;
  const auto widen = [&](const QPointF& p) {
    if (!drawable(p)) return;
    max_length = std::max(max_length, p.x());
    max_percent = std::max(max_percent, p.y());
  };
  for (const QPointF& p : path_) widen(p);
  for (const auto& piece : others_)
    for (const QPointF& p : piece) widen(p);
  f.max_length = max_length > 0 ? max_length : 1;
  f.max_percent = (max_percent > 0 ? max_percent : 1) * 1.1;
  f.plot = QRectF(
      QPointF(metrics.horizontalAdvance(QStringLiteral("000.00")) + 18.0, metrics.height() + 6.0),
      QPointF(width() - 16.0, height() - 2.5 * metrics.height() - 8));
  return f;
}

void drop_profile_view::draw_axes(QPainter& painter, const frame& f) const {
  const QFontMetrics metrics(font());
  const double x_step = calc::tick_step(f.max_length, 6),
               y_step = calc::tick_step(f.max_percent, 6);
  for (double x = 0; x <= f.max_length + x_step * 1e-9; x += x_step) {
    const double sx = f.to_screen({x, 0}).x();
    painter.setPen(QPen(f.grid, 1));
    painter.drawLine(QPointF(sx, f.plot.top()), QPointF(sx, f.plot.bottom()));
    painter.setPen(f.text);
    const QString label = calc::tick_text(x, x_step);
    painter.drawText(
        QPointF(sx - metrics.horizontalAdvance(label) / 2.0, f.plot.bottom() + metrics.height()),
        label);
  }
  for (double y = 0; y <= f.max_percent + y_step * 1e-9; y += y_step) {
    const double sy = f.to_screen({0, y}).y();
    painter.setPen(QPen(f.grid, 1));
    painter.drawLine(QPointF(f.plot.left(), sy), QPointF(f.plot.right(), sy));
    painter.setPen(f.text);
    const QString label = calc::tick_text(y, y_step);
    painter.drawText(QPointF(f.plot.left() - 6 - metrics.horizontalAdvance(label),
                             sy + metrics.ascent() / 2.0 - 1),
                     label);
  }
  painter.setPen(f.text);
  painter.drawLine(f.plot.bottomLeft(), f.plot.bottomRight());
  painter.drawLine(f.plot.bottomLeft(), f.plot.topLeft());
  const QString x_title = QStringLiteral("Route length from the source (m)");
  painter.drawText(QPointF(f.plot.center().x() - metrics.horizontalAdvance(x_title) / 2.0,
                           height() - metrics.descent() - 4),
                   x_title);
  painter.drawText(QPointF(4, metrics.ascent() + 2), QStringLiteral("Drop (%)"));
  if (!names_.isEmpty()) {
    const QString title = elide_to_fit(names_.join(QStringLiteral(" → ")), metrics,
                                       static_cast<int>(f.plot.width() * 0.8), Qt::ElideMiddle);
    painter.drawText(
        QPointF(f.plot.right() - metrics.horizontalAdvance(title), metrics.ascent() + 2), title);
  }
}

// One-pixel lines as polylines: a few hundred of them draw in well under a
// millisecond.
void drop_profile_view::draw_background(QPainter& painter, const frame& f) const {
  QPen behind(f.faint, 0);
  behind.setCosmetic(true);
  painter.setPen(behind);
  QPolygonF polyline;
  for (const auto& piece : others_) {
    polyline.clear();
    for (const QPointF& p : piece) {
      if (drawable(p)) {
        polyline << f.to_screen(p);
      } else if (!polyline.isEmpty()) {
        painter.drawPolyline(polyline);
        polyline.clear();
      }
    }
    if (polyline.size() > 1) painter.drawPolyline(polyline);
  }
}

void drop_profile_view::draw_limit(QPainter& painter, const frame& f) const {
  if (!std::isfinite(limit_)) return;
  const QFontMetrics metrics(font());
  const double sy = f.to_screen({0, limit_}).y();
  painter.setPen(QPen(f.over, 2, Qt::DashLine));
  painter.drawLine(QPointF(f.plot.left(), sy), QPointF(f.plot.right(), sy));
  const QString label = QStringLiteral("Limit %1 %").arg(calc::fixed_text(limit_, 2));
  painter.drawText(
      QPointF(f.plot.right() - metrics.horizontalAdvance(label) - 4, sy - metrics.descent() - 2),
      label);
}

// Names first, the path and its points over them.
void drop_profile_view::draw_labels(QPainter& painter, const frame& f) const {
  const QFontMetrics metrics(font());
  for (std::size_t i = 1; i < path_.size(); ++i) {
    const QPointF& p = path_[i];
    // The source is named in the title; a long path names only its end.
    if (!drawable(p) || (path_.size() > labelled_points && i + 1 != path_.size())) continue;
    const QPointF s = f.to_screen(p);
    // A point's name takes at most half the plot.
    const QString name = elide_to_fit(names_.value(static_cast<int>(i)), metrics,
                                      static_cast<int>(f.plot.width() / 2));
    const QString label = QStringLiteral("%1 %2 %").arg(name, calc::fixed_text(p.y(), 2));
    // Above and to the left of its point, clear of a rising path; to the
    // right where the plot's left edge is too near. A ground of its own keeps
    // the lines behind apart from it.
    const double w = metrics.horizontalAdvance(label);
    const double lx = s.x() - 8 - w >= f.plot.left() + 2 ? s.x() - 8 - w : s.x() + 8;
    const QRectF box(lx - 3, s.y() - 8 - metrics.ascent(), w + 6, metrics.height());
    QColor ground = palette().color(QPalette::Base);
    ground.setAlphaF(0.85f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(above_[i] ? f.over : f.text);
    painter.drawText(QPointF(lx, s.y() - 8), label);
  }
}

void drop_profile_view::draw_path(QPainter& painter, const frame& f) const {
  QPainterPath line;
  bool started = false;
  for (const QPointF& p : path_) {
    if (!drawable(p)) {
      started = false;
      continue;
    }
    started ? line.lineTo(f.to_screen(p)) : line.moveTo(f.to_screen(p));
    started = true;
  }
  painter.setPen(QPen(f.accent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(line);
  painter.setPen(Qt::NoPen);
  for (std::size_t i = 0; i < path_.size(); ++i) {
    if (!drawable(path_[i])) continue;
    painter.setBrush(above_[i] ? f.over : f.accent);
    painter.drawEllipse(f.to_screen(path_[i]), 4, 4);
  }
}

void drop_profile_view::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font());
  const frame f = frame_for(QFontMetrics(font()));
  if (f.plot.width() < 20 || f.plot.height() < 20) return;
  draw_axes(painter, f);
  // The paths behind, then the limit, then the chosen path on top.
  draw_background(painter, f);
  draw_limit(painter, f);
  if (path_.empty()) {
    painter.setPen(f.text);
    painter.drawText(f.plot, Qt::AlignCenter, QStringLiteral("Choose a point to draw its path"));
    return;
  }
  draw_labels(painter, f);
  draw_path(painter, f);
}
