#pragma once
// Abbreviations of the phrase box: short codes the dealer types after F12 and the long texts that
// replace them. The table belongs to the user settings and is stored in the settings file.

#include <QString>

#include <memory>
#include <vector>

class TXmlElement;

class TAbbreviation {
public:
    // The short text is trimmed, upper-cased by the user's locale and cut to 7 characters; the
    // long text is trimmed and cut to 255.
    TAbbreviation(const QString& aShortText, const QString& aLongText);

    const QString& ShortText() const { return fShortText; }
    const QString& LongText() const { return fLongText; }

    bool operator==(const TAbbreviation&) const = default;

private:
    QString fShortText;
    QString fLongText;
};

constexpr int kAbbrShortTextLength = 7;
constexpr int kAbbrLongTextLength = 255;

struct TDefaultAbbreviation {
    const char16_t* Short;
    const char16_t* Long;
};
constexpr int kDefaultAbbreviationCount = 36;
extern const TDefaultAbbreviation DefaultAbbreviations[kDefaultAbbreviationCount];

// The table, sorted by short text compared without case; one entry per short text. A new
// table holds the defaults.
class TAbbreviations {
public:
    TAbbreviations();
    TAbbreviations(const TAbbreviations& Source);
    TAbbreviations& operator=(const TAbbreviations& Source);
    ~TAbbreviations();

    // The entry whose short text equals the trimmed text, compared without case; null when none.
    const TAbbreviation* Find(const QString& aShortText) const;
    // Inserts in sorted order, replacing an entry with the same short text; returns its index.
    int Add(std::unique_ptr<TAbbreviation> Abbr);
    int Add(const QString& aShortText, const QString& aLongText);
    int Replace(int aIndex, std::unique_ptr<TAbbreviation> Abbr);
    void Delete(int aIndex);
    // An index outside 0..Count()-1 raises std::out_of_range.
    const TAbbreviation& GetItem(int AIndex) const;
    int Count() const { return int(fList.size()); }
    void Clear();
    // A copy of every entry of Source; a null Source leaves the table empty.
    void Assign(const TAbbreviations* Source);
    void Reset(bool Full);
    void LoadDefaults();

    // An absent element, or one without child nodes, gives the defaults.
    void Load(const TXmlElement* Source);
    void Save(TXmlElement& Target) const;

    bool operator==(const TAbbreviations& Other) const;

private:
    // Index of the entry with that short text, or where it would be inserted (found false).
    int IndexOf(const QString& aShortText, bool& found) const;

    std::vector<std::unique_ptr<TAbbreviation>> fList;
};
