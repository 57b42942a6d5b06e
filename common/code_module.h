#pragma once
// The program's own code modules: parts that the build makes libraries of
// their own where the platform loads them cheaply (Linux), so that the
// program starts without the libraries that only they need.

#include <QFunctionPointer>
#include <QString>

#include "common/result.h"

// A function a module holds, to be cast to its own type.
struct module_function {
  QFunctionPointer address;
};

// The function `entry` of the module file `file_name` in `folder` (empty:
// "_internal" beside the running executable), loaded by Qt's loader if it
// is not yet; it stays loaded. Fails with the loader's reason.
result<module_function, QString> module_entry(const QString& folder, const QString& file_name,
                                              const char* entry);
