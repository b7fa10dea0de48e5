#pragma once
// The standard phrases: prepared texts the dealer drops into the phrase box of a talk, each with an
// optional shortcut. One list for the whole program, loaded from the settings store when the main
// window is made and saved back when it closes; the editor (TTemplateForm) changes it only on Ok.
//
// Stored form, under the group "Templates": one value per phrase, named by the decimal number
// index * 65536 + shortcut, holding the text. The names are read back in the order of their
// numbers (the store lists them as strings, where "131072" comes before "65536").

#include "ui/shortcut_code.h"

#include <QString>

#include <vector>

class QSettings;

struct TTemplate {
    QString Text;
    TShortCutCode ShortCut = 0;

    bool operator==(const TTemplate&) const = default;
};

class TTemplateList {
public:
    static TTemplateList& Instance();

    void Add(const QString& aText, TShortCutCode aShortCut);
    void Clear() { fItems.clear(); }
    int Count() const { return int(fItems.size()); }
    const QString& Text(int aIndex) const { return fItems.at(aIndex).Text; }
    TShortCutCode GetShortCut(int aIndex) const { return fItems.at(aIndex).ShortCut; }
    const std::vector<TTemplate>& Items() const { return fItems; }
    void Assign(std::vector<TTemplate> aItems) { fItems = std::move(aItems); }

    // Replaces the list with the group's values when the group has any; a missing or empty group
    // leaves the list as it is. Value names that are not numbers are skipped.
    void LoadFromRegistry(QSettings& aSettings, const QString& aGroup = QStringLiteral("Templates"));
    // Replaces the group with the list and writes it out; false when the store could not be
    // written (the list itself is kept).
    bool SaveToRegistry(QSettings& aSettings, const QString& aGroup = QStringLiteral("Templates")) const;

    // The program's settings store (organisation "KOVI", application "Dealing").
    void LoadFromRegistry();
    bool SaveToRegistry() const;

private:
    std::vector<TTemplate> fItems;
};
