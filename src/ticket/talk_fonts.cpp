#include "ticket/talk_fonts.h"

#include "talk/color_values.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace {

// A size from the settings file that no page or screen could show is kept within reach.
constexpr int kLargestSize = 400;

// The family that stands in for a missing fixed-pitch face. Fontconfig's first "monospace" may be
// a face it does not mark as fixed pitch (Noto Sans Mono has no spacing property), which Qt then
// lays out as proportional; the first face the system marks as fixed is taken instead.
QString FixedPitchFallback()
{
    QFont wanted(QStringLiteral("monospace"));
    wanted.setStyleHint(QFont::Monospace);
    wanted.setFixedPitch(true);
    const QFontInfo matched(wanted);
    if (matched.fixedPitch())
        return matched.family();
    const QFontInfo system(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (system.fixedPitch())
        return system.family();
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            return family;
    return matched.family();
}

} // namespace

QFont FixedPitchFont(const QString& aFamily)
{
    QFont font(QFontDatabase::hasFamily(aFamily) ? aFamily : FixedPitchFallback());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QTextCharFormat CharFormatOf(const TFontInfo& aFont)
{
    // The printout lines up in columns: a missing face must fall back to a fixed-pitch one.
    QFont font = FixedPitchFont(aFont.Name.isEmpty() ? QStringLiteral("Consolas") : aFont.Name);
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
