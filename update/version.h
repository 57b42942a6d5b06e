#pragma once
// The version rule: dotted whole numbers compared number by number from the
// left, missing trailing numbers counting as 0 (1.0.10 > 1.0.9, 1.0.2 == 1.0.2.0).

#include <QString>

#include "common/result.h"

namespace update {

// -1, 0 or 1 as `a` is lower than, equal to or greater than `b`; a failure
// when either text is not dotted whole numbers (no blanks, signs or letters).
result<int, QString> compare_versions(const QString& a, const QString& b);

}  // namespace update
