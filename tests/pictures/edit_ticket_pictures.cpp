// The edit-ticket dialog: a captured FX trade to edit, and a deal with the currency broker that
// goes to the exchange for execution (Confirmed only, with the note). No server: the firms and
// trades are put into a manager of the scene's own.
#include "picture_sink.h"

#include "core/firm.h"
#include "core/manager.h"
#include "core/talk.h"
#include "core/trade.h"
#include "protocol/data_bodies_trades.h"
#include "support/sample_deal.h"
#include "ticket/dialog_edit_ticket.h"
#include "ticket/ticket.h"

#include <memory>

namespace {

// Puts the shared sample FX terms into a ticket and adds a private comment on top of them. Both
// the trade's ticket and the talk's ticket are filled this way, so the two scenes show the same
// terms.
void FillFx(TKoviChatTicket& ticket)
{
    FillSampleFxTerms(ticket);
    ticket.SetItemValue(tiPrivateCom, QStringLiteral("call back on Monday"));
}

// Hands ownership of a new firm to the manager's firm list, under both the id and the index. It
// then returns the manager's own pointer, found again by id.
TKoviChatFirm* AddFirm(TKoviChatManager& manager, int index, const char* id, const char* shortName, const char* name)
{
    manager.FirmsList().Put(QLatin1String(id), index,
                            std::make_unique<TKoviChatFirm>(&manager, index, QLatin1String(id),
                                                            QLatin1String(shortName), QLatin1String(name)));
    return manager.FindFirm(QLatin1String(id));
}

// Builds trade `no` from a record with status 'E', a fixed trade date and the counterparty's id
// and names, so `cp` must not be null. A null `talk` gives talk id 0 and no talk.
TKoviChatTrade* AddTrade(TKoviChatManager& manager, int no, TKoviChatFirm* cp, TKoviChatTalk* talk)
{
    TKoviChatTrade* trade = manager.FindOrAddTrade(no);
    TCMTradeTable record;
    record.TradeNo = no;
    record.Status = 'E';
    record.TradeDate = QDateTime(QDate(2024, 3, 15), QTime(11, 30));
    record.CpFirmID = cp->FirmID();
    record.CpFirmShort = cp->ShortName();
    record.CpFirmName = cp->FirmName();
    trade->SetFromRecord(record, nullptr, cp);
    trade->SetTalk(talk ? talk->TalkID() : 0, talk);
    // The terms go in after the record has been applied. SetHasTicket then marks the trade as
    // carrying them.
    FillFx(*trade->Ticket());
    trade->SetHasTicket(true);
    return trade;
}

void Render(TPictureSink& sink, TKoviChatManager& manager, TKoviChatTrade* trade, const QString& name)
{
    // The dialog has no parent and uses the scene's manager. It gets the trade's own ticket before
    // the trade itself.
    TEditTicketDlg dialog(nullptr, &manager);
    dialog.SetTicket(trade->Ticket());
    dialog.SetTrade(trade);
    sink.Save(&dialog, name);
}

} // namespace

void RenderEditTicketPictures(TPictureSink& sink)
{
    // This manager never connects. Firms and trades go straight into its lists, and it owns them
    // until the function returns.
    TKoviChatManager manager;
    TKoviChatFirm* volga = AddFirm(manager, 0, "VOLGA", "VOLGACB", "Volga Credit Bank");
    TKoviChatFirm* broker = AddFirm(manager, 1, "KOVI", "KOVI CURR", "KOVI Currency Broker");
    AddFirm(manager, 2, "URAL", "URALBK", "Ural Bank");

    // Trade 7 has no talk, so the dialog opens on a plain captured trade.
    Render(sink, manager, AddTrade(manager, 7, volga, nullptr), QStringLiteral("edit-ticket"));

    // The talk must outlive the second Render, because trade 8 keeps only a raw pointer to it. It
    // is finished, and both sides have agreed, which gives the confirmed case the broker scene
    // needs.
    auto talk = std::make_unique<TKoviChatTalk>(&manager, false);
    talk->SetTalkID(4711);
    talk->SetState(tsIsFinished);
    talk->SetCpFirm(broker);
    talk->SetConfirmationStatus(TConfirmationStatus{ctWeAgreed, ctTheyAgreed});
    FillFx(*talk->Ticket());
    Render(sink, manager, AddTrade(manager, 8, broker, talk.get()), QStringLiteral("edit-ticket-order"));
}
