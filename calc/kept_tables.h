#pragma once
// What an observer of a stage list knows of a whole table that a reset took
// out of the list, kept so that the same table put back (an undo) costs
// nothing to know again. A table is known by its identity (calc/stage_list.h).

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "calc/stage_list.h"

namespace calc {

// The two tables last taken out: RESET and its undo, a load and its undo.
// What is kept is moved in and out, never copied.
template <class known>
class kept_tables {
 public:
  // Keeps what is known of the table `key` and gives back the oldest kept
  // when it no longer has room for it, for the caller to free where that
  // holds nobody up. An empty table costs nothing to know again and takes no
  // place: RESET, a load into the emptied window and both their undos keep
  // the first table.
  std::optional<known> keep(table_identity key, known held) {
    if (key.size == 0) return std::nullopt;
    tables_.insert(tables_.begin(), {key, std::move(held)});
    if (tables_.size() <= kept) return std::nullopt;
    std::optional<known> oldest(std::move(tables_.back().second));
    tables_.pop_back();
    return oldest;
  }
  // Hands back and forgets what is known of the table `key`; none when it
  // is not kept.
  std::optional<known> take(table_identity key) {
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
  std::vector<std::pair<table_identity, known>> tables_;
};

}  // namespace calc
