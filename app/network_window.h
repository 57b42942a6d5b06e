#pragma once
// "Drop along the network": the sources, the points worst first with their
// own stage's and cumulative drop, limit and verdict, voltage and path, those
// above their limit in the totals line's red (also when chosen); the rows
// that cannot be followed with their reason, apart from the followed rows
// that are marked; the drop profile of the chosen point. It follows the
// stage table as rows change, with the networks its worker evaluates.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calc/network.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;
class drop_profile_view;
class network_points_model;
class stage_table_model;

class network_window : public QWidget {
 public:
  // The caption of the window and of the menu entry that opens it.
  static inline const QString title = QStringLiteral("Drop along the network");
  // Issues listed before the list says how many more there are.
  static constexpr int listed_issues = 200;
  // Sources named before the line says how many more there are.
  static constexpr qsizetype listed_sources = 20;
  // The largest own limit a project keeps, in %.
  static constexpr double max_own_limit = 100;

  // Follows `table`'s rows for as long as both exist; a window of its own
  // above `parent`.
  network_window(stage_table_model& table, QWidget* parent);
  ~network_window() override;

  // The project's own limit in %, which holds for every point: the field's
  // number above 0 and at most 100, or the last one it held when its text is
  // no such number; none while the field is empty, when each point has its
  // circuit's limit.
  std::optional<double> own_limit() const;
  // The point whose path the profile draws; empty when there is none.
  QString chosen_point() const;
  // Chooses the point of that name in the list, as a click on it would.
  bool choose_point(const QString& name);

  // Told of every own limit the field sets (none: the field was emptied).
  std::function<void(std::optional<double>)> on_own_limit;

  // Shows the network that the table shows; called each time the table's
  // worker has evaluated one after a change, however many rows changed.
  void refresh();

  QTableView* points_view() const { return points_; }
  network_points_model* points_model() const { return model_.get(); }
  drop_profile_view* profile() const { return profile_; }
  QLineEdit* limit_field() const { return limit_field_; }
  // The rows that cannot be followed, and apart from them the followed rows
  // that are marked.
  QListWidget* issues_view() const { return issues_; }
  QListWidget* marked_view() const { return marked_; }
  QLabel* worst_label() const { return worst_; }
  QLabel* sources_label() const { return sources_; }

 private:
  void limit_edited(const QString& text);
  void chosen_changed();
  void show_worst();
  void show_sources();
  void show_issues();
  // The point chosen in the list, as an index into the network's points; -1: none.
  int chosen_index() const;
  // Chooses a point by its index into the network's points.
  bool choose_index(int point);
  // The point kept chosen from before the refresh, or -1.
  int kept_point() const;

  stage_table_model& table_;
  std::unique_ptr<network_points_model> model_;
  std::shared_ptr<const calc::network> net_;
  QLineEdit* limit_field_ = nullptr;
  QLabel* worst_ = nullptr;
  QTableView* points_ = nullptr;
  drop_profile_view* profile_ = nullptr;
  QLabel* sources_ = nullptr;
  QLabel* issues_title_ = nullptr;
  QListWidget* issues_ = nullptr;
  QLabel* marked_title_ = nullptr;
  QListWidget* marked_ = nullptr;
  // The chosen point's name, kept across refreshes so that it stays chosen;
  // also as its id among the names the network shares with the table's rows,
  // which find it again without comparing texts while those names last.
  QString chosen_name_;
  std::shared_ptr<const calc::name_list> chosen_names_;
  int chosen_id_ = -1;
};
