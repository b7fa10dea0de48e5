#pragma once
// "New Negotiation": the dealer chooses one or more counterparty firms, a subject and, if he
// likes, a prepared ticket, and calls them all with the hard word or the soft one. Each firm gets
// a call of its own with its own copy of the ticket. The ticket is edited on a scratch talk that
// the dialog owns and that never goes on the wire.
//
// A call that could not be written (the connection went, the send queue was full) does not stop
// the others and is never placed twice: the dialog closes all the same and says which firms were
// called and which not, and why.

#include "ui/dialog_okcancel.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class TCpFirmFrame;
class THistoryComboBox;
class TKoviChatFirm;
class TKoviChatManager;
class TKoviChatTalk;
class TTicketFrame;

class TNewCallDlg : public TOkCancelDialog {
    Q_OBJECT

public:
    // How the dialog ended besides Rejected (Close): QDialog::Accepted ("OK", soft word), or one
    // of the two call buttons.
    static constexpr int kHardWordResult = 2;
    static constexpr int kSoftWordResult = 3;

    struct TCallOutcome {
        QString FirmCode;
        bool Placed = false;
        QString Reason; // why not, when not placed
    };

    explicit TNewCallDlg(QWidget* parent = nullptr);
    ~TNewCallDlg() override;

    // The firm and the template talk may each be null. With a template its ticket and subject are
    // offered (the counterparty's requisites are not taken over).
    void Init(TKoviChatManager* aChatManager, TKoviChatFirm* aFirm, TKoviChatTalk* aTalk);

    // At least one firm chosen and a subject given.
    static bool CanMakeCall(int aFirmCount, const QString& aSubject);

    // The calls of the last closing, in the order of the chosen firms.
    const std::vector<TCallOutcome>& Outcomes() const { return fOutcomes; }

    QAction* MakeCallAction() const { return fMakeCallAction; }
    QPushButton* CallHardMode() const { return fCallHardMode; }
    QPushButton* CallSoftMode() const { return fCallSoftMode; }
    // The button Enter presses (by the visual option for hard-word transmission).
    QPushButton* DefaultCallButton() const;
    TCpFirmFrame* CpFirmFrame() const { return fCpFirmFrame; }
    THistoryComboBox* Tpc() const { return fTpc; }
    TTicketFrame* TicketFrame() const { return fTicketFrame; }
    TKoviChatTalk* ScratchTalk() const { return fScratchTalk.get(); }

    void HandleFxtKeyabordKeyDown(quint16 Key) override;

public Q_SLOTS:
    // Ends the dialog as its result asks: Rejected places nothing; any other result places the
    // calls (hard word for kHardWordResult) unless the subject is missing, which keeps it open.
    void done(int aResult) override;

protected:
    bool InputValid() const override;
    void OkClicked() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void Localized() override;

private:
    void UpdateMakeCallAction();
    void CallButtonClicked(int aResult);
    // One call per chosen firm; false when the subject is missing.
    bool PlaceCalls(bool aHardWord);
    void ReportFailedCalls();
    void SetCallButtonCaptions();

    QPointer<TKoviChatManager> fChatManager;
    std::unique_ptr<TKoviChatTalk> fScratchTalk;
    std::vector<TCallOutcome> fOutcomes;
    bool fCallsPlaced = false;
    QString fCallCaption;

    QLabel* fContactLabel;
    TCpFirmFrame* fCpFirmFrame;
    QLabel* fSubjectLabel;
    THistoryComboBox* fTpc;
    QWidget* fTicketPlaceholder;
    TTicketFrame* fTicketFrame;
    QAction* fMakeCallAction;
    QPushButton* fCallHardMode;
    QPushButton* fCallSoftMode;
};

// Opens the dialog modally for the firm of that id (empty: no firm, multi mode) and, when given,
// a template talk. True when it closed with calls placed (some may have failed; the dialog said
// which). The manager and the talk are looked at again after the dialog, never held across it.
bool NewCall(QWidget* parent, TKoviChatManager* aChatManager, const QString& aFirmId,
             TKoviChatTalk* aTemplate = nullptr);
