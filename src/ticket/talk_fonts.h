#pragma once
// The five fonts of a talk's text and printout, as character formats (face, size, style and
// colour together), filled from the print fonts of the settings.

#include "settings/font_settings.h"

#include <QFont>
#include <QTextCharFormat>

// The named face when the system has it, else a family the system marks as fixed pitch.
QFont FixedPitchFont(const QString& aFamily);

// The face, size, style and colour of a font of the settings. A negative height is the pixel
// height of the characters, a positive one points; a fixed-pitch face falls back to any
// monospace family the system has.
QTextCharFormat CharFormatOf(const TFontInfo& aFont);

struct TTalkFonts {
    QTextCharFormat InFont;
    QTextCharFormat OutFont;
    QTextCharFormat TimeFont;
    QTextCharFormat MarkerFont;
    QTextCharFormat TicketFont;

    // Gives every font not set yet the default print font.
    void Init();
    static TTalkFonts FromSettings(const TFontSettings& aSettings);
};
