#include "common/code_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

result<module_function, QString> module_entry(const QString& folder, const QString& file_name,
                                              const char* entry) {
  const QDir place(
      folder.isEmpty()
          ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("_internal"))
          : folder);
  // Qt keeps a library loaded once it is: the next call finds it at once.
  QLibrary module(place.filePath(file_name));
  if (const QFunctionPointer found = module.resolve(entry)) return module_function{found};
  return failed{module.errorString()};
}
