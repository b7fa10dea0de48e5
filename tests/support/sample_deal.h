#pragma once
// A finished FX deal for printouts, pictures and benchmarks: PETROV of SEVB buys 1,000,000 USD at
// 92.5 from the given counterparty, with the value date, both sides' details and a private
// comment. The transcript and the confirmation marks are the caller's.

#include "core/firm.h"
#include "core/manager.h"
#include "ticket/ticket.h"

#include <memory>

struct TSampleCounterparty {
    const char* FirmID;
    const char* ShortName;
    const char* FirmName;
    const char* UserID;
    const char* UserName;
    const char* Email;
};

inline constexpr TSampleCounterparty kVolgaDealer{"VOLGA", "VOLGACB", "Volga Credit Bank",
                                                  "SMIRNOV", "Oleg Smirnov", "smirnov@volgacb.example"};
inline constexpr TSampleCounterparty kBrokerDesk{"KOVI", "KOVI", "KOVI Currency Broker",
                                                 "BROKER", "Currency Desk", "desk@kovi.example"};

// The deal's terms without the private comment: PETROV buys 1,000,000 of the pair's first
// currency at 92.5, value date 19 March 2024, both sides' account details.
inline void FillSampleFxTerms(TKoviChatTicket& ticket, const QString& currency = QStringLiteral("USD/RUB"))
{
    ticket.SetDealType(dtFX);
    ticket.SetSellBuy(sbBuy);
    ticket.SetItemValue(tiCurrency, currency);
    ticket.SetItemValue(tiSum1, "1000000");
    ticket.SetItemValue(tiSum1CC, "92500000");
    ticket.SetItemValue(tiRate, "92.5");
    ticket.SetItemValue(tiDate1, "2024-03-19");
    ticket.SetItemValue(tiOurDetails, "40702810900000001234");
    ticket.SetItemValue(tiTheirDetails, "40702810500000004321");
}

inline std::unique_ptr<TKoviChatTalk> SampleFxDeal(TKoviChatManager& manager, int talkID,
                                                   const TSampleCounterparty& cp, const QString& currency)
{
    auto talk = std::make_unique<TKoviChatTalk>(&manager, false);
    talk->SetTalkID(talkID);
    talk->SetState(tsIsFinished);
    talk->SetSubject(QStringLiteral("USD/RUB"));
    talk->SetThisParty(manager.FindOrAddFirm("SEVB", "SEVTORG", "Severny Trade Bank"), "PETROV", "Ivan Petrov",
                       "petrov@sevtorg.example");
    talk->SetCpFirm(manager.FindOrAddFirm(cp.FirmID, cp.ShortName, cp.FirmName));
    talk->SetCpParty(cp.UserID, cp.UserName, cp.Email);
    FillSampleFxTerms(*talk->Ticket(), currency);
    talk->Ticket()->SetItemValue(tiPrivateCom, "call back on Monday");
    return talk;
}
