// Scheme colours as Qt colours: RGB values as stored, system colours from the application palette.
#include "talk/color_schemes.h"
#include "talk/color_values.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(ColorValuesTest, RgbValuesAreStoredBlueGreenRed)
{
    // The low byte is red: FD gives 253 and 9F gives 159 green, and the high byte 28 gives 40
    // blue.
    EXPECT_EQ(ToQColor(0x289FFD), QColor(253, 159, 40));
    EXPECT_EQ(ToQColor(RGBColor(1, 0, 98)), QColor(1, 0, 98));
    // clNone has no colour, so the QColor is invalid.
    EXPECT_FALSE(ToQColor(clNone).isValid());
}

TEST(ColorValuesTest, StandardSchemeFollowsTheApplicationPalette)
{
    // The palette and the colorizer belong to the whole process, so both are saved here and put
    // back at the end.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Base, QColor(4, 5, 6));
    palette.setColor(QPalette::WindowText, QColor(7, 8, 9));
    palette.setColor(QPalette::Highlight, QColor(10, 11, 12));
    palette.setColor(QPalette::HighlightedText, QColor(13, 14, 15));
    palette.setColor(QPalette::Midlight, QColor(16, 17, 18));
    QApplication::setPalette(palette);

    TKoviChatColorizer& colorizer = ColorizerInstance();
    TKoviChatColorScheme* const current = colorizer.Current();
    // The standard scheme's colours come from the palette at lookup time, so the values set just
    // above come back out.
    colorizer.SetCurrent(colorizer.FindScheme(kStandardSchemeName));
    EXPECT_EQ(ColorOf(ColorRoles::FormBackground), QColor(1, 2, 3));
    EXPECT_EQ(ColorOf(ColorRoles::GridBackground), QColor(4, 5, 6));
    EXPECT_EQ(ColorOf(ColorRoles::PageHeaderText), QColor(7, 8, 9));
    EXPECT_EQ(ColorOf(ColorRoles::SelectionBackground), QColor(10, 11, 12));
    EXPECT_EQ(ColorOf(ColorRoles::CaptionText), QColor(13, 14, 15));
    EXPECT_EQ(ColorOf(ColorRoles::SplitterBackground), QColor(16, 17, 18));
    colorizer.SetCurrent(colorizer.FindScheme(kBloombergSchemeName));
    // This scheme stores fixed RGB values: the palette change does not touch them.
    EXPECT_EQ(ColorOf(ColorRoles::PanelBack), QColor(208, 208, 208));

    colorizer.SetCurrent(current);
    QApplication::setPalette(saved);
}

} // namespace
