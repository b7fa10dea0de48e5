#pragma once
// Event lines about talks: names of the talk enumerations and the fields every talk line carries.

#include "core/talk.h"
#include "dealer/event_line.h"

QString TalkStateName(TTalkState state);
QString TalkItemTypeName(TTalkItemType type);
QString TalkNotificationName(TTalkNotification notification);
// "we", "they", both or "-" for none; pre-confirmations as "we-pre"/"they-pre".
QString ConfirmationText(TConfirmationStatus status);

// The event word, then talk= (the local number), id= (the server's talk number), state=.
TEventLine TalkLine(const QString& event, const TKoviChatTalk& talk);
// One history item of a talk: n= its position, time=, type=, text=.
TEventLine HistoryLine(const TKoviChatTalk& talk, int index, const QString& event = QStringLiteral("history"));
