#pragma once
// What an observer of a stage list knows of a whole table that a reset took
// out of the list, kept so that the same table put back (an undo) costs
// nothing to know again. A table is known by its size and its first and last
// rows' identities, which no other table of the list can share while the
// rows live.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "calc/stage_list.h"

namespace calc {

struct table_key {
  std::size_t size = 0;
  row_id first = 0, last = 0;
  friend bool operator==(const table_key&, const table_key&) = default;
};

// The key of these rows as a table.
inline table_key key_of(const std::vector<stage_list_row>& rows) {
  if (rows.empty()) return {};
  return {rows.size(), rows.front().id, rows.back().id};
}

// The two tables last taken out: RESET and its undo, a load and its undo.
// What is kept is moved in and out, never copied.
template <class known>
class kept_tables {
 public:
  // Keeps what is known of the table `key`, dropping the oldest kept. An
  // empty table costs nothing to know again and takes no place: RESET, a
  // load into the emptied window and both their undos keep the first table.
  void keep(table_key key, known held) {
    if (key.size == 0) return;
    tables_.insert(tables_.begin(), {key, std::move(held)});
    if (tables_.size() > kept) tables_.pop_back();
  }
  // Hands back and forgets what is known of the table `key`; none when it
  // is not kept.
  std::optional<known> take(table_key key) {
    for (auto table = tables_.begin(); table != tables_.end(); ++table) {
      if (!(table->first == key)) continue;
      std::optional<known> found(std::move(table->second));
      tables_.erase(table);
      return found;
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kept = 2;
  std::vector<std::pair<table_key, known>> tables_;
};

}  // namespace calc
