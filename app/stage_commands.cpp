/*
 * Makes the stage list's edits undoable by moving rows between the list and the command.
 * Constructors only store; pushing a command on a QUndoStack calls redo(), which makes the change
 * the first time. Each redo or undo of the three list commands ends with scope_.changed(), which
 * must hold a callable.
 */
#include "app/stage_commands.h"

#include <utility>

namespace {

// From this many rows on, a dropped command's rows are freed on the release thread.
constexpr std::size_t rows_freed_aside = 1000;

template <class T>
void drop(background_release& release, T& held, std::size_t rows) {
  if (rows >= rows_freed_aside) release.release(std::move(held));
}

}  // namespace

blocks_command::blocks_command(history_scope scope, kind what, std::vector<row_block> blocks,
                               const QString& text)
    : QUndoCommand(text), scope_(std::move(scope)), what_(what), blocks_(std::move(blocks)) {}

blocks_command::~blocks_command() {
  // Counted over all blocks: two of 600 rows make 1200 and go aside together.
  std::size_t held = 0;
  for (const row_block& block : blocks_) held += block.rows.size();
  drop(scope_.release, blocks_, held);
}

void blocks_command::redo() {
  if (what_ == kind::insert)
    put_back();
  else
    take_out();
  scope_.changed();
}

void blocks_command::undo() {
  if (what_ == kind::insert)
    take_out();
  else
    put_back();
  scope_.changed();
}

void blocks_command::put_back() {
  // Top down: each block's position counts the blocks above it as present.
  for (row_block& block : blocks_) scope_.stages.insert(block.at, std::move(block.rows));
  // A moved-from vector has no promised size; emptied, it adds nothing to the destructor's count.
  for (row_block& block : blocks_) block.rows = {};
}

// The last row is inclusive: at 4, count 3 takes rows 4 to 6. Inserting blocks need count too,
// since undo relies on it.
void blocks_command::take_out() {
  // Bottom up, so the positions above stay valid.
  for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block)
    block->rows = scope_.stages.take_range(block->at, block->at + block->count - 1);
}

swap_rows_command::swap_rows_command(history_scope scope, std::vector<calc::stage_list_row> rows,
                                     std::function<void()> also, const QString& text)
    : QUndoCommand(text),
      scope_(std::move(scope)),
      other_(std::move(rows)),
      also_(std::move(also)) {}

swap_rows_command::~swap_rows_command() { drop(scope_.release, other_, other_.size()); }

void swap_rows_command::swap() {
  // Runs on undo as well as redo, so also_ must reverse itself when called again.
  if (also_) also_();
  other_ = scope_.stages.swap_all(std::move(other_));
  scope_.changed();
}

stage_command::stage_command(history_scope scope, calc::row_id id, calc::stage_record stage,
                             const QString& text)
    : QUndoCommand(text), scope_(std::move(scope)), id_(id), other_(std::move(stage)) {}

void stage_command::swap() {
  // Looked up each time, as the row's position may have changed; when negative, other_ stays as it
  // is.
  const int at = scope_.stages.index_of(id_);
  if (at >= 0) other_ = scope_.stages.swap_stage(at, std::move(other_));
  scope_.changed();
}

project_command::project_command(std::function<void()> swap, const QString& text)
    : QUndoCommand(text), swap_(std::move(swap)) {}
