#pragma once
// Where the pictures of the README go: each window rendered offscreen to
// "<folder>/<name>-<language>.png". Window issues add a scene file with one function and call it
// from pictures_main.cpp.

#include "settings/settings.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class TPictureSink {
public:
    explicit TPictureSink(QString folder, QString language)
        : fFolder(std::move(folder))
        , fLanguage(std::move(language))
    {
    }

    const QString& Language() const { return fLanguage; }
    // Lays the widget out, lets it paint, and writes it; false when the file was not written.
    bool Save(QWidget* widget, const QString& name);
    // Renders a window that is not shown (one whose showing would start work, such as connecting).
    bool SaveHidden(QWidget* widget, const QString& name);
    // Runs `open` (which runs a modal window), saves the first modal window that shows, closes it.
    bool SaveModal(const std::function<void()>& open, const QString& name);
    const QStringList& Written() const { return fWritten; }
    const QStringList& Failed() const { return fFailed; }

private:
    QString fFolder;
    QString fLanguage;
    QStringList fWritten;
    QStringList fFailed;
};

// The settings file of PETROV at the local server on this port, in the sink's language: the
// window a scene makes finds its server and dealer there.
inline void SaveDealerSettings(quint16 udpPort, const QString& language)
{
    TKoviChatSettings settings;
    settings.GlobalOptions().SetDealingServer(QStringLiteral("127.0.0.1"));
    settings.GlobalOptions().SetDealingService(QString::number(udpPort));
    settings.GlobalOptions().SetLastUserID(QStringLiteral("PETROV"));
    settings.VisualOptions().SetLanguage(language);
    // The scenes show the deal, not the ticket dialog a finished talk would open.
    settings.Notifications().SetTicketForConfirmedCalls(false);
    settings.Notifications().SetTicketForUnconfirmedCalls(false);
    settings.SaveToFile(TKoviChatSettings::DefaultFileName());
}

// The scenes.
void RenderSessionPictures(TPictureSink& sink);
void RenderMainFormPictures(TPictureSink& sink);
void RenderTalkPanelPictures(TPictureSink& sink);
void RenderNegotiationPictures(TPictureSink& sink);
void RenderFirstDealPictures(TPictureSink& sink);
void RenderEditTicketPictures(TPictureSink& sink);
