#pragma once
// The ordered rows of the open project. Each row keeps an identity for as
// long as it exists, also when its cells are replaced; a selection holds
// these identities.

#include <QStringList>
#include <cstdint>
#include <vector>

namespace calc {

using row_id = std::uint64_t;

struct stage_list_row {
  row_id id;
  QStringList cells;
};

// Told of every change before and after it happens, so a view model can
// forward the change (begin/end insert, remove, reset; data changed).
class stage_list_observer {
 public:
  virtual ~stage_list_observer() = default;
  virtual void before_insert(int first, int last) = 0;
  virtual void after_insert() = 0;
  virtual void before_remove(int first, int last) = 0;
  virtual void after_remove() = 0;
  virtual void before_reset() = 0;
  virtual void after_reset() = 0;
  virtual void cells_changed(int row) = 0;
};

class stage_list {
 public:
  int size() const { return static_cast<int>(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  const stage_list_row& at(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  const std::vector<stage_list_row>& rows() const { return rows_; }
  // Position of the row with this identity, or -1.
  int index_of(row_id id) const;

  row_id append(QStringList cells);

  struct placed {
    int index;
    row_id id;
    bool replaced;  // true: the first selected row took the cells
  };
  // With a selection, the first selected row in list order takes the cells;
  // without one, the row is appended.
  placed place(QStringList cells, const std::vector<row_id>& selected);

  // Removes every row whose identity is listed (unknown identities are ignored).
  void remove(const std::vector<row_id>& ids);
  // Removes the rows at positions first to last, both included, and hands
  // them over, so the caller decides when their cells are freed.
  std::vector<stage_list_row> take_range(int first, int last);
  // Removes every row.
  void clear();
  // Removes every row, then appends these rows in order.
  void assign(std::vector<QStringList> rows);

  void set_observer(stage_list_observer* observer) { observer_ = observer; }

 private:
  std::vector<stage_list_row> rows_;
  row_id next_id_ = 1;
  stage_list_observer* observer_ = nullptr;
};

}  // namespace calc
