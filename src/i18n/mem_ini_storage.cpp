/*
 * Implements the merged language sections. SetStrings parses INI lines into sections created on
 * demand, and ReadString and ReplaceString read and write values through the sorted,
 * case-insensitive lists. Each Find also yields the place where a missing name would go, and
 * Insert uses that place to keep the list sorted.
 */
#include "i18n/mem_ini_storage.h"

#include <QRegularExpression>

QStringList SplitTextLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // "a\r\nb\r\n" splits into "a", "b" and "", and the last empty entry is then dropped.
    QStringList lines = text.split(lineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    // An empty text, or a lone line break, gives an empty list rather than one empty line.
    if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    return lines;
}

const QString* TDalorTranslateSection::Find(const QString& aName) const
{
    int index;
    // The pointer addresses the value owned by the entry, so it stays valid until that key is
    // deleted or the list is cleared.
    return fList.Find(aName, index) ? &fList.Object(index)->fValue : nullptr;
}

QString TDalorTranslateSection::Write(const QString& aName, const QString& aValue)
{
    int index;
    if (fList.Find(aName, index))
        return std::exchange(fList.Object(index)->fValue, aValue);
    // The index from the failed Find is the sorted place, so the list stays ordered.
    fList.Insert(index, aName, std::make_unique<TDalorTranslateValue>(TDalorTranslateValue{aValue}));
    return {};
}

TDalorTranslateSection* TDalorTranslateSections::Obtain(const QString& aName)
{
    int index;
    if (fList.Find(aName, index))
        return fList.Object(index);
    return fList.Insert(index, aName, std::make_unique<TDalorTranslateSection>(aName));
}

void TDalorTranslateSections::SetStrings(const QStringList& List)
{
    TDalorTranslateSection* section = nullptr;
    for (const QString& raw : List) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // "[]" still counts as a header and opens a section with an empty name.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            section = Obtain(line.mid(1, line.size() - 2));
            continue;
        }
        // Split at the first '=', so a value may itself contain '='.
        const qsizetype eq = line.indexOf(u'=');
        if (!section || eq < 0)
            continue;
        // Keys and values are trimmed, so "Key = text" stores "Key" with "text".
        section->Write(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QString TDalorTranslateSections::ReadString(const QString& aSection, const QString& aName,
                                            const QString& aDefault) const
{
    TDalorTranslateSection* section;
    // FindSection sets the pointer to null on a miss, so a missing section and a missing key both
    // give aDefault.
    if (!FindSection(aSection, section))
        return aDefault;
    const QString* value = section->Find(aName);
    return value ? *value : aDefault;
}

QString TDalorTranslateSections::ReplaceString(const QString& aSection, const QString& aName,
                                               const QString& aNewText)
{
    return Obtain(aSection)->Write(aName, aNewText);
}

bool TDalorTranslateSections::FindSection(const QString& aName, TDalorTranslateSection*& aSection) const
{
    int index;
    aSection = fList.Find(aName, index) ? fList.Object(index) : nullptr;
    return aSection != nullptr;
}
