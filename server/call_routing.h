#pragma once
// What the call and talk handlers share: a connection's dealer as a talk party, the server's
// clock, refusing a request with an event line, and pushing a changed talk record.

#include "server/call_board.h"
#include "server/talk_registry.h"

#include "protocol/data.h"

class TDealingServer;
class TServerSession;

TTalkParty PartyOf(const TServerSession& session);

// Whole Unix seconds, the resolution of every time on the wire.
qint64 ServerNow();

// Why a call id finds no call: "Call #N has ended" or "Unknown call #N".
QString NoCallText(const TCallBoard& calls, int id);

// Answers cfBad with `text` and logs "call-command-failed".
void FailCallCommand(TServerSession& session, const TKoviChatFrame& request, const QString& text);

// Pushes the talk's record as cmTalks (Ref 0, Address the new talk sequence number) to every
// logged-on dealer of both firms, and logs "talk-status".
void PushTalkChange(TDealingServer& server, int talkNo);

// A talk command letter for an event line: quoted when printable, else its hexadecimal code.
QString EventLetter(char letter);
