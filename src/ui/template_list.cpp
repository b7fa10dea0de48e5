/*
 * Keeps the standard phrases as an ordered list of text and shortcut code in one shared instance,
 * and stores them as settings values. Each value's key is a number that packs the list position
 * into its high part and the shortcut into its low 16 bits. The parameterless load and save both
 * use the same settings organisation and application.
 */
#include "ui/template_list.h"

#include <QSettings>

#include <algorithm>
#include <utility>

TTemplateList& TTemplateList::Instance()
{
    // A function-local static, so the list is created on first use and shared by every caller.
    static TTemplateList list;
    return list;
}

void TTemplateList::Add(const QString& aText, TShortCutCode aShortCut)
{
    fItems.push_back({aText, aShortCut});
}

void TTemplateList::LoadFromRegistry(QSettings& aSettings, const QString& aGroup)
{
    aSettings.beginGroup(aGroup);
    std::vector<std::pair<qulonglong, QString>> named;
    for (const QString& name : aSettings.childKeys()) {
        bool ok = false;
        // Keys that are not decimal numbers are ignored.
        const qulonglong number = name.toULongLong(&ok, 10);
        if (ok)
            named.emplace_back(number, name);
    }
    // When the group holds no numeric keys, the list in memory stays as it was instead of being
    // emptied.
    if (!named.empty()) {
        // The sort is numeric, not by key text: "65540" (position 1) comes before "131077"
        // (position 2), although as strings it would come after.
        std::sort(named.begin(), named.end());
        fItems.clear();
        for (const auto& [number, name] : named)
            fItems.push_back({aSettings.value(name).toString(), TShortCutCode(number & 0xFFFF)});
    }
    aSettings.endGroup();
}

bool TTemplateList::SaveToRegistry(QSettings& aSettings, const QString& aGroup) const
{
    // The whole group is removed first, so keys from a longer earlier list do not survive the
    // save.
    aSettings.remove(aGroup);
    aSettings.beginGroup(aGroup);
    for (std::size_t i = 0; i < fItems.size(); ++i)
        aSettings.setValue(QString::number(qulonglong(i) * 65536 + fItems[i].ShortCut), fItems[i].Text);
    aSettings.endGroup();
    aSettings.sync();
    // Success means QSettings reported no error after the sync.
    return aSettings.status() == QSettings::NoError;
}

void TTemplateList::LoadFromRegistry()
{
    QSettings settings(QStringLiteral("KOVI"), QStringLiteral("Dealing"));
    LoadFromRegistry(settings);
}

bool TTemplateList::SaveToRegistry() const
{
    QSettings settings(QStringLiteral("KOVI"), QStringLiteral("Dealing"));
    return SaveToRegistry(settings);
}
