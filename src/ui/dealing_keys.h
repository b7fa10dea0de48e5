#pragma once
// The dealing keyboard's keys in the main window. The keyboard reports key codes; where a key goes
// depends on the active window (DealingKeyRoute), and in the main window each key runs one of its
// actions exactly as the toolbar button would, or moves the focus (ExecuteDealingKey). The window
// is reached through IDealingKeyTarget, so the table is tested without a keyboard or a window.

#include <QString>

#include <cstdint>

// Key codes of the keyboard's reports.
enum TDealingKey : quint16 {
    dkAccept = 156,
    dkContact = 157,
    dkInterrupt = 164,
    dkConvUp = 171,
    dkConvDown = 172,
    dkEndContact = 173,
    dkConfirm = 175,
    dkPrint = 177,
    dkPrevWorkspace = 211,
    dkNextWorkspace = 212,
    dkTicket = 216,
    dkCapture = 219,
    dkNtgThere = 220,
    dkBell = 221,
    dkLogoff = 222,
    dkPrevComponent = 223,
    dkNextComponent = 225,
    dkISell = 231,
    dkIBuy = 232,
    dkAbbr = 233,
    dkFxt = 235,
};

class IDealingKeyTarget {
public:
    virtual ~IDealingKeyTarget() = default;
    // Triggers the window's action of that object name, as its button would.
    virtual void RunAction(const QString& aActionName) = 0;
    // The previous (-1) or next (+1) row of the negotiations view, then the phrase box if it can
    // take the focus.
    virtual void MoveTalkFocus(int aDelta) = 0;
    virtual void ShowCallsPage() = 0;
    virtual void ShowTicketsPage() = 0;
    virtual void MoveFocus(bool aNext) = 0;
    // A current talk whose word the dealer holds.
    virtual bool HoldsWord() = 0;
    // Inserted at the phrase box's caret.
    virtual void InsertPhraseText(const QString& aText) = 0;
    virtual void BringToFront() = 0;
};

// Where a key goes.
enum TDealingKeyRoute : uint8_t {
    krIgnore = 0,
    krMainWindow,    // the main window's table
    krCancelModal,   // END CONTACT closes the active modal window with Cancel
    krOtherWindow,   // the active window's own key handler
    krBringToFront,  // FXT, whatever window is active
};
TDealingKeyRoute DealingKeyRoute(quint16 aKey, bool aMainWindowActive, bool aOtherIsModal, bool aOtherIsBaseWindow);

// The action a key runs in the main window ("" for keys that do something else or nothing).
QString DealingKeyAction(quint16 aKey);
// Runs a key in the main window; keys not in the table do nothing.
void ExecuteDealingKey(quint16 aKey, IDealingKeyTarget& aTarget);
