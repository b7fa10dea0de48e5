#pragma once
// The desktop client's start against the local dealing server: the data module, the main window
// with the settings file pointing at the server, logon dialogs answered by TModalAnswer.

#include "core/manager.h"
#include "i18n/translate.h"
#include "protocol/client.h"
#include "server/server_config.h"
#include "settings/settings.h"
#include "support/local_http_server.h"
#include "support/local_server.h"
#include "support/modal_answer.h"
#include "ui/datamodule.h"
#include "ui/dialog_logon.h"
#include "ui/form_main.h"
#include "ui/kit/action_update_pump.h"
#include "ui/kit/password_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Counts the logon dialogs that were shown.
class TLogonCounter : public QObject {
public:
    TLogonCounter() { qApp->installEventFilter(this); }
    ~TLogonCounter() override { qApp->removeEventFilter(this); }
    int Shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TLogonDialog*>(watched))
            ++Shown;
        return QObject::eventFilter(watched, event);
    }
};

class TClientSession : public ::testing::Test {
protected:
    // The sample configuration, changed by `adjust` before the server starts.
    void StartServer(const std::function<void(TServerConfig&)>& adjust = {})
    {
        TServerConfig config = TServerConfig::FromFile(QStringLiteral(KOVI_SOURCE_DIR "/server/sample-config.json"));
        if (adjust)
            adjust(config);
        Server = std::make_unique<TLocalServer>(config);
        ASSERT_TRUE(Server->Start()) << qPrintable(Server->ErrorText());
        UseService(QString::number(Server->UdpPort()));
    }
    // Writes the settings file the main window loads at its first showing.
    void UseService(const QString& service)
    {
        TKoviChatSettings settings;
        settings.GlobalOptions().SetDealingServer(QStringLiteral("127.0.0.1"));
        settings.GlobalOptions().SetDealingService(service);
        settings.GlobalOptions().SetLastUserID(QStringLiteral("PETROV"));
        settings.VisualOptions().SetLanguage(QStringLiteral("English"));
        // A finished talk opens the ticket dialog only in the tests that answer it.
        settings.Notifications().SetTicketForConfirmedCalls(OfferTickets);
        settings.Notifications().SetTicketForUnconfirmedCalls(OfferTickets);
        settings.SaveToFile(TKoviChatSettings::DefaultFileName());
    }

    void SetUp() override
    {
        TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
        FreeTranslator();
        Translator().SetLanguage(QStringLiteral("English"));
        QApplication::setApplicationDisplayName(QStringLiteral("KOVI Dealing"));
        QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
        Http.Start();
        Module = std::make_unique<TChatDataModule>();
        Module->SetUrlOpener([this](const QUrl& url) {
            Opened << url.toString();
            return true;
        });
        // No update server unless a test sets one: the logon starts at once.
        Module->SetUpdateServer(QString());
    }
    void TearDown() override
    {
        if (Form)
            Form->ChatManager()->Disconnect();
        Form.reset();
        Module.reset();
        Server.reset();
    }

    // The main window shown; its manager waits briefly for discovery, as the tests' server is local.
    void ShowMainForm()
    {
        Form = std::make_unique<TMainForm>();
        Form->ChatManager()->ChatClient()->SetTransportTimings(QuickLocalTimings());
        Form->ChatManager()->ChatClient()->SetTimeout(3000);
        Form->show();
    }

    // Types the credentials into the logon dialog and presses OK.
    static TModalAnswer::TAnswer LogOnWith(const QString& user, const QString& password)
    {
        return [user, password](QWidget* modal) {
            auto* dialog = qobject_cast<TLogonDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            dialog->UserId()->setText(user);
            dialog->Password()->setText(password);
            dialog->OkButton()->click();
        };
    }

    // PETROV's password expires in 90 days: every logon is followed by that warning.
    void LogOnAsPetrov()
    {
        Answers.Then(LogOnWith(QStringLiteral("PETROV"), QStringLiteral("petrov1")))
            .Then(TModalAnswer::Press(QStringLiteral("Later")));
    }

    bool Connected() const { return Form && Form->ChatManager()->IsConnected(); }

    // Set before StartServer: finished talks offer their ticket in the edit-ticket dialog.
    bool OfferTickets = false;
    std::unique_ptr<TLocalServer> Server;
    TLocalHttpServer Http;
    std::unique_ptr<TChatDataModule> Module;
    std::unique_ptr<TMainForm> Form;
    QStringList Opened;
    TModalAnswer Answers;
};
