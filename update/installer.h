#pragma once
// The installer script "update.bat" and its hand-over to the interpreter.

#include <QByteArray>
#include <QString>
#include <variant>

#include "common/result.h"

namespace update {

// The script's bytes: CR LF line ends, an empty first line, 12 blanks before
// every other line with text, and a last line of 12 blanks without a line end.
QByteArray installer_script();

// Writes "update.bat" into `install_dir` (replacing an existing one) and
// starts it detached, with `install_dir` as working folder, through
// `interpreter` (cmd.exe on Windows, the stand-in elsewhere). On failure no
// script is left behind.
result<std::monostate, QString> write_and_start_installer(const QString& install_dir,
                                                          const QString& interpreter);

}  // namespace update
