// The talk commands: cmMessage relays a talk command to the other side and keeps it in the talk's
// body, cmTalks lists the firm's talks changed since a sequence number, cmTalkBody gives a talk's
// stored body. The server does not interpret the conversation beyond the confirmations, which
// the talk list shows.

#include "server/call_routing.h"
#include "server/command_table.h"
#include "server/dealing_server.h"
#include "server/server_session.h"

namespace {

void HandleMessage(TServerSession& session, const TKoviChatFrame& request)
{
    TDealingServer& server = session.Server();
    const int id = request.Header.Address;
    TCall* call = server.Calls().Find(id);
    QString error;
    if (!call)
        error = NoCallText(server.Calls(), id);
    else if (!call->IsParty(&session))
        error = QStringLiteral("You are not a party of call #%1").arg(id);
    else if (!call->IsTalking())
        error = QStringLiteral("Call #%1 has not been answered yet").arg(id);
    else if (request.Content.isEmpty())
        error = QStringLiteral("A talk message needs at least its command letter");
    else if (request.Length() - 1 + TCMAsyncMessage::kHeadSize > kMaxMsgLen)
        error = QStringLiteral("A talk message of %1 bytes is too long to relay").arg(request.Length());
    if (!error.isEmpty()) {
        FailCallCommand(session, request, error);
        return;
    }

    const qint64 now = ServerNow();
    const char letter = request.Content.at(0);
    // The text travels on as it came: the server has no business re-encoding it.
    const QByteArray text = request.Content.mid(1);
    const bool byCaller = call->ByCaller(&session);
    TTalkRegistry& talks = server.Talks();
    // Kept before it is relayed: what the other side reads is in the talk's body.
    TTalkRegistry::TStored stored;
    try {
        stored = talks.StoreMessage(call->TalkNo, now, byCaller, letter, text);
    } catch (const EDealingStoreError& e) {
        session.ReplyError(request, QStringLiteral("The message was not sent: the server cannot store it"));
        session.LogEvent(QStringLiteral("call-command-failed"), QStringLiteral("command=%1 address=%2 reason=%3")
                                                                    .arg(CommandName(request.MsgType()))
                                                                    .arg(id)
                                                                    .arg(QuotedEventValue(e.Message())));
        return;
    }
    session.Reply(request, {}, cfOk, id);
    call->OtherParty(&session)->SendAsync(cmAsyncMessage, TCMAsyncMessage{DecodeUnixDateTime(now), letter, {}}.Encode() + text, id);
    session.LogEvent(QStringLiteral("message"), QStringLiteral("call=%1 talk=%2 cmd=%3 length=%4 stored=%5")
                                                    .arg(id)
                                                    .arg(call->TalkNo)
                                                    .arg(EventLetter(letter))
                                                    .arg(text.size())
                                                    .arg(stored.Stored ? QStringLiteral("yes") : QStringLiteral("no")));
    if (stored.ConfirmationChanged)
        PushTalkChange(server, call->TalkNo);
}

void HandleTalks(TServerSession& session, const TKoviChatFrame& request)
{
    // The request's date is not used: the client always sends none.
    if (!DecodeBody<TCMTalksRequest>(request.Content)) {
        FailCallCommand(session, request, QStringLiteral("Malformed talk-list request (%1 bytes, %2 expected)")
                                              .arg(request.Length()).arg(TCMTalksRequest::kSize));
        return;
    }
    const TTalkRegistry& talks = session.Server().Talks();
    const QString firmID = session.Logon().Firm->ID;
    session.ReplyInPages(request, request.Header.Address, [&talks, firmID](int32_t cursor) {
        const TTalkRegistry::TListPage page =
            talks.ChangedAfter(cursor, firmID, TPagedReplies::RecordsPerPage(TCMTalkTable::kSize));
        return TPagedReplies::TPage{page.Body, page.Address, page.Last};
    });
}

void HandleTalkBody(TServerSession& session, const TKoviChatFrame& request)
{
    const int no = request.Header.Address;
    const TTalkRegistry::TTalk* talk = session.Server().Talks().Find(no);
    // Another firm's talk is as unknown as one that never was.
    if (!talk || !TTalkRegistry::Concerns(*talk, session.Logon().Firm->ID)) {
        FailCallCommand(session, request, QStringLiteral("Unknown talk #%1").arg(no));
        return;
    }
    session.Reply(request, talk->Body, cfOk, no);
}

} // namespace

void AddTalkCommands(TCommandTable& table)
{
    table.Add(cmMessage, TCommandAccess::LoggedOnOnly, HandleMessage);
    table.Add(cmTalks, TCommandAccess::LoggedOnOnly, HandleTalks);
    table.Add(cmTalkBody, TCommandAccess::LoggedOnOnly, HandleTalkBody);
}
