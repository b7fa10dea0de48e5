/*
 * Holds the two contacts commands and their rules. Update() sets enabled and checked states from
 * the rule functions. Begin Negotiation checks its rule, takes the focused firm's id and queues
 * the opening, and OpenNewCall looks the firm up by that id before calling the opener. The online
 * filter toggles a column condition on the view's proxy.
 */
#include "ui/actions_contacts.h"

#include "core/firm.h"
#include "core/manager.h"
#include "ui/datamodule.h"
#include "ui/dialog_new_call.h"
#include "ui/firms_view.h"
#include "ui/view_filter_proxy.h"

#include <QAction>

namespace contacts_rules {

bool CanBeginNegotiation(TKoviChatManager* aManager, int aFocusedFirm)
{
    // The index is bounds-checked before Find, so -1 from a missing view or a stale focus simply
    // disables the command.
    if (!aManager || aFocusedFirm < 0 || aFocusedFirm >= aManager->FirmsList().Count())
        return false;
    const TKoviChatFirm* firm = aManager->FirmsList().Find(aFocusedFirm);
    return firm && firm->Online();
}

bool OnlineFilterEnabled(const TKoviChatManager* aManager)
{
    return aManager && aManager->IsConnected();
}

bool OnlineFilterChecked(bool aEnabled, bool aFilterOn)
{
    return aEnabled && aFilterOn;
}

} // namespace contacts_rules

TContactsActions::TContactsActions(TKoviChatManager* aManager, TFirmsView* aView, QWidget* aDialogParent,
                                   QObject* parent)
    : QObject(parent)
    , fManager(aManager)
    , fView(aView)
    , fDialogParent(aDialogParent)
    , fMakeCall(new QAction(QStringLiteral("Begin Negotiation..."), this))
    , fOnlineFirms(new QAction(QStringLiteral("Online"), this))
{
    setObjectName(QStringLiteral("ContactsActions"));
    fMakeCall->setObjectName(QStringLiteral("MakeCallAction"));
    fMakeCall->setToolTip(QStringLiteral("Begin negotiation"));
    fOnlineFirms->setObjectName(QStringLiteral("OnlineFirmsAction"));
    fOnlineFirms->setToolTip(QStringLiteral("Show only online firms"));
    fOnlineFirms->setCheckable(true);
    if (TChatDataModule* module = TChatDataModule::Instance())
        fMakeCall->setIcon(module->ImageCollection().Icon(QStringLiteral("answer")));
    connect(fMakeCall, &QAction::triggered, this, &TContactsActions::BeginNegotiation);
    connect(fOnlineFirms, &QAction::triggered, this, &TContactsActions::ToggleOnlineFilter);
    if (aView)
        connect(aView, &TFirmsView::beginNegotiation, this, &TContactsActions::BeginNegotiation);
    // The default opener reads the guarded dialog parent and manager when it runs, not when it is
    // made.
    fOpener = [this](const QString& aFirmId) { NewCall(fDialogParent, fManager, aFirmId); };
    Update();
}

bool TContactsActions::OnlineFilterOn() const
{
    return fView && fView->Proxy()->HasColumnCondition(fcOnline);
}

void TContactsActions::Update()
{
    fMakeCall->setEnabled(contacts_rules::CanBeginNegotiation(fManager, fView ? fView->FocusedFirm() : -1));
    const bool online = contacts_rules::OnlineFilterEnabled(fManager);
    fOnlineFirms->setEnabled(online);
    fOnlineFirms->setChecked(contacts_rules::OnlineFilterChecked(online, OnlineFilterOn()));
}

void TContactsActions::BeginNegotiation()
{
    const int index = fView ? fView->FocusedFirm() : -1;
    if (!contacts_rules::CanBeginNegotiation(fManager, index))
        return;
    const QString id = fManager->FirmsList().Find(index)->FirmID();
    // Queued, so the dialog opens after the click, key or double click has returned; the id
    // travels rather than the index, since indexes can shift meanwhile.
    QMetaObject::invokeMethod(this, [this, id] { OpenNewCall(id); }, Qt::QueuedConnection);
}

void TContactsActions::OpenNewCall(const QString& aFirmId)
{
    // The firm is asked for again: the list may have changed since the click.
    const TKoviChatFirm* firm = fManager ? fManager->FindFirm(aFirmId) : nullptr;
    if (firm && firm->Online() && fOpener)
        fOpener(aFirmId);
}

void TContactsActions::ToggleOnlineFilter()
{
    // A triggered checkable action has already flipped its own check, so Update() puts it back to
    // what the rule says when the filter cannot change.
    if (!contacts_rules::OnlineFilterEnabled(fManager) || !fView) {
        Update();
        return;
    }
    // An empty list when the filter is on and the single value true when it is off, so each
    // trigger toggles; Update() then shows the new state.
    fView->Proxy()->SetColumnCondition(fcOnline, OnlineFilterOn() ? QVariantList{} : QVariantList{true});
    Update();
}
