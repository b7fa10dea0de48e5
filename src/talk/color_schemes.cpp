/*
 * Builds the three built-in colour schemes from one table holding each role's colour in every
 * scheme. RegisterColorSchemes creates the schemes, gives each role its colour in all three, then
 * selects Reuters.
 */
#include "talk/color_schemes.h"

namespace {

struct TRoleColors {
    // A reference to the role name constant rather than a copy of it.
    const QString& Role;
    TColor Standard;
    TColor Reuters;
    TColor Bloomberg;
};

// Values as stored: 0x00BBGGRR.
const TRoleColors kRoleColors[kColorRoleCount] = {
    {ColorRoles::FormBackground, clBtnFace, 0xCF9F92, 0xC5C5C5},
    {ColorRoles::MenuBackground, clBtnFace, 0x620001, 0x212121},
    {ColorRoles::MenuText, clWindowText, 0xFFFFFF, 0xFFFFFF},
    {ColorRoles::PageBackground, clWindow, 0xCF9F92, 0xAAAAAA},
    {ColorRoles::PageHeaderBackground, clWindow, 0xCF9F92, 0x289FFD},
    {ColorRoles::PageHeaderText, clWindowText, 0xFFFFFF, 0x000000},
    {ColorRoles::PanelBack, clWindow, 0xDEBDB4, 0xD0D0D0},
    {ColorRoles::GridBackground, clWindow, 0xCF9F92, 0xAAAAAA},
    {ColorRoles::SelectionBackground, clHighlight, 0xBC867B, 0x888888},
    {ColorRoles::CaptionBackground, clHighlight, 0xAE7068, 0x289FFD},
    {ColorRoles::CaptionText, clHighlightText, 0xFFFFFF, 0x000000},
    {ColorRoles::SplitterBackground, cl3DLight, 0xAE7068, 0x4C4C4C},
    {ColorRoles::DisabledEditBackground, clBtnFace, 0xDEBDB4, 0xD8D8D8},
    {ColorRoles::TicketBackground, clBtnFace, 0xCF9F92, 0xAAAAAA},
};

} // namespace

void RegisterColorSchemes(TKoviChatColorizer& colorizer)
{
    TKoviChatColorScheme* standard = colorizer.RegisterScheme(kStandardSchemeName);
    TKoviChatColorScheme* reuters = colorizer.RegisterScheme(kReutersSchemeName);
    TKoviChatColorScheme* bloomberg = colorizer.RegisterScheme(kBloombergSchemeName);
    // Every scheme gets every role of the table, so a role looked up by name resolves in all three
    // schemes alike.
    for (const TRoleColors& role : kRoleColors) {
        standard->RegisterColor(role.Role, role.Standard);
        reuters->RegisterColor(role.Role, role.Reuters);
        bloomberg->RegisterColor(role.Role, role.Bloomberg);
    }
    // When this colorizer is the one ColorizerInstance returns, this default's name is what
    // TVisualOptions falls back to for its colour scheme.
    colorizer.SetDefault(reuters);
    colorizer.SetCurrent(reuters);
}
