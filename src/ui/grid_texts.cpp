/*
 * Translates a fixed list of key and English pairs on first use, caches the results, and reloads
 * the whole cache whenever the translator's language differs from the one last loaded.
 */
#include "ui/grid_texts.h"

#include "i18n/translate.h"

TGridTexts::TGridTexts(std::initializer_list<TEntry> aEntries) : fEntries(aEntries) {}

const QString& TGridTexts::Text(int aIndex) const
{
    static const QString empty;
    if (aIndex < 0 || aIndex >= Count())
        return empty;
    // References returned earlier point into fTexts and last only until a language change makes
    // Load rebuild it.
    if (fTexts.empty() || fLanguage != Translator().Language())
        Load();
    return fTexts[size_t(aIndex)];
}

void TGridTexts::Load() const
{
    TDalorTranslator& translator = Translator();
    fLanguage = translator.Language();
    fTexts.clear();
    fTexts.reserve(fEntries.size());
    for (const TEntry& entry : fEntries)
        fTexts.push_back(translator.Translate(QStringLiteral("TMainForm"), QString::fromLatin1(entry.Key),
                                              QString::fromUtf8(entry.English)));
}
