#pragma once
// The stage table's model: presents a calc::stage_list in the columns of
// calc::stage_columns(), every change forwarded as it happens, so the list is
// the model.
// It keeps the network of the rows in step too: a row's tooltip tells the
// drop reached at its To point, with its limit and verdict, and whether the
// row's drop is possible at all; the rows are numbered in the vertical
// heading, where a row that cannot be followed is marked. It keeps each row's
// current rating too: the tooltip says it, and a row over its rating or
// without one is marked (a warning icon in its first column and a background
// of its own), and the drops the totals line adds up.
// After a change the network is evaluated on a worker thread, once the event
// loop runs; the marks show the network last evaluated until the new one
// arrives.

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>
#include <optional>

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "app/background_release.h"
#include "app/network_worker.h"
#include "calc/network.h"
#include "calc/network_tracker.h"
#include "calc/rating_tables.h"
#include "calc/rating_tracker.h"
#include "calc/stage_list.h"
#include "calc/totals_tracker.h"

class stage_table_model : public QAbstractTableModel, public calc::stage_list_observer {
 public:
  // Observes `list` for as long as the model lives, rating its rows with
  // `tables` (which outlive the model).
  stage_table_model(calc::stage_list& list, const calc::rating_tables& tables,
                    QObject* parent = nullptr);
  // The same with rating tables of its own.
  explicit stage_table_model(calc::stage_list& list, QObject* parent = nullptr);
  ~stage_table_model() override;

  // The network of the rows as they stand; evaluated here and now when the
  // worker's is not in yet.
  std::shared_ptr<const calc::network> network() const { return tracker_.current(); }
  // Every row's rating verdict and the counts, as the rows stand.
  const calc::rating_tracker& ratings() const { return ratings_; }
  // The totals line of the rows as they stand.
  const calc::totals_tracker& totals() const { return totals_; }
  // The rating tables the rows are rated with.
  const calc::rating_tables& rating_tables() const { return tables_; }
  // Rates the rows without conditions of their own under these, and shows it.
  void set_default_conditions(const calc::installation_conditions& conditions);
  // The network last shown: that of the rows as they stand once
  // network_shown() is true; null before the first one arrives.
  const std::shared_ptr<const calc::network>& shown_network() const { return shown_; }
  // True when what the views show (marks, the listeners of
  // on_network_shown) is the network of the rows as they stand.
  bool network_shown() const { return shown_revision_ == tracker_.revision() && shown_; }
  // Calls `listener` on the UI thread each time a newly evaluated network is
  // shown, in the order they were added, for as long as `owner` lives.
  void on_network_shown(const QObject* owner, std::function<void()> listener);
  // How many networks were evaluated on the UI thread (a tooltip or
  // network() asked before the worker's was in), not on the worker.
  unsigned long long networks_evaluated_here() const { return tracker_.evaluations(); }
  // How the points' limits are chosen; a change is told as a change of every
  // row's tooltip.
  void set_limits(const calc::limit_settings& limits);
  const calc::limit_settings& limits() const { return tracker_.limits(); }
  // The readings, network, rating verdicts and drops of a table made off
  // the UI thread (a load): the reset that brings `table` shows them without
  // reading or rating its rows again. The network is taken when the limits
  // are still `limits` then, the verdicts when the default conditions are
  // still `defaults`.
  void expect_table(const calc::table_identity& table, calc::network_rows rows,
                    std::shared_ptr<const calc::network> evaluated,
                    const calc::limit_settings& limits, std::vector<calc::rating_verdict> verdicts,
                    const calc::installation_conditions& defaults,
                    std::vector<calc::stage_drops> drops);
  // The mark beside the number of a row that cannot be followed.
  static inline const QString not_followed_mark = QStringLiteral("⚠");

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void before_insert(int first, int last) override;
  void after_insert() override;
  void before_remove(int first, int last) override;
  void after_remove() override;
  void before_reset() override;
  void after_reset() override;
  void cells_changed(int row) override;

 private:
  // The mark of a row over a limit.
  const QIcon& warning_icon() const;
  // After a change: the network is evaluated once the event loop runs.
  void network_changed();
  // Hands the rows as they stand to the worker, unless their network is in
  // or there are none.
  void evaluate_later();
  // Shows the network of `revision` when the rows still stand so.
  void show_network(std::shared_ptr<const calc::network> evaluated, unsigned long long revision);
  // Where the row's To point stands in the network, and a note when its
  // drop cannot happen in that cable.
  QString row_tooltip(int row) const;

  // Both public constructors: rating with `given`, or with `own` when none is given.
  stage_table_model(calc::stage_list& list, std::unique_ptr<const calc::rating_tables> own,
                    const calc::rating_tables* given, QObject* parent);

  calc::stage_list& list_;
  calc::network_tracker tracker_;
  std::unique_ptr<const calc::rating_tables> own_tables_;  // none when given tables
  const calc::rating_tables& tables_;
  calc::rating_tracker ratings_;
  calc::totals_tracker totals_;
  // The mark of a row over a limit, from the style; see warning_icon().
  mutable std::optional<QIcon> warning_icon_;
  std::shared_ptr<const calc::network> shown_;
  struct network_listener {
    QPointer<const QObject> owner;
    std::function<void()> call;
  };
  std::vector<network_listener> network_listeners_;
  unsigned long long shown_revision_ = 0;
  QTimer evaluate_timer_;
  // Frees the networks given up, off the UI thread.
  background_release released_;
  // Last, so that it is joined before anything it posts to goes.
  network_worker worker_;
};
