#include "calc/network_tracker.h"

#include <utility>

namespace calc {

network_tracker::network_tracker(const stage_list& list) : list_(list), rows_(list.rows()) {}

std::shared_ptr<const network> network_tracker::current() const {
  if (stale_) {
    network_ = std::make_shared<const network>(evaluate_network(rows_, limits_));
    stale_ = false;
    ++evaluations_;
  }
  return network_;
}

std::shared_ptr<const network> network_tracker::adopt(std::shared_ptr<const network> evaluated,
                                                      unsigned long long revision) {
  if (revision != revision_ || !evaluated) return evaluated;
  stale_ = false;
  return std::exchange(network_, std::move(evaluated));
}

void network_tracker::set_limits(const limit_settings& limits) {
  limits_ = limits;
  changed();
}

void network_tracker::changed() {
  ++revision_;
  stale_ = true;
}

void network_tracker::before_insert(int first, int last) {
  pending_first_ = first;
  pending_last_ = last;
}

void network_tracker::after_insert() {
  rows_.insert(list_.rows(), pending_first_, pending_last_);
  changed();
}

void network_tracker::before_remove(int first, int last) {
  pending_first_ = first;
  pending_last_ = last;
}

void network_tracker::after_remove() {
  rows_.remove(pending_first_, pending_last_);
  changed();
}

void network_tracker::drop(std::optional<kept_table> table) {
  if (table) dropped_.push_back(std::make_shared<const kept_table>(std::move(*table)));
}

void network_tracker::expect(const table_identity& table, network_rows rows,
                             std::shared_ptr<const network> evaluated,
                             const limit_settings& limits) {
  if (expected_) drop(std::move(expected_->second));
  expected_.emplace(table, kept_table{std::move(rows), std::move(evaluated), limits});
}

void network_tracker::before_reset() {
  drop(kept_.keep(identity_of(list_.rows()), kept_table{std::exchange(rows_, network_rows()),
                                                        stale_ ? nullptr : network_, limits_}));
}

void network_tracker::after_reset() {
  const table_identity key = identity_of(list_.rows());
  std::optional<std::pair<table_identity, kept_table>> expected =
      std::exchange(expected_, std::nullopt);
  if (expected && expected->first == key && key.size > 0) {
    take(std::move(expected->second));
    return;
  }
  if (expected) drop(std::move(expected->second));
  std::optional<kept_table> table = kept_.take(key);
  if (!table) {
    rows_.assign(list_.rows());
    changed();
    return;
  }
  take(std::move(*table));
}

void network_tracker::take(kept_table table) {
  rows_ = std::move(table.rows);
  const bool same_limits =
      table.limits.supply == limits_.supply && table.limits.own_limit == limits_.own_limit;
  changed();
  if (same_limits && table.evaluated) {
    if (network_) dropped_.push_back(std::move(network_));
    network_ = std::move(table.evaluated);
    stale_ = false;
  }
}

void network_tracker::cells_changed(int row) {
  rows_.update(row, list_.at(row).stage);
  changed();
}

}  // namespace calc
