#pragma once
// The current-rating verdict of every row of a stage list, kept in step with
// it: told of every change the list reports, it rates again only the rows
// that changed, and keeps the counts of rows over their rating and of rows
// without one, so a window asks for them at no cost. The verdicts of a whole
// table that a reset takes out go with it and come back with it: the same
// table put back (an undo) is not rated again.

#include <cstdint>
#include <optional>
#include <vector>

#include "calc/current_rating.h"
#include "calc/installation.h"
#include "calc/kept_tables.h"
#include "calc/rating_tables.h"
#include "calc/stage_list.h"

namespace calc {

// What the rating tables say of a row's cable.
enum class rating_verdict : std::uint8_t { within, over, no_rating };

// The verdict of a rating: within, over (not within), or no rating.
rating_verdict verdict_of(const result<cable_rating, no_rating>& rating);

// "2 stages over their rating", "1 stage without a rating", joined by ", ";
// empty when every stage is within.
QString rating_counts_text(int over, int unrated);

// The verdict of each stage, a stage without conditions of its own rated
// under `defaults`: what a tracker of a list of these stages holds.
std::vector<rating_verdict> rate_stages(const rating_tables& tables,
                                        const std::vector<stage_record>& stages,
                                        const installation_conditions& defaults);

class rating_tracker : public stage_list_observer {
 public:
  // Rates every row of `list` with `tables`, a row without conditions of its
  // own under `defaults`; the list and the tables must outlive the tracker.
  rating_tracker(const stage_list& list, const rating_tables& tables,
                 installation_conditions defaults = {});

  // The conditions a row without its own is rated under; a change rates those rows again.
  void set_defaults(const installation_conditions& defaults);
  const installation_conditions& defaults() const { return defaults_; }

  // Verdicts formed elsewhere (rate_stages, off the UI thread) under
  // `defaults`: the next reset that brings the table `table` takes them
  // instead of rating its rows again (under other defaults by then, the rows
  // without conditions of their own are rated again).
  void expect(const table_identity& table, std::vector<rating_verdict> verdicts,
              const installation_conditions& defaults);

  rating_verdict verdict(int row) const { return verdicts_[static_cast<std::size_t>(row)]; }
  // The row's rating in full, rated afresh (one row: for its tooltip).
  result<cable_rating, no_rating> rating(int row) const;
  int over_count() const { return over_; }
  int unrated_count() const { return unrated_; }

  void before_insert(int first, int last) override;
  void after_insert() override;
  void before_remove(int first, int last) override;
  void after_remove() override;
  void before_reset() override;
  void after_reset() override;
  void cells_changed(int row) override;

 private:
  rating_verdict rate(int row) const;
  void count(rating_verdict v, int sign);
  void rate_all();

  // The verdicts of a table taken out, and the defaults they were rated under.
  struct kept_verdicts {
    std::vector<rating_verdict> verdicts;
    int over = 0, unrated = 0;
    installation_conditions defaults;
  };
  kept_tables<kept_verdicts> kept_;

  const stage_list& list_;
  const rating_tables& tables_;
  installation_conditions defaults_;
  std::vector<rating_verdict> verdicts_;
  int over_ = 0, unrated_ = 0;
  int pending_first_ = 0, pending_last_ = -1;
  // Verdicts formed elsewhere for the table a reset is about to bring.
  std::optional<std::pair<table_identity, kept_verdicts>> expected_;
};

}  // namespace calc
