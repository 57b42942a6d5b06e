#pragma once
// The window's two appearances, light and dark, over the Fusion style with a
// blue accent: a palette and one style sheet for the whole window.

#include <QPalette>
#include <QString>

enum class appearance { light, dark };

// Before any window exists: the Fusion style and the light palette.
void apply_base_style();

QPalette appearance_palette(appearance mode);
QString appearance_style_sheet(appearance mode);

// The accent blue of both appearances.
inline const QString accent_blue = QStringLiteral("#1f6aa5");
