/*
 * Collects counterparty firms, a subject and a ticket, then places one call for each chosen firm.
 * Init makes a scratch talk that holds the ticket the frame edits. The frame is attached when the
 * dialog shows, and detached after the calls or in the destructor. The hard button, the soft
 * button, Enter, Shift+Enter and the action all reach done with a result code. done runs
 * PlaceCalls once, reports the failed firms and closes. NewCall shows the dialog modally and
 * deletes it afterwards.
 */
#include "ui/dialog_new_call.h"

#include "core/firm.h"
#include "core/manager.h"
#include "core/talk.h"
#include "i18n/localize.h"
#include "i18n/utils.h"
#include "settings/settings.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"
#include "ui/datamodule.h"
#include "ui/dealing_keys.h"
#include "ui/frame_cpfirm.h"
#include "ui/kit/history_combo_box.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSubjectMaxLength = 30;
constexpr int kSubjectVisibleRows = 30;
// Room for the tallest deal-type frame without scrolling.
constexpr int kTicketMinHeight = 520;

// The two call buttons wear the colours of their word mode (normal, hot, pressed).
QString CallButtonStyle(const char* name, const char* normal, const char* hot, const char* pressed)
{
    // %1 is the object name, so the rules apply to that one button only; the pressed colour also
    // draws the border, and disabled buttons share one look whatever their mode.
    return QStringLiteral("QPushButton#%1 { background-color: #%2; color: white; border: 1px solid #%4;"
                          " border-radius: 3px; padding: 4px 12px; }"
                          " QPushButton#%1:hover { background-color: #%3; }"
                          " QPushButton#%1:pressed { background-color: #%4; }"
                          " QPushButton#%1:disabled { background-color: #C8C8C8; color: #F0F0F0;"
                          " border-color: #B4B4B4; }")
        .arg(QLatin1String(name), QLatin1String(normal), QLatin1String(hot), QLatin1String(pressed));
}

} // namespace

TNewCallDlg::TNewCallDlg(QWidget* parent)
    : TOkCancelDialog(parent)
    , fContactLabel(new QLabel(QStringLiteral("Contact:"), ClientPanel()))
    , fCpFirmFrame(new TCpFirmFrame(ClientPanel()))
    , fSubjectLabel(new QLabel(QStringLiteral("Subject:"), ClientPanel()))
    , fTpc(new THistoryComboBox(ClientPanel()))
    , fTicketPlaceholder(new QWidget(ClientPanel()))
    , fTicketFrame(new TTicketFrame(fTicketPlaceholder))
    , fMakeCallAction(new QAction(QStringLiteral("Call"), this))
    , fCallHardMode(new QPushButton(this))
    , fCallSoftMode(new QPushButton(this))
{
    setObjectName(QStringLiteral("NewCallDlg"));
    fCallCaption = QStringLiteral("Call");
    setWindowTitle(QStringLiteral("New Negotiation"));
    fContactLabel->setObjectName(QStringLiteral("ContactLabel"));
    fSubjectLabel->setObjectName(QStringLiteral("SubjectLabel"));
    fTpc->setObjectName(QStringLiteral("Tpc"));
    fTpc->setToolTip(QStringLiteral("Negotiation subject"));
    // The subject is cut to 30 characters as it is typed, and the drop-down shows up to 30 entries
    // of history.
    fTpc->lineEdit()->setMaxLength(kSubjectMaxLength);
    fTpc->setMaxVisibleItems(kSubjectVisibleRows);
    fSubjectLabel->setBuddy(fTpc);
    fTicketPlaceholder->setObjectName(QStringLiteral("TicketPlaceholder"));
    fTicketFrame->setObjectName(QStringLiteral("TicketFrame"));
    // Initialised before it goes into the placeholder; it gets no ticket until the dialog is
    // shown.
    fTicketFrame->Init();
    auto* placeholder = new QVBoxLayout(fTicketPlaceholder);
    placeholder->setContentsMargins(0, 0, 0, 0);
    placeholder->addWidget(fTicketFrame);
    fTicketPlaceholder->setMinimumHeight(kTicketMinHeight);

    fMakeCallAction->setObjectName(QStringLiteral("MakeCallAction"));
    if (TChatDataModule* module = TChatDataModule::Instance())
        fMakeCallAction->setIcon(module->ImageCollection().Icon(QStringLiteral("answer")));
    fCallHardMode->setObjectName(QStringLiteral("CallHardMode"));
    fCallHardMode->setToolTip(QStringLiteral("\"Hard\" word transmission (Reuters mode)"));
    fCallHardMode->setStyleSheet(CallButtonStyle("CallHardMode", "6A6FAF", "7D82B9", "6259AE"));
    fCallSoftMode->setObjectName(QStringLiteral("CallSoftMode"));
    fCallSoftMode->setToolTip(QStringLiteral("\"Soft\" word transmission (Bloomberg mode)"));
    fCallSoftMode->setStyleSheet(CallButtonStyle("CallSoftMode", "FD9F28", "FFB842", "F28602"));
    for (QPushButton* button : {fCallHardMode, fCallSoftMode}) {
        // Not auto-default, so a focused button does not take Enter; keyPressEvent chooses the
        // button from the modifiers.
        button->setAutoDefault(false);
        button->setIcon(fMakeCallAction->icon());
    }
    // The three triggers differ only in the result code passed to done, where kHardWordResult
    // becomes the hard-word call flag.
    connect(fCallHardMode, &QPushButton::clicked, this, [this] { CallButtonClicked(kHardWordResult); });
    connect(fCallSoftMode, &QPushButton::clicked, this, [this] { CallButtonClicked(kSoftWordResult); });
    connect(fMakeCallAction, &QAction::triggered, this, [this] { CallButtonClicked(QDialog::Accepted); });
    // The buttons copy the action's enabled state whenever it changes, so the action is the single
    // switch for calling.
    connect(fMakeCallAction, &QAction::changed, this, [this] {
        fCallHardMode->setEnabled(fMakeCallAction->isEnabled());
        fCallSoftMode->setEnabled(fMakeCallAction->isEnabled());
    });

    // The footer: the two call buttons, then Close; OK has no place here.
    OkButton()->hide();
    // OK is hidden, so Cancel, now captioned Close, is the only way out besides calling.
    CancelButton()->setObjectName(QStringLiteral("CancelBtn"));
    CancelButton()->setText(QStringLiteral("Close"));
    // Put in front of the row's existing buttons, so Close stays last.
    ButtonRow()->insertWidget(0, fCallHardMode);
    ButtonRow()->insertWidget(1, fCallSoftMode);

    auto* grid = new QGridLayout(ClientPanel());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(fContactLabel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(fCpFirmFrame, 0, 1);
    grid->addWidget(fSubjectLabel, 1, 0);
    grid->addWidget(fTpc, 1, 1);
    grid->addWidget(fTicketPlaceholder, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    // A change of firms or of the subject text re-evaluates whether calling is possible.
    connect(fCpFirmFrame, &TCpFirmFrame::ContactsChanged, this, &TNewCallDlg::UpdateMakeCallAction);
    connect(fTpc, &QComboBox::editTextChanged, this, &TNewCallDlg::UpdateMakeCallAction);
    // The captions are set now with the default text, and Localized replaces them once a
    // translation is known.
    SetCallButtonCaptions();
    UpdateMakeCallAction();
}

TNewCallDlg::~TNewCallDlg()
{
    // The frame outlives the scratch talk (it is a child): it must not keep its ticket.
    fTicketFrame->SetTicket(nullptr, nullptr);
}

void TNewCallDlg::Init(TKoviChatManager* aChatManager, TKoviChatFirm* aFirm, TKoviChatTalk* aTalk)
{
    fChatManager = aChatManager;
    // The frame lets go of the old scratch ticket before reset frees it.
    fTicketFrame->SetTicket(nullptr, nullptr);
    fScratchTalk.reset();
    if (aChatManager) {
        fScratchTalk = std::make_unique<TKoviChatTalk>(aChatManager, true);
        fScratchTalk->SetCpFirm(aFirm);
        if (aTalk) {
            // another counterparty may be chosen: its requisites are not taken over
            fScratchTalk->Ticket()->Assign(aTalk->Ticket(), false);
            fTpc->setEditText(aTalk->Subject());
        }
    }
    fCpFirmFrame->Init(aChatManager, aFirm);
    // The ticket is attached now only if the dialog is already visible; otherwise showEvent
    // attaches it.
    if (isVisible() && fScratchTalk)
        fTicketFrame->SetTicket(fScratchTalk->Ticket(), fScratchTalk.get());
    UpdateMakeCallAction();
}

bool TNewCallDlg::CanMakeCall(int aFirmCount, const QString& aSubject)
{
    // Two firms with the subject "  " fail, because spaces trim to empty; one firm with "EUR"
    // passes; zero firms always fail.
    return aFirmCount > 0 && !aSubject.trimmed().isEmpty();
}

bool TNewCallDlg::InputValid() const
{
    // After the calls, fCallsPlaced keeps every call trigger off for the rest of the dialog's
    // life.
    return !fCallsPlaced && fChatManager && fScratchTalk &&
           CanMakeCall(fCpFirmFrame->GetCpFirmCount(), fTpc->currentText());
}

void TNewCallDlg::UpdateMakeCallAction()
{
    // The buttons are set directly as well, because changed fires only when the action's state
    // actually changes.
    fMakeCallAction->setEnabled(InputValid());
    // the action's change signal does not come when the state stays; the buttons follow anyway
    fCallHardMode->setEnabled(fMakeCallAction->isEnabled());
    fCallSoftMode->setEnabled(fMakeCallAction->isEnabled());
}

QPushButton* TNewCallDlg::DefaultCallButton() const
{
    // The visual option decides which mode plain Enter calls; the other mode gets Shift+Enter.
    return SettingsInstance().VisualOptions().HardWordTransmission() ? fCallHardMode : fCallSoftMode;
}

void TNewCallDlg::SetCallButtonCaptions()
{
    QPushButton* main = DefaultCallButton();
    QPushButton* other = main == fCallHardMode ? fCallSoftMode : fCallHardMode;
    main->setText(fCallCaption + QStringLiteral(" (Enter)"));
    other->setText(fCallCaption + QStringLiteral(" (Shift+Enter)"));
}

void TNewCallDlg::Localized()
{
    // The caption comes from the action's translated text, so both buttons follow the language.
    fCallCaption = fMakeCallAction->text();
    SetCallButtonCaptions();
}

void TNewCallDlg::CallButtonClicked(int aResult)
{
    // Checked again at click time, since the inputs may have changed without any signal.
    UpdateMakeCallAction();
    if (fMakeCallAction->isEnabled())
        done(aResult);
}

void TNewCallDlg::OkClicked()
{
    CallButtonClicked(QDialog::Accepted);
}

void TNewCallDlg::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is masked out, so the keypad's Enter counts the same as the main Enter key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        QPushButton* main = DefaultCallButton();
        // With hard-word transmission on, Enter clicks the hard button and Shift+Enter the soft
        // one; with it off the two are swapped.
        QPushButton* button = modifiers == Qt::NoModifier ? main : main == fCallHardMode ? fCallSoftMode : fCallHardMode;
        if (button->isEnabled())
            button->click();
        // The key is taken even when the button is disabled, so Enter never reaches the base
        // dialog's own OK handling.
        event->accept();
        return;
    }
    TOkCancelDialog::keyPressEvent(event);
}

void TNewCallDlg::showEvent(QShowEvent* event)
{
    // The ticket is not attached again after the calls, because PlaceCalls detached it and from
    // then on the dialog only closes.
    if (fScratchTalk && !fCallsPlaced && !fTicketFrame->Ticket())
        fTicketFrame->SetTicket(fScratchTalk->Ticket(), fScratchTalk.get());
    TOkCancelDialog::showEvent(event);
    UpdateMakeCallAction();
}

void TNewCallDlg::HandleFxtKeyabordKeyDown(quint16 Key)
{
    // Only the Contact key does anything here, and it adds a contact row to the firm frame.
    if (Key == dkContact)
        fCpFirmFrame->AppendContact();
}

void TNewCallDlg::done(int aResult)
{
    // Rejected closes without calling, and once the calls are placed any result simply closes.
    if (aResult == QDialog::Rejected || fCallsPlaced) {
        TOkCancelDialog::done(aResult);
        return;
    }
    // A missing subject, manager or scratch talk keeps the dialog open; once calls are placed it
    // closes even if every call failed.
    if (!PlaceCalls(aResult == kHardWordResult))
        return;
    ReportFailedCalls();
    TOkCancelDialog::done(aResult);
}

bool TNewCallDlg::PlaceCalls(bool aHardWord)
{
    const QString subject = fTpc->currentText().trimmed();
    if (subject.isEmpty()) {
        fTpc->setFocus();
        // The focus goes to the subject first, so the dealer can type it as soon as the message
        // box is closed.
        CreateMsgBox(QMessageBox::Critical, windowTitle(), GetConst(QStringLiteral("SubjectNeeded")), this)->exec();
        return false;
    }
    if (!fChatManager || !fScratchTalk)
        return false;
    // From here on the dialog only closes: every firm is called at most once, whatever happens.
    fCallsPlaced = true;
    UpdateMakeCallAction();
    // The frame's edits are written into the scratch ticket before it is copied to each call.
    fTicketFrame->SaveTicket(false);
    fOutcomes.clear();
    // One outcome is recorded for each listed id, in list order, whether or not a call could be
    // made.
    const QStringList firmIds = fCpFirmFrame->CpFirmIds();
    for (const QString& id : firmIds) {
        TCallOutcome outcome;
        outcome.FirmCode = id;
        TKoviChatManager* manager = fChatManager; // a box of an earlier call may have outlived it
        TKoviChatFirm* firm = manager ? manager->FindFirm(id) : nullptr;
        if (!firm) {
            // A firm the manager no longer knows gets a not-connected reason and no call.
            outcome.Reason = GetConst(QStringLiteral("CallNotConnected"));
            fOutcomes.push_back(outcome);
            continue;
        }
        // The firm's own code replaces the requested id in the report.
        outcome.FirmCode = firm->FirmCode();
        auto talk = std::make_unique<TKoviChatTalk>(manager, true);
        talk->SetCpFirm(firm);
        talk->SetSubject(subject);
        // Each call gets its own copy of the scratch ticket, this time with the requisites taken
        // over.
        talk->Ticket()->Assign(fScratchTalk->Ticket(), true);
        // The manager takes over the talk; the hard-word mode is the cfHardWord bit of the call
        // flags, and soft sends no flags.
        outcome.Placed = manager->MakeCall(std::move(talk), aHardWord ? TChatCallFlags(1u << cfHardWord) : 0);
        if (!outcome.Placed)
            outcome.Reason = manager->LastErrMsg();
        fOutcomes.push_back(outcome);
    }
    // Detached so the frame holds no ticket once the scratch ticket has been copied to the calls.
    fTicketFrame->SetTicket(nullptr, nullptr);
    // The subject is added to the history only after the calls have been attempted.
    fTpc->AddToHistory(subject);
    return true;
}

void TNewCallDlg::ReportFailedCalls()
{
    QStringList placed, failed;
    for (const TCallOutcome& outcome : fOutcomes) {
        // With firm A placed and firm B failed for "offline", the CallsPartlyPlaced text gets "A"
        // and "B (offline)"; a failure with no reason shows the code alone.
        if (outcome.Placed)
            placed << outcome.FirmCode;
        else
            failed << (outcome.Reason.isEmpty() ? outcome.FirmCode
                                                : QStringLiteral("%1 (%2)").arg(outcome.FirmCode, outcome.Reason));
    }
    // Nothing is shown when every call was placed or no firm was listed.
    if (failed.isEmpty())
        return;
    const QString text =
        placed.isEmpty()
            ? FormatPlaces(GetConst(QStringLiteral("CallsNonePlaced")), {failed.join(QStringLiteral(", "))})
            : FormatPlaces(GetConst(QStringLiteral("CallsPartlyPlaced")),
                           {placed.join(QStringLiteral(", ")), failed.join(QStringLiteral(", "))});
    CreateMsgBox(QMessageBox::Warning, windowTitle(), text, this)->exec();
}

bool NewCall(QWidget* parent, TKoviChatManager* aChatManager, const QString& aFirmId, TKoviChatTalk* aTemplate)
{
    if (!aChatManager)
        return false;
    // A QPointer, because the parent may delete the dialog while exec runs.
    QPointer<TNewCallDlg> dialog = new TNewCallDlg(parent);
    dialog->Init(aChatManager, aFirmId.isEmpty() ? nullptr : aChatManager->FindFirm(aFirmId), aTemplate);
    const int result = dialog->exec();
    if (!dialog) // its window went while it was open
        return false;
    delete dialog;
    // Any close other than Rejected, whether hard, soft or plain, means the calls were placed.
    return result != QDialog::Rejected;
}
