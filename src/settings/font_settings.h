#pragma once
// The fonts of the talk text and of printouts as plain values (the model has no GUI types):
// a face name, the height as the platform writes it (negative: the pixel height of the
// characters), a colour value and a style set. The GUI turns them into QFont and QColor.

#include "talk/colorizer.h"

#include <QString>

#include <optional>

enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
constexpr int kAllFontStyles = fsBold | fsItalic | fsUnderline | fsStrikeOut;
constexpr int RUSSIAN_CHARSET = 204; // Cyrillic

struct TFontInfo {
    QString Name;
    int Height = 0;
    TColor Color = 0;
    int Style = 0; // TFontStyle bits
    int Charset = RUSSIAN_CHARSET;

    bool operator==(const TFontInfo&) const = default;
};

class TXmlElement;

// The base font of a word mode and the four fonts derived from it for the parts of a talk.
class TFontSettings {
public:
    TFontSettings() = default;

    const TFontInfo& TicketFont() const { return fTicketFont; }
    // Copies the font and drops the derived ones.
    void SetTicketFont(const TFontInfo& Value);

    // Derived from the base font on first use: incoming text in blue, outgoing as it stands,
    // time stamps in grey, markers in maroon.
    const TFontInfo& InFont() const;
    const TFontInfo& OutFont() const;
    const TFontInfo& TimeFont() const;
    const TFontInfo& MarkerFont() const;

    // "Consolas" for print or hard word, else "Segoe UI"; 16 px for print, else 19 in hard word
    // mode, else 12; black, no style, Cyrillic.
    void SetFontDefaults(bool aPrint, bool aHardWord);

    // A missing element changes nothing; values missing inside keep the current ones.
    void LoadFontNode(const TXmlElement* Node);
    void SaveFontNode(TXmlElement& Node) const;

    bool operator==(const TFontSettings& Other) const { return fTicketFont == Other.fTicketFont; }

private:
    const TFontInfo& Derived(std::optional<TFontInfo>& cache, std::optional<TColor> color) const;

    TFontInfo fTicketFont;
    mutable std::optional<TFontInfo> fInFont;
    mutable std::optional<TFontInfo> fOutFont;
    mutable std::optional<TFontInfo> fTimeFont;
    mutable std::optional<TFontInfo> fMarkerFont;
};

constexpr TColor kInFontColor = RGBColor(39, 39, 255);
constexpr TColor kTimeFontColor = RGBColor(80, 80, 80);
constexpr TColor kMarkerFontColor = RGBColor(128, 0, 0);
