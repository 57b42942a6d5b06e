#pragma once
// The program's version, a constant of the build (the CMake project's version).

#include <QString>

inline const QString CURRENT_VERSION = QStringLiteral(TRIDANO_VERSION);
