#pragma once
// The ordered rows of the open project. Each row keeps an identity for as
// long as it exists, also when its cells are replaced; a selection holds
// these identities. A stage enters the list as a record whose numbers are
// read once, so nothing reads its cell texts again.
// The rows as they stand can be handed to another thread at no cost
// (snapshot): the list shares them until its next change, which first makes
// the rows its own again if the snapshot is still held.

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/stage_record.h"

namespace calc {

using row_id = std::uint64_t;

struct stage_list_row {
  row_id id;
  stage_record stage;
};

// The capacity for the per-row lists of a whole table that comes in at once
// (a load, an assign): room for a quarter more rows, so that the rows added
// afterwards do not move every row of a large table to a larger block, a
// pause of tens of milliseconds at 100,000 rows.
inline std::size_t capacity_for_table(std::size_t rows) { return rows + rows / 4 + 16; }

// Which whole table a list holds: its size and its first and last rows'
// identities, which no other table of the list can share while those rows
// live. A tracker knows by it that a table it read before, or one read
// elsewhere, is the one a reset brings.
struct table_identity {
  std::size_t size = 0;
  row_id first = 0, last = 0;
  friend bool operator==(const table_identity&, const table_identity&) = default;
};
table_identity identity_of(const std::vector<stage_list_row>& rows);

// Rows of these stages, in order, that are yet to be given their identities
// by the list they go into (stage_list::number_rows): the costly part of
// making rows, done where no list is at hand.
std::vector<stage_list_row> unnumbered_rows(std::vector<stage_record> stages);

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
  using shared_rows = std::shared_ptr<const std::vector<stage_list_row>>;

  int size() const { return static_cast<int>(rows_->size()); }
  bool empty() const { return rows_->empty(); }
  const stage_list_row& at(int index) const { return (*rows_)[static_cast<std::size_t>(index)]; }
  const std::vector<stage_list_row>& rows() const { return *rows_; }
  // The rows as they stand, unchanged for as long as the holder keeps them,
  // whatever the list goes through; taken in constant time, and safe to read
  // on any thread.
  shared_rows snapshot() const { return rows_; }
  // Position of the row with this identity, or -1.
  int index_of(row_id id) const;

  row_id append(stage_record stage);

  struct placed {
    int index;
    row_id id;
    bool replaced;  // true: the first selected row took the cells
  };
  // With a selection, the first selected row in list order takes the stage;
  // without one, the stage is appended.
  placed place(stage_record stage, const std::vector<row_id>& selected);

  // Removes every row whose identity is listed (unknown identities are ignored).
  void remove(const std::vector<row_id>& ids);
  // Removes the rows at positions first to last, both included, and hands
  // them over, so the caller decides when their stages are freed. Every
  // row taken comes as a reset, as swap_all takes them.
  std::vector<stage_list_row> take_range(int first, int last);
  // Removes every row.
  void clear();
  // A row of this stage with an identity of its own, not yet in the list.
  stage_list_row make_row(stage_record stage);
  // Rows with a fresh identity each, in order, not yet in the list.
  std::vector<stage_list_row> make_rows(std::vector<stage_record> stages);
  // Gives rows made elsewhere (unnumbered_rows, off the UI thread) a fresh
  // identity each, as make_rows does, without moving a row.
  std::vector<stage_list_row> number_rows(std::vector<stage_list_row> rows);
  // Inserts rows taken out before (or made by make_row) at `at`, keeping
  // their identities: what take_range took, insert puts back. Into an empty
  // list the rows come as a reset, as swap_all brings them.
  void insert(int at, std::vector<stage_list_row> rows);
  // Replaces every row by `rows` without copying any and hands the old
  // rows over: swap_all(swap_all(rows)) leaves the list as it was.
  std::vector<stage_list_row> swap_all(std::vector<stage_list_row> rows);
  // Gives the row at `index` this stage, keeping its identity, and hands
  // over the stage it held.
  stage_record swap_stage(int index, stage_record stage);
  // Removes every row, then appends these rows in order.
  void assign(std::vector<stage_record> stages);

  void set_observer(stage_list_observer* observer) { observer_ = observer; }

 private:
  // The rows to change: copied first when a snapshot still holds them.
  std::vector<stage_list_row>& own_rows();

  std::shared_ptr<std::vector<stage_list_row>> rows_ =
      std::make_shared<std::vector<stage_list_row>>();
  row_id next_id_ = 1;
  stage_list_observer* observer_ = nullptr;
};

}  // namespace calc
