#pragma once
// The ticket editor: the deal-type box on top, the frame of the chosen deal type in the middle,
// the two comments and the private comment below. Copies a ticket into its controls and back,
// asks the ticket's holder what may be edited and tells it when the dealer starts editing.

#include "ticket/frame_ticket_base.h"
#include "ticket/ticket_codes.h"
#include "ticket/ticket_holder.h"

#include "ui/frame_base.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class TKoviChatTicket;

class TTicketFrame : public TBaseFrame, public ITicketFrameHost {
    Q_OBJECT
public:
    explicit TTicketFrame(QWidget* AOwner = nullptr);

    // Fills the deal-type box and shows no ticket.
    void Init();
    // Neither is owned; both may be null.
    void SetTicket(TKoviChatTicket* aTicket, ITicketHolder* aHolder);
    // Writes the controls into the ticket: everything when nothing is confirmed yet or `Force`,
    // else only the requisites and the private comment; only the private comment when the
    // holder keeps the ticket read-only.
    void SaveTicket(bool Force);
    void SetTicketEnabled();
    bool AllSignificantFieldsAreFilled();
    void DiscardTicketChanges();
    // Saves the ticket and names the items that differ from the counterparty's version.
    bool MatchesCounterparty(TTicketItems& MismatchedItems);

    TKoviChatTicket* Ticket() const { return fTicket; }
    // The private comment as the dealer typed it (not yet saved into the ticket).
    QString PrivateComment() const;
    ITicketHolder* Holder() const { return fHolder; }
    // The frame of a deal type once it was shown; null before.
    TTicketBaseFrame* TypeFrame(TDealType DealType) const;
    TTicketBaseFrame* CurrentTypeFrame() const;

    int GetInSetTicket() override { return fInSetTicket; }
    TKoviChatTicket* GetTicket() override { return fTicket; }
    void FieldEditing() override { NotifyEditing(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    class TSetTicketScope;

    void ShowTypeFrame(TDealType DealType);
    void ClearOtherFrames(TDealType DealType);
    TDealType GetSelectedDealType() const;
    void DealTypeComboBoxChange();
    void NotifyEditing();

    ITicketHolder* fHolder = nullptr;
    TKoviChatTicket* fTicket = nullptr;
    int fInSetTicket = 0;
    std::array<TTicketBaseFrame*, kDealTypeCount> fTicketFrames{};

    QComboBox* fDealTypeComboBox;
    QScrollArea* fContentPanel;
    QWidget* fContent;
    QLabel* fNoDealTypeHint;
    QLineEdit* fComment1Edit;
    QLineEdit* fComment2Edit;
    QPlainTextEdit* fPrivateComMemo;
};
