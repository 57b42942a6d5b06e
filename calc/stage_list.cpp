#include "calc/stage_list.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <unordered_set>

namespace calc {

table_identity identity_of(const std::vector<stage_list_row>& rows) {
  if (rows.empty()) return {};
  return {rows.size(), rows.front().id, rows.back().id};
}

int stage_list::index_of(row_id id) const {
  const std::vector<stage_list_row>& rows = *rows_;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return static_cast<int>(i);
  return -1;
}

std::vector<stage_list_row>& stage_list::own_rows() {
  if (rows_.use_count() > 1) {
    // With the room a whole table gets, so that the change that follows
    // does not move every row once more.
    auto copy = std::make_shared<std::vector<stage_list_row>>();
    copy->reserve(capacity_for_table(rows_->size()));
    copy->assign(rows_->begin(), rows_->end());
    rows_ = std::move(copy);
  } else {
    // The last snapshot let go on another thread: what it read is done
    // before the rows change here.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *rows_;
}

row_id stage_list::append(stage_record stage) {
  const int at = size();
  if (observer_) observer_->before_insert(at, at);
  const row_id id = next_id_++;
  own_rows().push_back({id, std::move(stage)});
  if (observer_) observer_->after_insert();
  return id;
}

stage_list::placed stage_list::place(stage_record stage, const std::vector<row_id>& selected) {
  int first = -1;
  if (!selected.empty()) {
    std::unordered_set<row_id> wanted(selected.begin(), selected.end());
    for (std::size_t i = 0; i < rows_->size(); ++i) {
      if (wanted.count((*rows_)[i].id)) {
        first = static_cast<int>(i);
        break;
      }
    }
  }
  if (first < 0) {
    const row_id id = append(std::move(stage));
    return {size() - 1, id, false};
  }
  stage_list_row& row = own_rows()[static_cast<std::size_t>(first)];
  row.stage = std::move(stage);
  if (observer_) observer_->cells_changed(first);
  return {first, row.id, true};
}

void stage_list::remove(const std::vector<row_id>& ids) {
  if (ids.empty() || rows_->empty()) return;
  std::vector<stage_list_row>& rows = own_rows();
  std::unordered_set<row_id> doomed(ids.begin(), ids.end());
  // Remove contiguous blocks from the bottom up, so indices above stay valid.
  int i = size() - 1;
  while (i >= 0) {
    if (!doomed.count(rows[static_cast<std::size_t>(i)].id)) {
      --i;
      continue;
    }
    int last = i;
    while (i - 1 >= 0 && doomed.count(rows[static_cast<std::size_t>(i - 1)].id)) --i;
    if (observer_) observer_->before_remove(i, last);
    rows.erase(rows.begin() + i, rows.begin() + last + 1);
    if (observer_) observer_->after_remove();
    --i;
  }
}

std::vector<stage_list_row> stage_list::take_range(int first, int last) {
  std::vector<stage_list_row> taken;
  if (first < 0 || last < first || last >= size()) return taken;
  // Every row: handed over whole without moving one, as a reset, so that
  // an observer can keep what it knows of the table for its return.
  if (first == 0 && last == size() - 1) return swap_all({});
  if (observer_) observer_->before_remove(first, last);
  std::vector<stage_list_row>& rows = own_rows();
  taken.assign(std::make_move_iterator(rows.begin() + first),
               std::make_move_iterator(rows.begin() + last + 1));
  rows.erase(rows.begin() + first, rows.begin() + last + 1);
  if (observer_) observer_->after_remove();
  return taken;
}

void stage_list::clear() {
  if (observer_) observer_->before_reset();
  // A snapshot keeps the rows it holds; the list starts afresh.
  if (rows_.use_count() > 1)
    rows_ = std::make_shared<std::vector<stage_list_row>>();
  else
    own_rows().clear();
  if (observer_) observer_->after_reset();
}

stage_list_row stage_list::make_row(stage_record stage) { return {next_id_++, std::move(stage)}; }

std::vector<stage_list_row> stage_list::make_rows(std::vector<stage_record> stages) {
  std::vector<stage_list_row> made;
  made.reserve(capacity_for_table(stages.size()));
  for (stage_record& stage : stages) made.push_back({next_id_++, std::move(stage)});
  return made;
}

std::vector<stage_list_row> unnumbered_rows(std::vector<stage_record> stages) {
  std::vector<stage_list_row> made;
  made.reserve(stages.size());
  for (stage_record& stage : stages) made.push_back({0, std::move(stage)});
  return made;
}

std::vector<stage_list_row> stage_list::number_rows(std::vector<stage_list_row> rows) {
  for (stage_list_row& row : rows) row.id = next_id_++;
  return rows;
}

void stage_list::insert(int at, std::vector<stage_list_row> rows) {
  if (rows.empty() || at < 0 || at > size()) return;
  if (rows_->empty()) {
    // The whole table back at once, without moving a row; a view takes it
    // as a new table rather than as many thousand inserted rows.
    (void)swap_all(std::move(rows));
    return;
  }
  const int last = at + static_cast<int>(rows.size()) - 1;
  if (observer_) observer_->before_insert(at, last);
  std::vector<stage_list_row>& own = own_rows();
  own.insert(own.begin() + at, std::make_move_iterator(rows.begin()),
             std::make_move_iterator(rows.end()));
  if (observer_) observer_->after_insert();
}

std::vector<stage_list_row> stage_list::swap_all(std::vector<stage_list_row> rows) {
  if (observer_) observer_->before_reset();
  own_rows().swap(rows);
  if (observer_) observer_->after_reset();
  return rows;
}

stage_record stage_list::swap_stage(int index, stage_record stage) {
  std::swap(own_rows()[static_cast<std::size_t>(index)].stage, stage);
  if (observer_) observer_->cells_changed(index);
  return stage;
}

void stage_list::assign(std::vector<stage_record> stages) {
  if (observer_) observer_->before_reset();
  // The rows a snapshot holds stay with it; the old ones go here otherwise.
  rows_ = std::make_shared<std::vector<stage_list_row>>(make_rows(std::move(stages)));
  if (observer_) observer_->after_reset();
}

}  // namespace calc
