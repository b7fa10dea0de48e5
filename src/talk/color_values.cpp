#include "talk/color_values.h"

#include <QGuiApplication>

namespace {

// System colour indexes and the palette roles that stand for them on this platform.
bool PaletteRole(int index, QPalette::ColorGroup& group, QPalette::ColorRole& role)
{
    group = QPalette::Active;
    switch (index) {
    case 0: role = QPalette::Button; return true;             // scroll bar
    case 1: role = QPalette::Window; return true;             // desktop
    case 2: role = QPalette::Highlight; return true;          // active caption
    case 3: role = QPalette::Mid; return true;                // inactive caption
    case 4: role = QPalette::Window; return true;             // menu
    case 5: role = QPalette::Base; return true;               // window
    case 6: role = QPalette::Shadow; return true;             // window frame
    case 7: role = QPalette::WindowText; return true;         // menu text
    case 8: role = QPalette::WindowText; return true;         // window text
    case 9: role = QPalette::HighlightedText; return true;    // caption text
    case 13: role = QPalette::Highlight; return true;         // highlight
    case 14: role = QPalette::HighlightedText; return true;   // highlight text
    case 15: role = QPalette::Button; return true;            // button face
    case 16: role = QPalette::Dark; return true;              // button shadow
    case 17: group = QPalette::Disabled; role = QPalette::Text; return true; // grey text
    case 18: role = QPalette::ButtonText; return true;        // button text
    case 20: role = QPalette::Light; return true;             // button highlight
    case 21: role = QPalette::Shadow; return true;            // 3D dark shadow
    case 22: role = QPalette::Midlight; return true;          // 3D light
    case 23: role = QPalette::ToolTipText; return true;       // info text
    case 24: role = QPalette::ToolTipBase; return true;       // info background
    case 26: role = QPalette::Link; return true;              // hot-track
    case 29: role = QPalette::Highlight; return true;         // menu highlight
    case 30: role = QPalette::Window; return true;            // menu bar
    default: return false;
    }
}

} // namespace

QColor ToQColor(TColor color, const QPalette& palette)
{
    if (color == clNone)
        return QColor();
    if (IsSystemColor(color)) {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        if (!PaletteRole(int(quint32(color) & 0xFF), group, role))
            return QColor();
        return palette.color(group, role);
    }
    const quint32 value = quint32(color);
    if (value & 0xFF000000u)
        return QColor(); // another special value of the platform: no colour of ours
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

QColor ToQColor(TColor color)
{
    return ToQColor(color, QGuiApplication::palette());
}

QColor ColorOf(const QString& role)
{
    return ToQColor(ColorizerInstance().GetColor(role));
}
