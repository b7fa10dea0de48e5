// The colour-scheme registry and the three built-in schemes.
#include "talk/color_schemes.h"
#include "talk/colorizer.h"
#include "talk/colorizer_error.h"
#include "ticket/print_qstring.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorizerTest, BuiltInSchemesInOrderWithReutersDefaultAndCurrent)
{
    TKoviChatColorizer& colorizer = ColorizerInstance();
    // The built-ins come in registration order, and the second one is both the default and the
    // current scheme.
    ASSERT_EQ(colorizer.SchemeCount(), 3);
    EXPECT_EQ(colorizer.GetScheme(0)->Name(), QStringLiteral("Standard"));
    EXPECT_EQ(colorizer.GetScheme(1)->Name(), QStringLiteral("Reuters"));
    EXPECT_EQ(colorizer.GetScheme(2)->Name(), QStringLiteral("Bloomberg"));
    EXPECT_EQ(colorizer.Default(), colorizer.GetScheme(1));
    EXPECT_EQ(colorizer.Current(), colorizer.GetScheme(1));
    // An index past the end throws the colorizer's own error type.
    EXPECT_THROW(colorizer.GetScheme(3), EKoviChatColorizerError);

    // Registering a known name again, in another case, gives the scheme and changes nothing.
    EXPECT_EQ(colorizer.RegisterScheme(QStringLiteral("reuters")), colorizer.GetScheme(1));
    EXPECT_EQ(colorizer.SchemeCount(), 3);
    EXPECT_EQ(colorizer.Default(), colorizer.GetScheme(1));
    // Scheme names are matched without regard to case.
    EXPECT_EQ(colorizer.FindScheme(QStringLiteral("STANDARD")), colorizer.GetScheme(0));
}

TEST(ColorizerTest, EverySchemeHoldsTheFourteenRoles)
{
    const QString roles[] = {
        QStringLiteral("FormBackground"), QStringLiteral("MenuBackground"), QStringLiteral("MenuText"),
        QStringLiteral("PageBackground"), QStringLiteral("PageHeaderBackground"), QStringLiteral("PageHeaderText"),
        QStringLiteral("PanelBack"), QStringLiteral("GridBackground"), QStringLiteral("SelectionBackground"),
        QStringLiteral("CaptionBackground"), QStringLiteral("CaptionText"), QStringLiteral("SplitterBackground"),
        QStringLiteral("DisabledEditBackground"), QStringLiteral("TicketBackground"),
    };
    TKoviChatColorizer& colorizer = ColorizerInstance();
    // Every scheme must have every one of the 14 roles.
    for (int i = 0; i < colorizer.SchemeCount(); ++i)
        for (const QString& role : roles)
            EXPECT_TRUE(colorizer.GetScheme(i)->HasColor(role)) << role.toStdString();
}

TEST(ColorizerTest, ColoursOfTheCurrentScheme)
{
    struct TCase {
        const char* Scheme;
        QString Role;
        TColor Color;
    };
    // The standard scheme's roles hold SystemColor values rather than RGB values.
    const TCase cases[] = {
        {"Bloomberg", QStringLiteral("PanelBack"), 0xD0D0D0},
        {"Bloomberg", QStringLiteral("PageHeaderBackground"), RGBColor(253, 159, 40)},
        {"Reuters", QStringLiteral("MenuBackground"), RGBColor(1, 0, 98)},
        {"Reuters", QStringLiteral("SelectionBackground"), RGBColor(123, 134, 188)},
        {"Standard", QStringLiteral("FormBackground"), SystemColor(15)},
        {"Standard", QStringLiteral("MenuText"), SystemColor(8)},
        {"Standard", QStringLiteral("PageBackground"), SystemColor(5)},
        {"Standard", QStringLiteral("CaptionText"), SystemColor(14)},
        {"Standard", QStringLiteral("SplitterBackground"), SystemColor(22)},
    };
    TKoviChatColorizer& colorizer = ColorizerInstance();
    // The shared instance's current scheme is saved here and put back after the loop, for other
    // tests.
    TKoviChatColorScheme* const saved = colorizer.Current();
    for (const TCase& c : cases) {
        // GetColor on the colorizer reads from whichever scheme is current.
        colorizer.SetCurrent(colorizer.FindScheme(QString::fromLatin1(c.Scheme)));
        EXPECT_EQ(colorizer.GetColor(c.Role), c.Color) << c.Scheme << " " << c.Role.toStdString();
    }
    // Role names are case-sensitive.
    EXPECT_THROW(colorizer.GetColor(QStringLiteral("panelback")), EKoviChatColorizerError);
    colorizer.SetCurrent(saved);
}

TEST(ColorizerTest, RegistryRules)
{
    // A separate colorizer, not the shared instance: it starts with no schemes.
    TKoviChatColorizer colorizer;
    // With no current scheme, GetColor returns clNone rather than throwing.
    EXPECT_EQ(colorizer.GetColor(QStringLiteral("PanelBack")), clNone); // nothing current
    TKoviChatColorScheme* first = colorizer.RegisterScheme(QStringLiteral("One"));
    colorizer.RegisterScheme(QStringLiteral("Two"));
    // The first registered scheme becomes current and default, and registering a second does not
    // change that.
    EXPECT_EQ(colorizer.Current(), first);
    EXPECT_EQ(colorizer.Default(), first);

    first->RegisterColor(QStringLiteral("PanelBack"), 0x123456);
    EXPECT_THROW(first->RegisterColor(QStringLiteral("PanelBack"), 0), EKoviChatColorizerError);
    EXPECT_EQ(colorizer.GetColor(QStringLiteral("PanelBack")), 0x123456);
    // Asking a scheme for a role it never registered throws.
    EXPECT_THROW(first->GetColor(QStringLiteral("MenuText")), EKoviChatColorizerError);
}

} // namespace
