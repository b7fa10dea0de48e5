#pragma once
// A manager that is not logged on, whose talks write into a list instead of the wire (calls are
// taken as written) and read a clock the test sets, with the talk events it raised recorded.

#include "../ticket/print_qstring.h"

#include "core/manager.h"
#include "ticket/ticket.h"

#include <QDateTime>

#include <vector>

struct TSentCommand {
    char Cmd;
    QString Text;
    int32_t Address;
    int32_t UserRef;
};

struct TTalkFixture {
    TKoviChatManager Manager;
    QDateTime Clock = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
    std::vector<TSentCommand> Sent;
    std::vector<TTalkNotification> Changes;
    int BlotterUpdates = 0;

    TTalkFixture()
    {
        Manager.SetClock([this] { return Clock; });
        Manager.SetTalkMessageWriter([this](char c, const QString& s, int32_t a, int32_t r) {
            Sent.push_back({c, s, a, r});
            return true;
        });
        Manager.SetCallRequestWriter([](const TCMCall&, int32_t) { return true; });
        Manager.OnTalkChanged = [this](TKoviChatManager*, TKoviChatTalk*, TTalkNotification n) {
            Changes.push_back(n);
        };
        Manager.OnUpdateBlotterItem = [this](TKoviChatManager*, TKoviChatTalk*) { ++BlotterUpdates; };
    }

    // A running talk in the given direction, with the counterparty firm under that short name.
    std::unique_ptr<TKoviChatTalk> Talk(TDirection direction = dOutgoing, TDealType dealType = dtFX,
                                        const QString& cpShortName = QStringLiteral("CP BANK"))
    {
        auto talk = std::make_unique<TKoviChatTalk>(&Manager, true);
        talk->SetCallDirection(direction);
        talk->SetState(tsTalk);
        talk->SetCpFirm(Manager.FindOrAddFirm(QStringLiteral("CP-") + cpShortName, cpShortName, QString()));
        if (dealType != dtUnknown) {
            talk->Ticket()->SetDealType(dealType);
            talk->Ticket()->SetPrevDealType(dealType);
        }
        return talk;
    }
};
