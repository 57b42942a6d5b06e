#include "calc/network_tracker.h"

namespace calc {

network_tracker::network_tracker(const stage_list& list) : list_(list), rows_(list.rows()) {}

const network& network_tracker::current() const {
  if (stale_) {
    network_ = evaluate_network(rows_);
    stale_ = false;
  }
  return network_;
}

// The network's names share the readings' list; letting go of them before the
// readings take new names spares copying every name.
void network_tracker::let_go() const { network_ = network{}; }

void network_tracker::changed() {
  ++revision_;
  stale_ = true;
}

void network_tracker::before_insert(int first, int last) {
  pending_first_ = first;
  pending_last_ = last;
}

void network_tracker::after_insert() {
  let_go();
  rows_.insert(list_.rows(), pending_first_, pending_last_);
  changed();
}

// The rows are still in the list before the removal; their readings go with them.
void network_tracker::before_remove(int first, int last) { rows_.remove(first, last); }

void network_tracker::after_remove() { changed(); }

void network_tracker::before_reset() {}

void network_tracker::after_reset() {
  let_go();
  rows_.assign(list_.rows());
  changed();
}

void network_tracker::cells_changed(int row) {
  let_go();
  rows_.update(row, list_.at(row).cells);
  changed();
}

}  // namespace calc
