#pragma once
// The points of the network, worst first: name, cumulative drop in % and V,
// cable length from the source and the path; drops above the limit in the
// totals line's red.

#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "calc/network.h"

class network_points_model : public QAbstractTableModel {
 public:
  enum column : int { point, percent, volts, length, path, note, column_count };

  using QAbstractTableModel::QAbstractTableModel;

  // Shows this network's points in this order (indices into net->points).
  void set_network(std::shared_ptr<const calc::network> net, std::vector<int> order);
  // Recolours the drops against a new limit in %.
  void set_limit(double limit_percent);

  const calc::network* network() const { return net_.get(); }
  const std::vector<int>& order() const { return order_; }
  double limit() const { return limit_; }
  // The list position of a point (index into points), or -1.
  int position_of(int point_index) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::shared_ptr<const calc::network> net_;
  std::vector<int> order_;
  std::vector<int> position_;  // per point: its place in order_
  double limit_ = 5;
};
