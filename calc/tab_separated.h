#pragma once
// The stage table as text that pastes into a spreadsheet as a table.

#include <QString>
#include <vector>

#include "calc/stage_list.h"

namespace calc {

// The column headings, then the shown cells of each listed row (positions
// in `list`, in the order given), tab-separated, each line ended by "\n".
// A cell holding a tab, a line break or a double quote is quoted, its
// quotes doubled, as spreadsheets read it: a"b becomes "a""b".
QString tab_separated_rows(const stage_list& list, const std::vector<int>& rows);

}  // namespace calc
