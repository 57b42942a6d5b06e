#pragma once
// The changes of the stage list that undo takes back and redo makes again.
// A command keeps the rows it took out of the list, never a copy of them, so
// a long history of a large project holds each row once; rows that come back
// keep their identities. Rows a dropped command still holds are freed on the
// window's release thread when there are many.

#include <QString>
#include <QUndoCommand>
#include <functional>
#include <vector>

#include "app/background_release.h"
#include "calc/stage_list.h"

// What every command acts on: the list, the thread that frees what a
// dropped command holds, and what follows each change (the totals line).
struct history_scope {
  calc::stage_list& stages;
  background_release& release;
  std::function<void()> changed;
};

// Rows at a position of the list: `count` rows from `at`, held in `rows`
// while they are out of the list.
struct row_block {
  int at = 0;
  int count = 0;
  std::vector<calc::stage_list_row> rows;
};

// Adds or deletes blocks of rows. Given in list order, apart from each other.
class blocks_command : public QUndoCommand {
 public:
  enum class kind {
    insert,  // the blocks hold their rows; doing inserts them
    take,    // the blocks hold positions; doing takes their rows out
  };
  blocks_command(history_scope scope, kind what, std::vector<row_block> blocks,
                 const QString& text);
  ~blocks_command() override;
  void redo() override;
  void undo() override;

 private:
  void put_back();
  void take_out();

  history_scope scope_;
  kind what_;
  std::vector<row_block> blocks_;
};

// Replaces every row at once (RESET, a load): doing and undoing both swap
// the list's rows with the ones kept, and run `also` (a load's choices and
// title) first.
class swap_rows_command : public QUndoCommand {
 public:
  swap_rows_command(history_scope scope, std::vector<calc::stage_list_row> rows,
                    std::function<void()> also, const QString& text);
  ~swap_rows_command() override;
  void redo() override { swap(); }
  void undo() override { swap(); }

 private:
  void swap();

  history_scope scope_;
  std::vector<calc::stage_list_row> other_;
  std::function<void()> also_;
};

// Gives one row new cells ("Update Selected Row"); the row keeps its identity.
class stage_command : public QUndoCommand {
 public:
  stage_command(history_scope scope, calc::row_id id, calc::stage_record stage,
                const QString& text);
  void redo() override { swap(); }
  void undo() override { swap(); }

 private:
  void swap();

  history_scope scope_;
  calc::row_id id_;
  calc::stage_record other_;
};

// Changes the project besides its rows (its supply): doing and undoing both
// run `swap`, which shows what the command holds and keeps what was shown.
class project_command : public QUndoCommand {
 public:
  project_command(std::function<void()> swap, const QString& text);
  void redo() override { swap_(); }
  void undo() override { swap_(); }

 private:
  std::function<void()> swap_;
};
