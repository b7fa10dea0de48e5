#include "ticket/talk_fonts.h"

#include "talk/color_values.h"

#include <QFont>

namespace {

// A size from the settings file that no page or screen could show is kept within reach.
constexpr int kLargestSize = 400;

} // namespace

QTextCharFormat CharFormatOf(const TFontInfo& aFont)
{
    QFont font(aFont.Name.isEmpty() ? QStringLiteral("Consolas") : aFont.Name);
    // The printout lines up in columns: a missing face must fall back to a fixed-pitch one.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    const int size = qBound(1, aFont.Height < 0 ? -aFont.Height : aFont.Height, kLargestSize);
    if (aFont.Height < 0)
        font.setPixelSize(size);
    else if (aFont.Height > 0)
        font.setPointSize(size);
    font.setBold(aFont.Style & fsBold);
    font.setItalic(aFont.Style & fsItalic);
    font.setUnderline(aFont.Style & fsUnderline);
    font.setStrikeOut(aFont.Style & fsStrikeOut);
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    const QColor color = ToQColor(aFont.Color);
    if (color.isValid())
        format.setForeground(color);
    return format;
}

void TTalkFonts::Init()
{
    TFontSettings defaults;
    defaults.SetFontDefaults(true, false);
    for (auto [format, font] : {std::pair{&InFont, &defaults.InFont()}, std::pair{&OutFont, &defaults.OutFont()},
                                std::pair{&TimeFont, &defaults.TimeFont()},
                                std::pair{&MarkerFont, &defaults.MarkerFont()},
                                std::pair{&TicketFont, &defaults.TicketFont()}})
        if (!format->hasProperty(QTextFormat::FontFamilies) && !format->hasProperty(QTextFormat::FontPixelSize) &&
            !format->hasProperty(QTextFormat::FontPointSize))
            *format = CharFormatOf(*font);
}

TTalkFonts TTalkFonts::FromSettings(const TFontSettings& aSettings)
{
    TTalkFonts fonts;
    fonts.InFont = CharFormatOf(aSettings.InFont());
    fonts.OutFont = CharFormatOf(aSettings.OutFont());
    fonts.TimeFont = CharFormatOf(aSettings.TimeFont());
    fonts.MarkerFont = CharFormatOf(aSettings.MarkerFont());
    fonts.TicketFont = CharFormatOf(aSettings.TicketFont());
    return fonts;
}
