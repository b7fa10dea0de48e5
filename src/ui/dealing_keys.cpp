/*
 * Decides where a dealing-keyboard key goes and what it does. DealingKeyRoute picks the receiving
 * window from which window is active. ExecuteDealingKey then runs, on a target, a named action, a
 * dealing phrase followed by transmit, or a navigation call.
 */
#include "ui/dealing_keys.h"

#include <array>
#include <utility>

namespace {

// Searched in order, so for a key listed twice the first name wins; the count 11 must match the
// entries.
constexpr std::array<std::pair<quint16, const char*>, 11> kActionKeys = {{
    {dkAccept, "AcceptAction"},
    {dkContact, "ContactAction"},
    {dkInterrupt, "InterruptAction"},
    {dkEndContact, "EndTalkAction"},
    {dkConfirm, "ConfirmAction"},
    {dkPrint, "PrintTalkAction"},
    {dkTicket, "NewTicketAction"},
    {dkCapture, "CaptureTradeAction"},
    {dkBell, "BellAction"},
    {dkLogoff, "LogoutAction"},
    {dkAbbr, "AbbrAction"},
}};

// The keys that put a dealing phrase into the box and pass the word.
QString WordText(quint16 key)
{
    switch (key) {
    case dkNtgThere:
        return QStringLiteral("NTG THERE");
    case dkISell:
        return QStringLiteral("I SELL");
    case dkIBuy:
        return QStringLiteral("I BUY");
    default:
        return QString();
    }
}

} // namespace

TDealingKeyRoute DealingKeyRoute(quint16 aKey, bool aMainWindowActive, bool aOtherIsModal, bool aOtherIsBaseWindow)
{
    // The front key is checked first, so it acts whichever window is active.
    if (aKey == dkFxt)
        return krBringToFront;
    if (aMainWindowActive)
        return krMainWindow;
    // In another window only end-contact is special, and only when that window is modal; any other
    // key reaches it only if it is a base window.
    if (aKey == dkEndContact && aOtherIsModal)
        return krCancelModal;
    return aOtherIsBaseWindow ? krOtherWindow : krIgnore;
}

QString DealingKeyAction(quint16 aKey)
{
    for (const auto& [key, action] : kActionKeys)
        if (key == aKey)
            return QString::fromLatin1(action);
    return QString();
}

void ExecuteDealingKey(quint16 aKey, IDealingKeyTarget& aTarget)
{
    // Action keys take precedence over phrase keys and the switch below.
    const QString action = DealingKeyAction(aKey);
    if (!action.isEmpty()) {
        aTarget.RunAction(action);
        return;
    }
    const QString text = WordText(aKey);
    if (!text.isEmpty()) {
        // A phrase key does nothing when the target does not hold the word; it still returns and
        // never reaches the switch.
        if (aTarget.HoldsWord()) {
            aTarget.InsertPhraseText(text);
            aTarget.RunAction(QStringLiteral("TransmitAction"));
        }
        return;
    }
    switch (aKey) {
    case dkConvUp:
        aTarget.MoveTalkFocus(-1);
        break;
    case dkConvDown:
        aTarget.MoveTalkFocus(+1);
        break;
    case dkPrevWorkspace:
        aTarget.ShowCallsPage();
        break;
    case dkNextWorkspace:
        aTarget.ShowTicketsPage();
        break;
    case dkPrevComponent:
        aTarget.MoveFocus(false);
        break;
    case dkNextComponent:
        aTarget.MoveFocus(true);
        break;
    // Reached only when dkFxt is executed directly, since it is neither an action key nor a phrase
    // key.
    case dkFxt:
        aTarget.BringToFront();
        break;
    default:
        break;
    }
}
