/*
 * Turns the talk enumerations into their names and builds the event lines about a talk and its
 * history items. Each name table is indexed by the enumeration value, so its order must follow the
 * enumeration's. TalkLine and HistoryLine start every line with the same talk= and id= fields.
 */
#include "dealer/talk_lines.h"

#include "core/firm.h"

#include <array>

namespace {

// Looks the value up in the table, and a value past the end prints as its number. With the seven
// states, state 3 prints "tsIsInterrupted" and a state of 9 prints "9".
template <std::size_t N>
QString NameOf(const std::array<const char16_t*, N>& names, std::size_t value)
{
    return value < N ? QString::fromUtf16(names[value]) : QString::number(value);
}

constexpr std::array<const char16_t*, 7> kStates = {u"tsInit", u"tsCall", u"tsTalk", u"tsIsInterrupted",
                                                    u"tsIsFinished", u"tsIsRejected", u"tsIsCancelled"};

constexpr std::array<const char16_t*, 23> kItemTypes = {
    u"titNone", u"titInUnknown", u"titOutUnknown", u"titInText", u"titOutText", u"titInTicket",
    u"titOutTicket", u"titInGiveWord", u"titOutGiveWord", u"titInInterruptMark", u"titOutInterruptMark",
    u"titInConfirmation", u"titOutConfirmation", u"titInUnConfirmation", u"titOutUnConfirmation",
    u"titInFinMark", u"titOutFinMark", u"titInConfirmFinMark", u"titOutConfirmFinMark", u"titInBell",
    u"titOutBell", u"titInConnLost", u"titOutConnLost"};

constexpr std::array<const char16_t*, 12> kNotifications = {
    u"tnNone", u"tnTalkRefine", u"tnIncomingMsg", u"tnReceiveWord", u"tnLostWord", u"tnStealWord",
    u"tnTicketChanged", u"tnTheyPreConfirm", u"tnTheyUnPreConfirm", u"tnTheyConfirm", u"tnTheyUnConfirm",
    u"tnTalkEnd"};

} // namespace

QString TalkStateName(TTalkState state) { return NameOf(kStates, state); }
QString TalkItemTypeName(TTalkItemType type) { return NameOf(kItemTypes, type); }
QString TalkNotificationName(TTalkNotification notification) { return NameOf(kNotifications, notification); }

// The flags are listed in a fixed order and joined by commas, so both sides agreed plus
// can-decline gives "we,they,can-decline"; no flag set gives "-".
QString ConfirmationText(TConfirmationStatus status)
{
    QStringList parts;
    if (status.Contains(ctWeAgreed))
        parts << QStringLiteral("we");
    if (status.Contains(ctTheyAgreed))
        parts << QStringLiteral("they");
    if (status.Contains(ctWePreConfirm))
        parts << QStringLiteral("we-pre");
    if (status.Contains(ctTheyPreConfirm))
        parts << QStringLiteral("they-pre");
    if (status.Contains(ctCanDecline))
        parts << QStringLiteral("can-decline");
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(u',');
}

TEventLine TalkLine(const QString& event, const TKoviChatTalk& talk)
{
    TEventLine line(event);
    line.Add(QStringLiteral("talk"), talk.IntNum())
        .Add(QStringLiteral("id"), talk.TalkID())
        .Add(QStringLiteral("state"), TalkStateName(talk.State()));
    return line;
}

TEventLine HistoryLine(const TKoviChatTalk& talk, int index, const QString& event)
{
    // Preset so the line reads titNone if GetTalkItem leaves the type unset; the call returns the
    // item's text and fills type and time through the references.
    TTalkItemType type = titNone;
    QDateTime time;
    const QString text = talk.GetTalkItem(index, type, time);
    // Only the clock time of the item is kept, and an invalid time prints "-".
    TEventLine line(event);
    line.Add(QStringLiteral("talk"), talk.IntNum())
        .Add(QStringLiteral("id"), talk.TalkID())
        .Add(QStringLiteral("n"), index)
        .Add(QStringLiteral("time"), time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("-"))
        .Add(QStringLiteral("type"), TalkItemTypeName(type))
        .Add(QStringLiteral("text"), text);
    return line;
}
