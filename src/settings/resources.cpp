/*
 * Builds the list of built-in sounds from the files in the resource folder and maps names both
 * ways: from a file's base name to a display name, and from a display name back to its file. The
 * singleton scans the folder once, in its constructor, so both lists stay fixed for the process.
 */
#include "settings/resources.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSoundSuffix = QStringLiteral("_snd");

bool LessNoCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

QString Capitalised(const QString& word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

} // namespace

TResourceManager& TResourceManager::Instance()
{
    static TResourceManager instance;
    return instance;
}

TResourceManager::TResourceManager() : fKeywords(SoundKeywords())
{
    const QStringList files = QDir(SoundFolder()).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString base = QFileInfo(file).completeBaseName();
        // "BELL_SND.wav" gives the base "BELL_SND" and passes; a base that is only "_snd", or that
        // lacks the suffix, is skipped.
        if (base.size() <= kSoundSuffix.size() || !base.endsWith(kSoundSuffix, Qt::CaseInsensitive))
            continue;
        fSounds.append(SoundDisplayName(base.chopped(kSoundSuffix.size())));
        fResourceFiles.append(file);
    }
    // Only the display names are sorted; SoundResourcePath searches fResourceFiles by name, so
    // their order does not matter.
    std::sort(fSounds.begin(), fSounds.end(), LessNoCase);
}

const QStringList& TResourceManager::SoundKeywords()
{
    static const QStringList keywords = [] {
        QStringList list = QStringLiteral("rocket,register,chimes,bell,chime,horn,alert1,alert2,alert3,alert4,alert5,"
                                          "alert6,swing,call,acceptance,trade,ring,tone,serve,timedOut,open,slam")
                               .split(u',');
        // The sorted order decides which keyword wins when more than one ends a name, because
        // SoundDisplayName stops at the first match.
        std::sort(list.begin(), list.end(), LessNoCase);
        return list;
    }();
    return keywords;
}

QString TResourceManager::SoundDisplayName(const QString& aResourceName)
{
    QStringList words;
    for (const QString& keyword : SoundKeywords()) {
        // The keyword must be shorter than the name so the leading word is never empty: "BELL"
        // stays one word and becomes "Bell.wav".
        if (keyword.size() < aResourceName.size() && aResourceName.endsWith(keyword, Qt::CaseInsensitive)) {
            words << aResourceName.chopped(keyword.size()).toLower() << keyword;
            break;
        }
    }
    if (words.isEmpty())
        words << aResourceName.toLower();
    QString name;
    for (const QString& word : words)
        name += Capitalised(word);
    return name + QStringLiteral(".wav");
}

QString TResourceManager::SoundResourcePath(const QString& aSoundName) const
{
    const QString base = QFileInfo(aSoundName).completeBaseName();
    if (base.isEmpty())
        return {};
    // A display name differs from its source only in letter case and extension, so
    // "TradeTimedOut.wav" gives "TradeTimedOut_snd", which matches "TRADETIMEDOUT_SND.wav" when
    // case is ignored.
    const QString wanted = base + kSoundSuffix;
    for (const QString& file : fResourceFiles) {
        if (QFileInfo(file).completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0)
            return SoundFolder() + u'/' + file;
    }
    return {};
}
