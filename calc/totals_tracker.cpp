#include "calc/totals_tracker.h"

#include "calc/compensated_sum.h"

namespace calc {

namespace {

stage_drops drops_of(const stage_record& stage) {
  const stage_numbers& n = stage.numbers();
  if (stage.cell_count() < shown_cell_count || !n.vd_volts || !n.vd_percent) return {};
  return {*n.vd_volts, *n.vd_percent, true};
}

}  // namespace

std::vector<stage_drops> read_drops(const std::vector<stage_record>& stages) {
  std::vector<stage_drops> read;
  read.reserve(capacity_for_table(stages.size()));
  for (const stage_record& stage : stages) read.push_back(drops_of(stage));
  return read;
}

totals_tracker::totals_tracker(const stage_list& list) : list_(list) { after_reset(); }

stage_drops totals_tracker::read(int row) const { return drops_of(list_.at(row).stage); }

void totals_tracker::expect(const table_identity& table, std::vector<stage_drops> drops) {
  expected_.emplace(table, std::move(drops));
}

void totals_tracker::count(const stage_drops& d, int sign) {
  if (!d.summed) failing_ += sign;
}

result<totals_line, totals_failure> totals_tracker::total() const {
  // A failure names the first failing row and cell: the rows are read again
  // for it, which only a table that cannot be totalled pays.
  if (failing_ > 0) return update_total(list_.rows());
  compensated_sum volts, percent;
  for (const stage_drops& d : drops_) {
    volts.add(d.volts);
    percent.add(d.percent);
  }
  return totals_line_of(volts.total(), percent.total());
}

void totals_tracker::before_insert(int first, int last) {
  pending_first_ = first;
  pending_last_ = last;
}

void totals_tracker::after_insert() {
  std::vector<stage_drops> added;
  added.reserve(static_cast<std::size_t>(pending_last_ - pending_first_) + 1);
  for (int row = pending_first_; row <= pending_last_; ++row) {
    added.push_back(read(row));
    count(added.back(), +1);
  }
  drops_.insert(drops_.begin() + pending_first_, added.begin(), added.end());
}

void totals_tracker::before_remove(int first, int last) {
  for (int row = first; row <= last; ++row) count(drops_[static_cast<std::size_t>(row)], -1);
  drops_.erase(drops_.begin() + first, drops_.begin() + last + 1);
}

void totals_tracker::after_remove() {}
void totals_tracker::before_reset() {}

void totals_tracker::after_reset() {
  const table_identity table = identity_of(list_.rows());
  if (expected_ && expected_->first == table && expected_->second.size() == table.size) {
    drops_ = std::move(expected_->second);
  } else {
    drops_.clear();
    drops_.reserve(capacity_for_table(list_.rows().size()));
    for (int row = 0; row < list_.size(); ++row) drops_.push_back(read(row));
  }
  expected_.reset();
  failing_ = 0;
  for (const stage_drops& d : drops_) count(d, +1);
}

void totals_tracker::cells_changed(int row) {
  stage_drops& d = drops_[static_cast<std::size_t>(row)];
  count(d, -1);
  d = read(row);
  count(d, +1);
}

}  // namespace calc
