/*
 * Keeps the abbreviation table as a vector sorted by short text without regard to case, using
 * binary search for lookups and insert positions. Each entry is normalised on construction, so
 * defaults and file loads go through the same trimming, upper-casing and cutting before placement.
 * Add is the single inserting step that Replace and duplicates both end in, which keeps the order
 * and one entry per code. Load and Save map the table to Abbreviation elements with ID and Text
 * children.
 */
#include "talk/abbreviations.h"

#include "settings/xml_element.h"
#include "ticket/ticket_values.h"

#include <QLocale>

#include <stdexcept>

namespace {

const QString kAbbreviationTag = QStringLiteral("Abbreviation");
const QString kIdTag = QStringLiteral("ID");
const QString kTextTag = QStringLiteral("Text");
// Written for an empty table: "Abbreviations" without children reads back as the defaults, so a
// table the dealer emptied would come back full. Readers skip child elements of other names.
const QString kEmptyTag = QStringLiteral("Empty");

// The first `length` characters, one less when the cut would split a surrogate pair, and no
// blanks left at the end, so that normalising a normalised text changes nothing.
QString Cut(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    int n = length;
    // Example: with length 7 and a high surrogate at index 6, n becomes 6, so the pair is dropped
    // whole and at most 6 characters remain.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return TrimBlanks(text.left(n));
}

} // namespace

TAbbreviation::TAbbreviation(const QString& aShortText, const QString& aLongText)
    : fShortText(Cut(QLocale().toUpper(TrimBlanks(aShortText)), kAbbrShortTextLength)),
      fLongText(Cut(TrimBlanks(aLongText), kAbbrLongTextLength))
{
}

// Not sorted; LoadDefaults inserts each entry through Add, which puts it in order.
const TDefaultAbbreviation DefaultAbbreviations[kDefaultAbbreviationCount] = {
    {u"A", u"ALL AGREED"},
    {u"S", u"SELT ACCEPT"},
    {u"D", u"DONE"},
    {u"R", u"RATES ARE"},
    {u"C", u"CANCEL ACCEPT"},
    {u"N", u"NIX SRY, THANKS FOR QUOTES"},
    {u"W", u"WELCOME ANYTIME"},
    {u"Z", u"ZAVEDEM VASHU ZAYAVKU V SYSTEMU?"},
    {u"HI", u"HIHIHI FRNDS!"},
    {u"SC", u"SORRY FOR CUT U"},
    {u"DD", u"THANKS FOR DEAL DONE"},
    {u"TQ", u"THANKS FOR QUOTES"},
    {u"IB", u"TO CNF I BUY"},
    {u"IBS", u"TO CNF I BUY AND SELL"},
    {u"IS", u"TO CNF I SELL"},
    {u"ISB", u"TO CNF I SELL AND BUY"},
    {u"UB", u"TO CNF U BUY"},
    {u"UBS", u"TO CNF U BUY AND SELL"},
    {u"US", u"TO CNF U SELL"},
    {u"USB", u"TO CNF U SELL AND BUY"},
    {u"MU", u"MIO USD AG RUB AT"},
    {u"ME", u"MIO EUR AG RUB AT"},
    {u"MC", u"MIO CNY AG RUB AT"},
    {u"MH", u"MIO HKD AG RUB AT"},
    {u"G", u"MIO GBP AG RUB AT"},
    {u"EU", u"MIO EUR AG USD AT"},
    {u"KU", u"000 USD AG RUB AT"},
    {u"KE", u"000 EUR AG RUB AT"},
    {u"KC", u"000 CNY AG RUB AT"},
    {u"KH", u"000 HKD AG RUB AT"},
    {u"KG", u"000 GBP AG RUB AT"},
    {u"KEU", u"000 EUR AG USD AT"},
    {u"TD", u"VAL TOD DD MMM YYYY"},
    {u"TM", u"VAL TOM DD MMM YYYY"},
    {u"ON", u"VAL TOD DD MMM YYYY AND TOM DD MMM YYYY"},
    {u"TN", u"VAL TOM DD MMM YYYY AND SPT DD MMM YYYY"},
};

TAbbreviations::TAbbreviations()
{
    Reset(true);
}

TAbbreviations::TAbbreviations(const TAbbreviations& Source)
{
    Assign(&Source);
}

TAbbreviations& TAbbreviations::operator=(const TAbbreviations& Source)
{
    if (this != &Source)
        Assign(&Source);
    return *this;
}

TAbbreviations::~TAbbreviations() = default;

int TAbbreviations::IndexOf(const QString& aShortText, bool& found) const
{
    int low = 0;
    int high = Count();
    while (low < high) {
        const int middle = (low + high) / 2;
        // Relies on fList being sorted by this same comparison. Example: with A, C, D and "b",
        // middle 1 gives C and high becomes 1, middle 0 gives A and low becomes 1, so 1 is
        // returned with found false.
        const int order = QString::compare(fList[size_t(middle)]->ShortText(), aShortText, Qt::CaseInsensitive);
        if (order == 0) {
            found = true;
            return middle;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    found = false;
    return low;
}

const TAbbreviation* TAbbreviations::Find(const QString& aShortText) const
{
    bool found = false;
    const int index = IndexOf(TrimBlanks(aShortText), found);
    return found ? fList[size_t(index)].get() : nullptr;
}

int TAbbreviations::Add(std::unique_ptr<TAbbreviation> Abbr)
{
    bool found = false;
    const int index = IndexOf(Abbr->ShortText(), found);
    // The replacement goes through Replace, which deletes and inserts again; with the old entry
    // gone the new one lands at the same index.
    if (found)
        return Replace(index, std::move(Abbr));
    fList.insert(fList.begin() + index, std::move(Abbr));
    return index;
}

int TAbbreviations::Add(const QString& aShortText, const QString& aLongText)
{
    return Add(std::make_unique<TAbbreviation>(aShortText, aLongText));
}

int TAbbreviations::Replace(int aIndex, std::unique_ptr<TAbbreviation> Abbr)
{
    Delete(aIndex);
    return Add(std::move(Abbr));
}

void TAbbreviations::Delete(int aIndex)
{
    (void)GetItem(aIndex);
    fList.erase(fList.begin() + aIndex);
}

const TAbbreviation& TAbbreviations::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw std::out_of_range("abbreviation index out of range");
    return *fList[size_t(AIndex)];
}

void TAbbreviations::Clear()
{
    fList.clear();
}

void TAbbreviations::Assign(const TAbbreviations* Source)
{
    if (Source == this)
        return;
    Clear();
    if (!Source)
        return;
    for (const auto& abbr : Source->fList)
        fList.push_back(std::make_unique<TAbbreviation>(*abbr));
}

void TAbbreviations::Reset(bool Full)
{
    // Reset(false) leaves the table as it is; only a full reset reloads the defaults.
    if (Full)
        LoadDefaults();
}

void TAbbreviations::LoadDefaults()
{
    Clear();
    for (const TDefaultAbbreviation& abbr : DefaultAbbreviations)
        Add(QString::fromUtf16(abbr.Short), QString::fromUtf16(abbr.Long));
}

void TAbbreviations::Load(const TXmlElement* Source)
{
    Clear();
    // A saved empty table carries an Empty child, so it has child nodes and reaches the loop
    // below, where Empty is skipped and the table stays empty.
    if (!Source || !Source->HasChildNodes()) {
        LoadDefaults();
        return;
    }
    for (const auto& node : Source->Children()) {
        if (node->Name() != kAbbreviationTag)
            continue;
        const TXmlElement* id = node->Child(kIdTag);
        const TXmlElement* text = node->Child(kTextTag);
        // An entry without ID gets an empty short text; a repeated ID replaces the earlier entry,
        // so the last one in the file wins.
        Add(id ? id->Text() : QString(), text ? text->Text() : QString());
    }
}

void TAbbreviations::Save(TXmlElement& Target) const
{
    if (fList.empty())
        Target.AddChild(kEmptyTag);
    for (const auto& abbr : fList) {
        TXmlElement& node = Target.AddChild(kAbbreviationTag);
        node.AddTextChild(kIdTag, abbr->ShortText());
        node.AddTextChild(kTextTag, abbr->LongText());
    }
}

bool TAbbreviations::operator==(const TAbbreviations& Other) const
{
    if (Count() != Other.Count())
        return false;
    // Both tables keep the same sort order, so comparing position by position suffices; the texts
    // themselves compare with case.
    for (size_t i = 0; i < fList.size(); ++i)
        if (!(*fList[i] == *Other.fList[i]))
            return false;
    return true;
}
