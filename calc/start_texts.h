#pragma once
// The panel's numeric texts right after start-up, shared by the window and
// tridano-cli so that a stage computed by either starts from the same values.
// The power value starts empty.

#include <QString>

namespace calc {

inline const QString start_voltage = QStringLiteral("400");
inline const QString start_power_factor = QStringLiteral("0.8");
inline const QString start_length = QStringLiteral("50");
inline const QString start_runs = QStringLiteral("1");

}  // namespace calc
