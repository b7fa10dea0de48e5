#pragma once
// A ticket on its own, outside a running talk: a captured trade to edit or view, a further ticket
// for a finished talk, or a new ticket without talk. The dialog owns a copy of the ticket and is
// the holder the ticket frame asks what may be edited; the window reads the result and sends the
// capture request.
//
// The dialog is modal while network events keep arriving: the manager may end talks, replace its
// trades or drop firms meanwhile. So it never dereferences a talk or trade after it was given:
// what it needs of them is copied when they are set, and Talk()/Trade() look them up again. The
// firms of the counterparty boxes are kept by id.

#include "core/trade.h"
#include "ticket/ticket_holder.h"
#include "ui/dialog_base.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TActionUpdatePump;
class TKoviChatFirm;
class TKoviChatManager;
class TKoviChatTalk;
class TKoviChatTicket;
class TTicketFrame;

class TEditTicketDlg : public TBaseDialog, public ITicketHolder {
    Q_OBJECT

public:
    static constexpr int kShortNameMaxLength = 12;
    static constexpr int kFirmNameMaxLength = 48;

    TEditTicketDlg(QWidget* aOwner, TKoviChatManager* aChatManager);
    ~TEditTicketDlg() override;

    // The dealer's edits written into the dialog's ticket first.
    TKoviChatTicket* Ticket();
    // A copy of that ticket, the counterparty's requisites included.
    void SetTicket(const TKoviChatTicket* aValue);
    // The talk or trade as given, while the manager still holds it; else null.
    TKoviChatTalk* Talk() const;
    void SetTalk(TKoviChatTalk* aValue);
    TKoviChatTrade* Trade() const;
    void SetTrade(TKoviChatTrade* aValue);
    // A talk or trade was given and is still the dialog's (New Ticket lets go of both), whether
    // or not the manager still holds it.
    bool HasTalk() const { return fTalk != nullptr; }
    bool HasTrade() const { return fTrade != nullptr; }
    // The talk's server id, else the trade's talk id, else 0.
    int32_t TalkID() const;
    // The firm of the short name chosen from the list, while it exists.
    TKoviChatFirm* CpFirm() const;
    // The typed texts (trimmed) when no firm of the list is chosen, else empty.
    QString CpFirmShort() const;
    QString CpFirmName() const;
    // After OK, the status the radio buttons chose; otherwise the trade's.
    TKoviTradeStatus Status() const;
    int32_t TradeNo() const;
    // The talk's start, else the trade's date, else today.
    QDateTime TradeDate() const;
    // Chooses the firm in the boxes; a firm the list lacks is written into them by its names.
    void SetCpFirm(TKoviChatFirm* aCpFirm, const QString& aShortName, const QString& aFirmName);

    bool IsViewOnly() const;
    bool IsQuroExecution() const;
    bool TicketChanged() const { return fTicketChanged; }
    // What the idle pass does, now.
    void UpdateControls();
    TTicketFrame* TicketFrame() const { return fTicketFrame; }

    void Localize() override;

    // ---- ITicketHolder
    void SetTicketIsChanging(bool Value) override;
    bool IsTicketReadOnly() override;
    TConfirmationStatus GetConfirmationStatus() override;
    bool GetHasWord() override;
    bool CanEditDetails() override;
    bool CanEditCpDetails() override;
    bool CanEditPrivateComment() override;
    bool IsDetails1Required() override;

public Q_SLOTS:
    // The questions before closing; a No keeps the dialog open.
    void done(int aResult) override;
    void NewTicketBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void Localized() override;

private:
    struct TTalkInfo {
        int32_t TalkID = 0;
        QString IDText;
        QDateTime Start;
        bool QuroExecution = false;
        QString CpFirmID, CpFirmShort, CpFirmName;
    };
    struct TTradeInfo {
        int32_t TradeNo = 0;
        int32_t TalkID = 0;
        QDateTime TradeDate;
        bool QuroExecution = false;
        QString CpFirmID, CpFirmShort, CpFirmName;
        QString StatusText;
    };

    void FillFirmLists();
    void UpdateCaptions();
    void SplitCaptions();
    bool CanClose(int aResult);
    bool Ask(const QString& aMainKey, const QString& aText);
    // Which firm the box's text names: the id of the list entry it equals, else empty.
    QString FirmIdOf(const QComboBox* aBox) const;
    void SelectFirmId(QComboBox* aBox, const QString& aFirmId);
    // Keeps the other box on the firm of `aSource`. While the dealer types, a text he typed into
    // the other box stays; `aForce` (leaving the box, a choice from the list) replaces it.
    void SyncFirmBoxes(QComboBox* aSource, bool aForce);
    void CpFirmChanged(QComboBox* aSource, bool aForce);
    void MarkChanged();

    QPointer<TKoviChatManager> fChatManager;
    std::unique_ptr<TKoviChatTicket> fTicket;
    TKoviChatTalk* fTalk = nullptr;   // not owned; only compared, looked up by Talk()
    TKoviChatTrade* fTrade = nullptr; // not owned; only compared, looked up by Trade()
    TTalkInfo fTalkInfo;
    TTradeInfo fTradeInfo;
    TKoviTradeStatus fStatus = trUnknown;
    QString fCreateCaption, fEditCaption, fViewCaption;
    QString fCreateButton, fEditButton, fViewButton;
    QString fQuroText; // the execution note as localised, before a trade's status text replaces it
    bool fTicketChanged = false;
    int fChanging = 0; // raised while the dialog writes its own controls: no edit of the dealer
    bool fSyncing = false;

    QWidget* fHeaderPanel;
    QLabel* fCpFirmLabel;
    QComboBox* fCpFirmShortList;
    QComboBox* fCpFirmNameList;
    QLabel* fTradeNoText;
    QWidget* fTicketPlaceholder;
    TTicketFrame* fTicketFrame;
    QWidget* fFooterPanel;
    QLabel* fQuroStatusText;
    QRadioButton* fExtracted;
    QRadioButton* fConfirmed;
    QRadioButton* fCancelled;
    QPushButton* fNewTicketBtn;
    QPushButton* fOkBtn;
    QPushButton* fCloseBtn;
    TActionUpdatePump* fIdle;
};
