#pragma once
// The computer's sounds through Qt Multimedia: one sound effect per file, kept for the next time,
// one sound at a time (a request while another plays is dropped).

#include "settings/alerts.h"

#include <QHash>
#include <QObject>

class QSoundEffect;

class TQtSoundSink : public QObject, public ISoundSink {
public:
    explicit TQtSoundSink(QObject* parent = nullptr);
    ~TQtSoundSink() override;

    TPlayResult Play(const QString& aPath) override;
    void PlaySystemDefault() override;

private:
    bool AnyPlaying() const;
    QSoundEffect* Effect(const QString& aPath);

    QHash<QString, QSoundEffect*> fEffects; // children
};
