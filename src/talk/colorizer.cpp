/*
 * Holds colour schemes as case-sensitive maps from role to colour, plus the registry that owns
 * them and tracks the current and default scheme. A missing role or a bad index throws
 * EKoviChatColorizerError; the registry only returns clNone when it has no current scheme. Each
 * scheme is owned through a unique_ptr in a vector, and this file never removes one, so the raw
 * pointers it hands out keep pointing at the same scheme. ColorizerInstance builds the single
 * registry and fills it through RegisterColorSchemes before any caller receives it.
 */
#include "talk/colorizer.h"

#include "talk/color_schemes.h"
#include "talk/colorizer_error.h"

TKoviChatColorScheme::TKoviChatColorScheme(QString aName) : fName(std::move(aName)) {}

void TKoviChatColorScheme::RegisterColor(const QString& aName, TColor aColor)
{
    if (fColors.contains(aName))
        throw EKoviChatColorizerError(
            QStringLiteral("Duplicate colour role \"%1\" in scheme \"%2\"").arg(aName, fName));
    fColors.insert(aName, aColor);
}

TColor TKoviChatColorScheme::GetColor(const QString& aName) const
{
    const auto it = fColors.constFind(aName);
    if (it == fColors.constEnd())
        throw EKoviChatColorizerError(
            QStringLiteral("Colour role \"%1\" not found in scheme \"%2\"").arg(aName, fName));
    return *it;
}

TKoviChatColorizer::TKoviChatColorizer() = default;
TKoviChatColorizer::~TKoviChatColorizer() = default;

TKoviChatColorScheme* TKoviChatColorizer::FindScheme(const QString& aName) const
{
    // A linear scan in registration order; names match without case, so "reuters" finds "Reuters".
    for (const auto& scheme : fSchemes)
        if (scheme->Name().compare(aName, Qt::CaseInsensitive) == 0)
            return scheme.get();
    return nullptr;
}

TKoviChatColorScheme* TKoviChatColorizer::RegisterScheme(const QString& aName)
{
    // Reusing a scheme that already exists means registering it again, even in other case, adds
    // roles to that same scheme.
    TKoviChatColorScheme* scheme = FindScheme(aName);
    if (!scheme) {
        fSchemes.push_back(std::make_unique<TKoviChatColorScheme>(aName));
        scheme = fSchemes.back().get();
    }
    if (!fCurrent)
        fCurrent = scheme;
    if (!fDefault)
        fDefault = scheme;
    return scheme;
}

TColor TKoviChatColorizer::GetColor(const QString& aName) const
{
    return fCurrent ? fCurrent->GetColor(aName) : clNone;
}

TKoviChatColorScheme* TKoviChatColorizer::GetScheme(int aIndex) const
{
    if (aIndex < 0 || aIndex >= SchemeCount())
        throw EKoviChatColorizerError(QStringLiteral("Colour scheme index out of bounds (%1)").arg(aIndex));
    return fSchemes[size_t(aIndex)].get();
}

TKoviChatColorizer& ColorizerInstance()
{
    // The static lambda runs once, so the built-in schemes are registered before the first caller
    // gets the reference.
    static TKoviChatColorizer* instance = [] {
        static TKoviChatColorizer colorizer;
        RegisterColorSchemes(colorizer);
        return &colorizer;
    }();
    return *instance;
}
