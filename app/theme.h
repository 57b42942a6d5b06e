#pragma once
// The window's two appearances, light and dark, over the Fusion style with a
// blue accent: a palette, and the window's style rules.

#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>

class QWidget;

enum class appearance { light, dark };

// Before any window exists: the Fusion style and the light palette.
void apply_base_style();

// A font of each family and slant the main window draws with: the
// application's font, and the panel's family upright and slanted. Their
// sizes and weights do not matter to the faces a family is drawn with.
QList<QFont> window_fonts();

QPalette appearance_palette(appearance mode);

// Every style rule of the main window as one style sheet for a whole window:
// what a window of its own that the main window opens (a dialog, the network
// window, a message box) is given, since it lies outside the main window's
// regions.
QString appearance_style_sheet(appearance mode);

// Gives the main window, built, the look of appearance_style_sheet in `mode`
// without a sheet over the whole window: the palette for the window and its
// labels, and each region or widget that needs a rule a palette cannot give
// (rounded fields, the buttons, the table) only the rules that can match it,
// so that the many plain widgets of the side panel are styled and drawn
// without sheets. Finds the regions by their object names; called again, it
// switches the appearance.
void style_window(QWidget& window, appearance mode);

// The accent blue of both appearances.
inline const QString accent_blue = QStringLiteral("#1f6aa5");
