#pragma once
// The built-in colour schemes and the colour roles the windows ask for.

#include "talk/colorizer.h"

#include <QString>

namespace ColorRoles {
inline const QString FormBackground = QStringLiteral("FormBackground");
inline const QString MenuBackground = QStringLiteral("MenuBackground");
inline const QString MenuText = QStringLiteral("MenuText");
inline const QString PageBackground = QStringLiteral("PageBackground");
inline const QString PageHeaderBackground = QStringLiteral("PageHeaderBackground");
inline const QString PageHeaderText = QStringLiteral("PageHeaderText");
inline const QString PanelBack = QStringLiteral("PanelBack");
inline const QString GridBackground = QStringLiteral("GridBackground");
inline const QString SelectionBackground = QStringLiteral("SelectionBackground");
inline const QString CaptionBackground = QStringLiteral("CaptionBackground");
inline const QString CaptionText = QStringLiteral("CaptionText");
inline const QString SplitterBackground = QStringLiteral("SplitterBackground");
inline const QString DisabledEditBackground = QStringLiteral("DisabledEditBackground");
inline const QString TicketBackground = QStringLiteral("TicketBackground");
} // namespace ColorRoles

constexpr int kColorRoleCount = 14;

inline const QString kStandardSchemeName = QStringLiteral("Standard");
inline const QString kReutersSchemeName = QStringLiteral("Reuters");
inline const QString kBloombergSchemeName = QStringLiteral("Bloomberg");

// Registers "Standard" (system colours), "Reuters" and "Bloomberg" in that order, then makes
// "Reuters" both Default and Current.
void RegisterColorSchemes(TKoviChatColorizer& colorizer);
