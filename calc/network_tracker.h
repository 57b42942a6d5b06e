#pragma once
// The network of a stage list, kept in step with it: told of every change the
// list reports, it reads again only the rows that changed and evaluates the
// network when it is next asked for it.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "calc/kept_tables.h"
#include "calc/network.h"
#include "calc/stage_list.h"

namespace calc {

class network_tracker : public stage_list_observer {
 public:
  // Reads every row of `list`; the list must outlive the tracker. The list's
  // observer forwards its changes here (a list has one observer).
  explicit network_tracker(const stage_list& list);

  // The network of the rows as they stand now; a reader may keep it as long
  // as it likes, the tracker evaluates a new one after the next change.
  std::shared_ptr<const network> current() const;
  // How the points' limits are chosen; a change evaluates the network anew.
  void set_limits(const limit_settings& limits);
  const limit_settings& limits() const { return limits_; }
  // Counts the changes seen; a reader can tell whether its copy is stale.
  unsigned long long revision() const { return revision_; }
  // True when current() answers without evaluating.
  bool is_current() const { return !stale_; }
  // How many networks current() has evaluated itself, on its caller's
  // thread, rather than taken from elsewhere.
  unsigned long long evaluations() const { return evaluations_; }
  // The rows and limits as they stand, to evaluate elsewhere (see
  // network_rows::snapshot); its network belongs to revision().
  network_rows snapshot() const { return rows_.snapshot(); }
  // Takes a network evaluated elsewhere from the snapshot of `revision`; one
  // of an older revision is not taken. Gives back what it no longer holds:
  // the network it held before, or the one not taken.
  std::shared_ptr<const network> adopt(std::shared_ptr<const network> evaluated,
                                       unsigned long long revision);

  // Readings of a table made elsewhere (a load, off the UI thread), and its
  // network when evaluated with `limits`: the next reset that brings the
  // table `table` takes them instead of reading its rows again. Only the
  // newest such table is kept.
  void expect(const table_identity& table, network_rows rows,
              std::shared_ptr<const network> evaluated, const limit_settings& limits);

  // What the tracker let go of since last asked (the readings and networks
  // of tables it no longer keeps), for its owner to free where freeing many
  // thousand rows does not hold up a user.
  std::vector<std::shared_ptr<const void>> take_dropped() { return std::exchange(dropped_, {}); }

  void before_insert(int first, int last) override;
  void after_insert() override;
  void before_remove(int first, int last) override;
  void after_remove() override;
  void before_reset() override;
  void after_reset() override;
  void cells_changed(int row) override;

 private:
  void changed();

  // The readings and network of a whole table that a reset took out of the
  // list, so that the same table put back (an undo) is not read again.
  struct kept_table {
    network_rows rows;
    std::shared_ptr<const network> evaluated;  // none: not evaluated
    limit_settings limits;                     // the limits it was evaluated with
  };
  // Takes the readings and network of `table` in place of reading the list.
  void take(kept_table table);
  // Hands what is let go of to take_dropped().
  void drop(std::optional<kept_table> table);
  kept_tables<kept_table> kept_;
  std::optional<std::pair<table_identity, kept_table>> expected_;
  std::vector<std::shared_ptr<const void>> dropped_;

  const stage_list& list_;
  network_rows rows_;
  limit_settings limits_;
  int pending_first_ = 0, pending_last_ = -1;
  unsigned long long revision_ = 0;
  mutable std::shared_ptr<const network> network_;
  mutable bool stale_ = true;
  mutable unsigned long long evaluations_ = 0;
};

}  // namespace calc
