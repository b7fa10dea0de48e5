/*
 * Plays sound files and built-in sounds one at a time through Qt sound effects. Each path gets a
 * QSoundEffect that the sink owns and caches by path. Play and PlaySystemDefault both refuse to
 * start while any cached effect is playing.
 */
#include "settings/sound_player.h"

#include "settings/resources.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

// Effects stay loaded; a dealer who picks many files in a session does not keep them all.
constexpr int kMaxEffects = 16;

QUrl SoundUrl(const QString& path)
{
    // ":/sounds/x.wav" becomes the URL "qrc:/sounds/x.wav"; any other path is taken as a local
    // file.
    if (path.startsWith(u':'))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

} // namespace

TQtSoundSink::TQtSoundSink(QObject* parent) : QObject(parent) {}

TQtSoundSink::~TQtSoundSink() = default;

bool TQtSoundSink::AnyPlaying() const
{
    for (const QSoundEffect* effect : fEffects)
        if (effect->isPlaying())
            return true;
    return false;
}

QSoundEffect* TQtSoundSink::Effect(const QString& aPath)
{
    if (QSoundEffect* effect = fEffects.value(aPath))
        return effect;
    // The whole cache is emptied when the seventeenth distinct path arrives; both callers reach
    // here only when nothing is playing, so no playing effect is deleted.
    if (fEffects.size() >= kMaxEffects) {
        qDeleteAll(fEffects);
        fEffects.clear();
    }
    auto* effect = new QSoundEffect(this);
    effect->setSource(SoundUrl(aPath));
    fEffects.insert(aPath, effect);
    return effect;
}

ISoundSink::TPlayResult TQtSoundSink::Play(const QString& aPath)
{
    if (AnyPlaying())
        return psBusy;
    QSoundEffect* effect = Effect(aPath);
    if (effect->status() == QSoundEffect::Error)
        return psFailed;
    effect->play();
    return psStarted;
}

void TQtSoundSink::PlaySystemDefault()
{
    const QString path = TResourceManager::Instance().SoundResourcePath(QStringLiteral("Notify.wav"));
    if (!path.isEmpty() && !AnyPlaying())
        Effect(path)->play();
}
