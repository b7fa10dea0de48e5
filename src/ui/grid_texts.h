#pragma once
// Words the grids compose into their cells (a call's direction, the status of a blotter row or of
// a ticket) in the language shown. Cells are read by the thousand while a grid paints, sorts or is
// searched, so a table asks the translator (section [TMainForm], by key) once per language rather
// than once per cell. The window announces every cell changed when the language changes.
//
//     static const TGridTexts texts({{"TradeStatusExtracted", "Extracted"}, ...});
//     texts.Text(0);   // "Extracted", or the current language's text for that key

#include <QString>

#include <initializer_list>
#include <vector>

class TGridTexts {
public:
    struct TEntry {
        const char* Key;
        const char* English;
    };
    explicit TGridTexts(std::initializer_list<TEntry> aEntries);

    // The text of the entry at aIndex in the translator's language; empty for an index out of range.
    const QString& Text(int aIndex) const;
    int Count() const { return int(fEntries.size()); }

private:
    void Load() const;

    std::vector<TEntry> fEntries;
    mutable QString fLanguage;
    mutable std::vector<QString> fTexts;
};
