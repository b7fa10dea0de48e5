#pragma once
// Colour schemes: named maps from colour roles ("PageBackground", "MenuText", ...) to colours,
// and the registry of schemes whose current one every window reads when it colours itself.
// Colours are stored as the platform's colour values so that they pass through the settings
// file unchanged; the GUI library turns them into QColor (talk/color_values.h).

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// 0x00BBGGRR for an RGB colour; 0xFF0000nn for system colour nn; clNone for no colour.
using TColor = qint32;

constexpr TColor clNone = 0x20000000;
constexpr TColor RGBColor(int r, int g, int b)
{
    return TColor((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
constexpr TColor SystemColor(int index)
{
    return TColor(0xFF000000u | quint32(index & 0xFF));
}
constexpr bool IsSystemColor(TColor color)
{
    return (quint32(color) & 0xFF000000u) == 0xFF000000u;
}

// The system colours the built-in schemes use, by their system indexes.
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor cl3DLight = SystemColor(22);

class TKoviChatColorScheme {
public:
    explicit TKoviChatColorScheme(QString aName);

    const QString& Name() const { return fName; }
    // Registering a role twice raises EKoviChatColorizerError (duplicate key).
    void RegisterColor(const QString& aName, TColor aColor);
    // A role the scheme does not hold raises EKoviChatColorizerError; roles are case-sensitive.
    TColor GetColor(const QString& aName) const;
    bool HasColor(const QString& aName) const { return fColors.contains(aName); }

private:
    QString fName;
    QHash<QString, TColor> fColors;
};

class TKoviChatColorizer {
public:
    TKoviChatColorizer();
    ~TKoviChatColorizer();
    TKoviChatColorizer(const TKoviChatColorizer&) = delete;
    TKoviChatColorizer& operator=(const TKoviChatColorizer&) = delete;

    // The scheme of that name (compared without case), registered first when missing; the first
    // scheme registered becomes Current and Default.
    TKoviChatColorScheme* RegisterScheme(const QString& aName);
    TKoviChatColorScheme* FindScheme(const QString& aName) const;
    // The role's colour in Current; clNone when nothing is current.
    TColor GetColor(const QString& aName) const;
    int SchemeCount() const { return int(fSchemes.size()); }
    // An index out of range raises EKoviChatColorizerError.
    TKoviChatColorScheme* GetScheme(int aIndex) const;

    TKoviChatColorScheme* Current() const { return fCurrent; }
    void SetCurrent(TKoviChatColorScheme* Value) { fCurrent = Value; }
    TKoviChatColorScheme* Default() const { return fDefault; }
    void SetDefault(TKoviChatColorScheme* Value) { fDefault = Value; }

private:
    std::vector<std::unique_ptr<TKoviChatColorScheme>> fSchemes;
    TKoviChatColorScheme* fCurrent = nullptr;
    TKoviChatColorScheme* fDefault = nullptr;
};

// The process-wide colorizer, created on first use with the built-in schemes registered
// (talk/color_schemes.h), "Reuters" current and default. Main thread only.
TKoviChatColorizer& ColorizerInstance();
