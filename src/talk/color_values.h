#pragma once
// Colour values of the schemes and the settings as Qt colours. System colours follow the
// application palette, so the "Standard" scheme looks like the desktop it runs on.

#include "talk/colorizer.h"

#include <QColor>
#include <QPalette>

// An RGB value as it stands; a system colour from the palette's matching role (active group);
// clNone and unknown system colours give an invalid QColor.
QColor ToQColor(TColor color, const QPalette& palette);
// The same against the application palette.
QColor ToQColor(TColor color);
// The role's colour in the colorizer's current scheme.
QColor ColorOf(const QString& role);
