#pragma once
// Managers of dealers of two firms over the local dealing server, with the call events recorded:
// Petrov of SEVB calls Volga, where Smirnov answers.
#include "../ticket/print_qstring.h"

#include "core/manager.h"
#include "protocol/client.h"
#include "protocol/recording_listener.h"
#include "support/local_server.h"

#include <gtest/gtest.h>


// A manager with the events the tests read recorded.
struct TDealer {
    TKoviChatManager Manager;
    std::vector<QString> Events;
    TKoviChatTalk* Incoming = nullptr;

    TDealer()
    {
        const auto record = [this](const char* name) {
            return [this, name](TKoviChatManager*, TKoviChatTalk* talk) {
                Events.push_back(QString::fromLatin1(name));
                if (QLatin1String(name) == QLatin1String("incoming"))
                    Incoming = talk;
            };
        };
        Manager.OnIncomingCall = record("incoming");
        Manager.OnOutgoingCall = record("outgoing");
        Manager.OnAcceptCall = record("accept");
        Manager.OnRejectCall = record("reject");
        Manager.OnCancelCall = record("cancel");
        Manager.OnCallEnd = record("end");
        // A dealer whose password does not expire is still let in.
        Manager.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
    }
    ~TDealer() { Manager.Disconnect(); }

    // Connected, and with the firm list unless the session asks for nothing.
    bool LogOn(const TLocalServer& server, const QString& user, const QString& password, bool withFirms = true)
    {
        Manager.ChatClient()->SetTransportTimings(QuickLocalTimings());
        Manager.DoConnect(QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()), user, password);
        return PumpUntil([&] { return Manager.IsConnected() && (!withFirms || Manager.FirmsList().Count() > 0); },
                         5000);
    }
    bool Has(const char* event) const
    {
        return std::find(Events.begin(), Events.end(), QString::fromLatin1(event)) != Events.end();
    }
};

struct TTwoFirms : testing::Test {
    TLocalServer Server;
    TDealer Petrov; // SEVB
    TDealer Smirnov; // VOLGA

    void SetUp() override
    {
        ASSERT_TRUE(Server.Start());
        ASSERT_TRUE(Petrov.LogOn(Server, "PETROV", "petrov1"));
        ASSERT_TRUE(Smirnov.LogOn(Server, "SMIRNOV", "smirnov1"));
    }

    // Petrov calls Volga; the call rings at Smirnov.
    TKoviChatTalk* Call()
    {
        auto talk = std::make_unique<TKoviChatTalk>(&Petrov.Manager, true);
        talk->SetCpFirm(Petrov.Manager.FindFirm("VOLGA"));
        talk->SetSubject("USD/RUB");
        TKoviChatTalk* raw = talk.get();
        Petrov.Manager.MakeCall(std::move(talk), 0);
        if (!PumpUntil([&] { return Smirnov.Incoming != nullptr && raw->CallID() > 0; }, 5000))
            return nullptr;
        return raw;
    }

    TKoviChatTalk* Answered()
    {
        TKoviChatTalk* mine = Call();
        if (!mine)
            return nullptr;
        Smirnov.Manager.AcceptTalk(Smirnov.Incoming);
        // The caller passes the word at pickup; the talk is ready once that is acknowledged.
        if (!PumpUntil([&] { return mine->State() == tsTalk && Smirnov.Incoming->TalkID() > 0 && mine->CanSendMsg(); },
                       5000))
            return nullptr;
        return mine;
    }
};
