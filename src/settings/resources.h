#pragma once
// The sounds built into the program: WAVE files in the Qt resource system under ":/sounds/",
// named "NAME_SND.wav", offered to the dealer under display names such as "IncomingCall.wav".

#include <QString>
#include <QStringList>

class TResourceManager {
public:
    // Created on first use.
    static TResourceManager& Instance();

    // The display names of the built-in sounds, sorted.
    const QStringList& Sounds() const { return fSounds; }
    // The resource path of a built-in sound by its name as settings store it ("IncomingCall.wav",
    // letter case ignored, extension dropped); empty when the program has no such sound.
    QString SoundResourcePath(const QString& aSoundName) const;

    // The keywords that split a resource name into words, sorted without regard to case.
    static const QStringList& SoundKeywords();
    // "TRADETIMEDOUT" -> "TradeTimedOut.wav": the name without "_SND" split before the first
    // keyword that ends it and is shorter than it, each word capitalised.
    static QString SoundDisplayName(const QString& aResourceName);

    // The folder the sounds live in.
    static QString SoundFolder() { return QStringLiteral(":/sounds"); }

private:
    TResourceManager();

    QStringList fKeywords;
    QStringList fSounds;
    QStringList fResourceFiles; // file names of the sounds, in the order of fSounds' sources
};
