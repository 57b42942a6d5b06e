#pragma once
// The totals line of a stage list, kept in step with it: told of every change
// the list reports, it reads only the rows that changed, and keeps each row's
// two drops side by side, so that the line is formed from a short array
// rather than from every row's record.

#include <optional>
#include <utility>
#include <vector>

#include "calc/stage_list.h"
#include "calc/totals.h"

namespace calc {

// A row's VD (V) and VD (%) as its record reads them; `summed` false when
// the row is too short or either is not a number, so the totals fail.
struct stage_drops {
  double volts = 0, percent = 0;
  bool summed = false;
};

// The drops of each stage: what a tracker of a list of these stages reads.
std::vector<stage_drops> read_drops(const std::vector<stage_record>& stages);

class totals_tracker : public stage_list_observer {
 public:
  // Reads every row of `list`; the list must outlive the tracker. The list's
  // observer forwards its changes here (a list has one observer).
  explicit totals_tracker(const stage_list& list);

  // The totals line of the rows as they stand: the same as update_total of
  // the list's rows, the same failure included.
  result<totals_line, totals_failure> total() const;

  // Drops read elsewhere (read_drops, off the UI thread): the next reset
  // that brings the table `table` takes them instead of reading its rows.
  void expect(const table_identity& table, std::vector<stage_drops> drops);

  void before_insert(int first, int last) override;
  void after_insert() override;
  void before_remove(int first, int last) override;
  void after_remove() override;
  void before_reset() override;
  void after_reset() override;
  void cells_changed(int row) override;

 private:
  stage_drops read(int row) const;
  void count(const stage_drops& d, int sign);

  const stage_list& list_;
  std::vector<stage_drops> drops_;
  int failing_ = 0;  // rows whose drops are not summed
  int pending_first_ = 0, pending_last_ = -1;
  std::optional<std::pair<table_identity, std::vector<stage_drops>>> expected_;
};

}  // namespace calc
