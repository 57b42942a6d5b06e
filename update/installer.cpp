#include "update/installer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>

namespace update {

QByteArray installer_script() {
  static const char* const lines[] = {
      "",
      "@echo off",
      "timeout /t 2 /nobreak > nul",
      "",
      ":: 1. Remove the old program and its support folder",
      "if exist \"_internal\" rd /s /q \"_internal\"",
      "if exist \"tridano.exe\" del /f /q \"tridano.exe\"",
      "",
      ":: 2. Copy the new files in",
      "xcopy /e /y /q \"temp_update\\*\" \".\"",
      "",
      ":: 3. Clean up the unpacked files and the archive",
      "rd /s /q \"temp_update\"",
      "del /q \"update.zip\"",
      "",
      ":: 4. Start the new program",
      "start \"\" \"tridano.exe\"",
      "",
      ":: 5. Delete this script",
      "del \"%~f0\"",
  };
  const QByteArray indent(12, ' ');
  QByteArray out;
  for (const char* line : lines) {
    if (*line) out += indent + line;
    out += "\r\n";
  }
  out += indent;
  return out;
}

result<std::monostate, QString> write_and_start_installer(const QString& install_dir, const QString& interpreter) {
  const QDir dir(install_dir);
  QSaveFile file(dir.filePath(QStringLiteral("update.bat")));
  if (!file.open(QIODevice::WriteOnly) || file.write(installer_script()) < 0 || !file.commit())
    return failed{QStringLiteral("cannot write the installer script into %1").arg(install_dir)};

  const QFileInfo runner(interpreter);
  if (interpreter.isEmpty() || !runner.isFile() || !runner.isExecutable())
    return failed{QStringLiteral("the installer script cannot be run: %1 is missing").arg(interpreter)};
#ifdef _WIN32
  const QStringList arguments{QStringLiteral("/c"), QStringLiteral("update.bat")};
#else
  const QStringList arguments{dir.filePath(QStringLiteral("update.bat"))};
#endif
  if (!QProcess::startDetached(interpreter, arguments, install_dir))
    return failed{QStringLiteral("the installer script cannot be started")};
  return std::monostate{};
}

}  // namespace update
