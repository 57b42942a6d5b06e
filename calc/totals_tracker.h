#pragma once
// The totals line of a stage list, kept in step with it: told of every change
// the list reports, it reads only the rows that changed, and keeps each row's
// two drops side by side, so that the line is formed from a short array
// rather than from every row's record.

#include <vector>

#include "calc/stage_list.h"
#include "calc/totals.h"

namespace calc {

class totals_tracker : public stage_list_observer {
 public:
  // Reads every row of `list`; the list must outlive the tracker. The list's
  // observer forwards its changes here (a list has one observer).
  explicit totals_tracker(const stage_list& list);

  // The totals line of the rows as they stand: the same as update_total of
  // the list's rows, the same failure included.
  result<totals_line, totals_failure> total() const;

  void before_insert(int first, int last) override;
  void after_insert() override;
  void before_remove(int first, int last) override;
  void after_remove() override;
  void before_reset() override;
  void after_reset() override;
  void cells_changed(int row) override;

 private:
  // A row's VD (V) and VD (%) as its record read them; `summed` false when
  // the row is too short or either is not a number, so the totals fail.
  struct drops {
    double volts = 0, percent = 0;
    bool summed = false;
  };
  drops read(int row) const;
  void count(const drops& d, int sign);

  const stage_list& list_;
  std::vector<drops> drops_;
  int failing_ = 0;  // rows whose drops are not summed
  int pending_first_ = 0, pending_last_ = -1;
};

}  // namespace calc
