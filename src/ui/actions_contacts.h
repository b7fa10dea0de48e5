#pragma once
// The contacts commands: Begin Negotiation (the new-call dialog for the focused firm) and the
// online filter of the contacts grid. The rules are plain functions; Update() runs them for the
// window's update pump, and each effect asks its rule again.
//
// The dialog is opened by a queued call with the firm's id, never from inside the click, key or
// double click that asked for it, and the firm is looked up again when it opens.

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QWidget;
class TFirmsView;
class TKoviChatManager;

namespace contacts_rules {

// The focused contacts row (firm index, -1 for none) is a firm of the manager's list and online.
bool CanBeginNegotiation(TKoviChatManager* aManager, int aFocusedFirm);
// The online filter is offered while connected, and shown checked only then.
bool OnlineFilterEnabled(const TKoviChatManager* aManager);
bool OnlineFilterChecked(bool aEnabled, bool aFilterOn);

} // namespace contacts_rules

class TContactsActions : public QObject {
    Q_OBJECT

public:
    // Opens the new-call dialog for a firm (by id); the default is NewCall() over the dialog
    // parent given below.
    using TNewCallOpener = std::function<void(const QString& aFirmId)>;

    // The view's double click and Enter run Begin Negotiation too. Dialogs open over aDialogParent.
    TContactsActions(TKoviChatManager* aManager, TFirmsView* aView, QWidget* aDialogParent,
                     QObject* parent = nullptr);

    QAction* MakeCallAction() const { return fMakeCall; }
    QAction* OnlineFirmsAction() const { return fOnlineFirms; }

    void Update();

    // The effects.
    void BeginNegotiation();
    void ToggleOnlineFilter();

    void SetNewCallOpener(TNewCallOpener aOpener) { fOpener = std::move(aOpener); }

private:
    void OpenNewCall(const QString& aFirmId);
    bool OnlineFilterOn() const;

    QPointer<TKoviChatManager> fManager;
    QPointer<TFirmsView> fView;
    QPointer<QWidget> fDialogParent;
    TNewCallOpener fOpener;
    QAction* fMakeCall;
    QAction* fOnlineFirms;
};
