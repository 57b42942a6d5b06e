#pragma once
// The drop profile: cumulative cable length from the source (across) against
// the cumulative drop in % (up). The path to the chosen point is drawn
// highlighted over the other paths, and the limit as a red line.

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "calc/network.h"

class drop_profile_view : public QWidget {
 public:
  // At most this many paths, the worst ones, are drawn behind the chosen one.
  static constexpr int background_path_limit = 100;

  explicit drop_profile_view(QWidget* parent = nullptr);

  // Takes what to draw from the network: the paths to the first points of
  // `worst_first_order` faintly, the path to `point` (an index into
  // net.points, -1: none) highlighted, and the limit in %.
  void set_profile(const calc::network& net, const std::vector<int>& worst_first_order, int point,
                   double limit_percent);
  // Only the limit changes.
  void set_limit(double limit_percent);

  // What is drawn, in length (m) and drop (%).
  const std::vector<QPointF>& highlighted() const { return path_; }
  const QStringList& highlighted_names() const { return names_; }
  const std::vector<std::vector<QPointF>>& background() const { return others_; }
  double limit() const { return limit_; }

  QSize sizeHint() const override { return {640, 320}; }
  QSize minimumSizeHint() const override { return {320, 180}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QPointF> path_;
  QStringList names_;  // the source, then each point of the highlighted path
  std::vector<std::vector<QPointF>> others_;
  double limit_ = 5;
};
