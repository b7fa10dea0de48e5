/*
 * Holds the base ticket font and four fonts derived from it. Each derived font is built on first
 * use and kept in a mutable optional. SetTicketFont empties all four caches, so the next read
 * rebuilds them from the new base. Defaults and XML loading both end in SetTicketFont. Heights are
 * kept negative in memory and saved as their absolute value.
 */
#include "settings/font_settings.h"

#include "settings/settings_error.h"
#include "settings/xml_values.h"

#include <limits>

namespace {

const QString kName = QStringLiteral("Name");
const QString kHeight = QStringLiteral("Height");
const QString kColor = QStringLiteral("Color");
const QString kStyle = QStringLiteral("Style");

} // namespace

// Without these resets the derived fonts would keep the old face and size.
void TFontSettings::SetTicketFont(const TFontInfo& Value)
{
    fTicketFont = Value;
    fInFont.reset();
    fOutFont.reset();
    fTimeFont.reset();
    fMarkerFont.reset();
}

// The first call copies the base font into the cache and replaces its colour when one is given;
// later calls return the cached copy. The returned reference lives in the cache, so it must not be
// held across SetTicketFont.
const TFontInfo& TFontSettings::Derived(std::optional<TFontInfo>& cache, std::optional<TColor> color) const
{
    if (!cache) {
        cache = fTicketFont;
        if (color)
            cache->Color = *color;
    }
    return *cache;
}

const TFontInfo& TFontSettings::InFont() const
{
    return Derived(fInFont, kInFontColor);
}

const TFontInfo& TFontSettings::OutFont() const
{
    // Outgoing text keeps the base font's colour.
    return Derived(fOutFont, std::nullopt);
}

const TFontInfo& TFontSettings::TimeFont() const
{
    return Derived(fTimeFont, kTimeFontColor);
}

const TFontInfo& TFontSettings::MarkerFont() const
{
    return Derived(fMarkerFont, kMarkerFontColor);
}

void TFontSettings::SetFontDefaults(bool aPrint, bool aHardWord)
{
    TFontInfo font;
    font.Name = aPrint || aHardWord ? QStringLiteral("Consolas") : QStringLiteral("Segoe UI");
    // When both flags are set, print wins: 16 px in "Consolas". Stored as -16, -19 or -12.
    font.Height = -(aPrint ? 16 : aHardWord ? 19 : 12);
    font.Color = RGBColor(0, 0, 0);
    font.Style = 0;
    font.Charset = RUSSIAN_CHARSET;
    SetTicketFont(font);
}

// Starts from the current font, so any child that is missing keeps its value. The charset is
// always forced back to Cyrillic.
void TFontSettings::LoadFontNode(const TXmlElement* Node)
{
    if (!Node)
        return;
    TFontInfo font = fTicketFont;
    font.Name = ReadChildValue(*Node, kName, font.Name);
    font.Charset = RUSSIAN_CHARSET;
    // The current height is passed as a positive default so that a missing child changes nothing.
    // A stored 14 and a stored -14 both become -14. The int32 minimum is rejected because it
    // cannot be negated.
    const qint32 height = ReadChildValue(*Node, kHeight, qint32(font.Height < 0 ? -font.Height : font.Height));
    if (height == std::numeric_limits<qint32>::min())
        ReportValueError(QStringLiteral("Font height out of range"));
    else
        font.Height = height < 0 ? height : -height; // the pixel height, whatever sign was stored
    font.Color = ReadChildValue(*Node, kColor, qint32(font.Color));
    const qint32 style = ReadChildValue(*Node, kStyle, qint32(font.Style));
    // A style outside 0–15 goes to ReportValueError instead of being stored.
    if (style < 0 || style > kAllFontStyles)
        ReportValueError(QStringLiteral("Font style %1 out of range").arg(style));
    else
        font.Style = style;
    SetTicketFont(font);
}

void TFontSettings::SaveFontNode(TXmlElement& Node) const
{
    WriteChildValue(Node, kName, fTicketFont.Name);
    // The value is widened to 64 bits before qAbs, so the int32 minimum becomes 2147483648 and is
    // clamped to the int32 maximum, with no overflow.
    const qint64 height = qAbs(qint64(fTicketFont.Height));
    WriteChildValue(Node, kHeight, qint32(qMin<qint64>(height, std::numeric_limits<qint32>::max())));
    WriteChildValue(Node, kColor, qint32(fTicketFont.Color));
    WriteChildValue(Node, kStyle, qint32(fTicketFont.Style));
}
