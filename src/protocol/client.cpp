/*
 * Client side of the chat protocol: owns one transport worker for the session and one discovery
 * worker for market lookups, and handles their notifications. Each incoming frame first updates
 * state kept here (logon data, access mode, the server's file list, file contents). It then goes
 * to a pending reply action, matched by the frame's reference, or else to OnDataReceived. Execute
 * registers such actions under random keys before writing the request, and GetFile chains a
 * file-list request and a file request through them. Stopping a worker terminates it and waits for
 * its deliveries; handlers run during that wait may reconnect, so request counters and wait depths
 * decide which object is disposed, and when.
 */
#include "protocol/client.h"

#include "diag/debug_console.h"
#include "protocol/ansi.h"
#include "protocol/data_bodies.h"

#include <QRandomGenerator>

namespace {

constexpr int32_t kKeyBase = -2147483647; // callback keys lie in kKeyBase .. kKeyBase + 999

QString E21FileNotFound(const QString& name)
{
    return QStringLiteral("E21: Файл '%1' не найден на сервере").arg(name);
}

QString TooManyRequests()
{
    return QStringLiteral("E24: Слишком много запросов ожидают ответа сервера (%1). Попробуйте повторить операцию "
                          "немного позже")
        .arg(TKoviChatClient::kMaxWaitingRequests);
}

// A worker thread object may be released from inside one of its own notifications, or while an
// outer wait still runs on it; the deletion then waits for the event loop, which no wait runs.
// The owner frees it at the latest with itself.
template <class T>
void Dispose(std::unique_ptr<T>& thread, QObject* owner, bool now)
{
    // With now set the object is deleted at once; otherwise it is handed to the owner and deleted
    // later, so a caller further up the stack can still use it.
    if (now) {
        thread.reset();
        return;
    }
    T* released = thread.release();
    // With the owner as parent, the owner deletes it if the event loop never gets to it.
    released->setParent(owner);
    released->deleteLater();
}

} // namespace

TKoviChatClient::TKoviChatClient(QObject* parent)
    : QObject(parent), fDebugMode(HasCommandLineSwitch(QStringLiteral("debug")))
{
}

TKoviChatClient::~TKoviChatClient()
{
    // Set before stopping, so notifications delivered during the stops below reach no handler and
    // no discovery action.
    fDestroying = true;
    StopTransport();
    StopDiscovery();
}

QString TKoviChatClient::ReplyErrorText(const TKoviChatFrame& frame)
{
    // A failed reply renders as the frame's text followed by the command name in square brackets.
    return QStringLiteral("%1 [%2]").arg(frame.ToString(), CommandName(frame.MsgType()));
}

void TKoviChatClient::SetTimeout(int ms)
{
    fTimeout = ms;
    // A running transport gets the new value at once; later transports and discoveries take
    // fTimeout when created.
    if (fTransport)
        fTransport->SetTimeout(ms);
}

void TKoviChatClient::Connect(const QString& serverIP, const QString& service, const QString& marketID,
                              const QString& userID, const QString& password, const QString& language,
                              const QString& userAgent)
{
    // A handler run during the stop may connect itself (a reconnect after the disconnect): that
    // newer request stands, and this one opens no second connection beside it.
    const int request = ++fConnectRequests;
    // The stop runs the old transport's handlers; if one of them calls Connect, fConnectRequests
    // moves on and this call returns below.
    StopTransport();
    if (request != fConnectRequests)
        return;
    // Inside a handler of a nested wait the old transport is still waited on further out.
    if (fTransport)
        Dispose(fTransport, this, fDestroying);
    // A new transport for each connection, with the client as its listener and the current timeout
    // and logon data.
    fTransport = std::make_unique<TKoviChatTransport>(static_cast<IListener*>(this), fTimeout, serverIP, service,
                                                      marketID, userID, password, language, userAgent);
    fTransport->SetDebugMode(fDebugMode);
    fTransport->SetTimings(fTimings);
    fTransport->start();
}

void TKoviChatClient::Disconnect()
{
    // Only asks the transport to end; the object itself stays until the next Connect or
    // StopTransport.
    if (fTransport)
        fTransport->Terminate();
}

bool TKoviChatClient::Write(TChatMsgType msgType, const QByteArray& content, int32_t address, int32_t userRef,
                            int maxQueueLen)
{
    // False when there is no transport; otherwise whatever the transport's Write returns.
    return fTransport && fTransport->Write(msgType, content, address, userRef, maxQueueLen);
}

bool TKoviChatClient::WriteMessage(char talkCmd, const QString& data, int32_t address, int32_t userRef,
                                   int maxQueueLen)
{
    return Write(cmMessage, TCMMessage{talkCmd, data}.Encode(), address, userRef, maxQueueLen);
}

void TKoviChatClient::Execute(TChatMsgType msgType, const QByteArray& content, int32_t address, TReplyAction action)
{
    // At most kMaxWaitingRequests replies may be pending, and the error text reports that limit.
    if (int(fActionQueue.size()) >= kMaxWaitingRequests)
        throw EKoviChatClientError(TooManyRequests());
    int32_t key;
    // The size check above leaves at least one of the kMaxWaitingRequests candidate keys free, so
    // this loop ends.
    do
        key = kKeyBase + int32_t(QRandomGenerator::global()->bounded(kMaxWaitingRequests));
    while (fActionQueue.count(key));
    // The key travels with the request as its userRef, and DispatchReply looks the action up by
    // the reply's Header.Ref.
    fActionQueue.emplace(key, std::move(action));
    try {
        Write(msgType, content, address, key, -1);
    } catch (...) {
        fActionQueue.erase(key); // the request never left: nobody will answer it
        throw;
    }
}

bool TKoviChatClient::DispatchReply(const TKoviChatFrame& frame)
{
    // A frame whose reference matches no pending key is not an answer to Execute and falls through
    // to OnDataReceived.
    auto it = fActionQueue.find(frame.Header.Ref);
    if (it == fActionQueue.end())
        return false;
    // Moved out and erased before the call, so the action may call Execute again, even under the
    // same key, without touching its own entry.
    TReplyAction action = std::move(it->second);
    fActionQueue.erase(it);
    if (action)
        action(frame);
    return true;
}

void TKoviChatClient::DataReceived(TKoviChatTransport*, std::unique_ptr<TKoviChatFrame> frame)
{
    // State is updated for every frame before any reply action runs, so an action already sees the
    // new file list or content.
    switch (frame->MsgType()) {
    case cmLogon:
        if (frame->Success())
            TakeLogonData(*frame);
        break;
    case cmAsyncAccMode:
        if (frame->Length() > 0)
            SetAccessMode(frame->Content[0]);
        break;
    case cmFileList:
        if (frame->Success())
            UpdateFileList(*frame);
        break;
    case cmGetFile:
        if (frame->Success())
            SetFileContent(*frame);
        break;
    default:
        break;
    }
    // During destruction the state above is still updated, but no action or handler runs.
    if (fDestroying)
        return;
    if (!DispatchReply(*frame) && OnDataReceived)
        OnDataReceived(this, *frame);
}

void TKoviChatClient::TakeLogonData(const TKoviChatFrame& frame)
{
    // A reply that does not decode leaves all logon data as it was.
    const std::optional<TCMLogonReply> reply = TCMLogonReply::Decode(frame.Content.constData(), frame.Length());
    if (!reply)
        return;
    fRights = reply->Permissions;
    SetAccessMode(reply->AccMode);
    // Market and user IDs come from the transport's logon data, not from the reply.
    if (fTransport) {
        fMarketID = fTransport->MarketID();
        fUserID = fTransport->UserID();
    }
    fFirmID = reply->FirmID;
    fFirmName = reply->FirmName;
    fFirmCode = reply->FirmShortName;
    fUserName = reply->UserName;
    fUserEmail = reply->UserEmail;
    fMaxMsgSize = reply->MaxMsgSize;
    fDaysToExpire = reply->DaysToExpire;
    // Only 'R' gives Russian; any other letter gives English.
    fLanguage = reply->Language == 'R' ? QStringLiteral("Russian") : QStringLiteral("English");
    fTestSystem = reply->TestSystem == 'Y';
    fServerID = reply->ServerID;
    fSessionID = reply->SessionID;
}

void TKoviChatClient::SetAccessMode(char letter)
{
    // Example: 'S' gives amStopped, while an unknown letter such as 'X' falls back to amNormal and
    // is reported only in debug mode.
    switch (letter) {
    case 'A': fAccessMode = amAdmins; break;
    case 'N': fAccessMode = amNormal; break;
    case 'S': fAccessMode = amStopped; break;
    default:
        fAccessMode = amNormal;
        if (fDebugMode)
            DebugWriteLine(QStringLiteral("WARNING: Unknown system mode received: ") + ansi::ToUnicode(&letter, 1)
                           + QStringLiteral(", assuming Normal mode."));
    }
}

void TKoviChatClient::UpdateFileList(const TKoviChatFrame& frame)
{
    // A record replaces a known file only when its time is later; a file not yet known is always
    // added.
    const TCMListReader list(frame.Content.constData(), frame.Length(), loNative);
    for (int i = 0; i < list.Available(); ++i) {
        auto file = std::make_unique<TKoviChatFile>(list.Record(i));
        const TKoviChatFile* known = fFileList.Find(file->FileName());
        if (!known || file->Time() > known->Time()) {
            // Name and number are read before the move, because file is empty afterwards.
            const QString name = file->FileName();
            const int no = file->No();
            fFileList.Put(name, no, std::move(file));
        }
    }
    // The largest address seen in list replies is kept and later sent as the address of list
    // requests.
    fFileSeqNum = std::max(fFileSeqNum, frame.Header.Address);
}

void TKoviChatClient::SetFileContent(const TKoviChatFrame& frame)
{
    // The reply's address is the file number; content for an unknown number is dropped, and only
    // Length() bytes are kept.
    if (TKoviChatFile* file = fFileList.Find(frame.Header.Address))
        file->SetContent(frame.Content.left(frame.Length()));
}

void TKoviChatClient::StateChanged(TKoviChatTransport* sender, TChatMarketState state,
                                   std::unique_ptr<EKoviChatTransportError> reason)
{
    fState = state;
    // A new connection starts with an empty file list and a zero sequence number, so the whole
    // list is fetched again.
    if (state == msConnected) {
        fHost = sender->Host();
        fFileList.Clear();
        fFileSeqNum = 0;
    }
    if (!fDestroying && OnStateChanged)
        OnStateChanged(this, state, reason.get());
}

void TKoviChatClient::StopTransport()
{
    if (fTransport) {
        TKoviChatTransport* transport = fTransport.get();
        // fTransportWait counts nested waits on the transport; only the outermost one may dispose
        // of it.
        ++fTransportWait;
        transport->Terminate();
        // A handler run during the wait may connect anew: the transport it replaces stays alive
        // until every wait on it has returned (Dispose defers to the event loop).
        transport->WaitDelivering();
        --fTransportWait;
        // A handler run during the wait may have stopped it already, or started another.
        if (fTransportWait == 0 && fTransport.get() == transport)
            Dispose(fTransport, this, fDestroying);
    }
    // The logon identity is cleared even when there was no transport.
    fMarketID.clear();
    fFirmID.clear();
    fUserID.clear();
    fAccessMode = amNormal;
    fMaxMsgSize = 0;
}

void TKoviChatClient::StopDiscovery()
{
    if (!fDiscovery)
        return;
    TKoviChatDiscovery* discovery = fDiscovery.get();
    // Same nested-wait scheme as StopTransport, with its own counter.
    ++fDiscoveryWait;
    discovery->Terminate();
    discovery->WaitDelivering();
    --fDiscoveryWait;
    if (fDiscoveryWait == 0 && fDiscovery.get() == discovery)
        Dispose(fDiscovery, this, fDestroying);
}

void TKoviChatClient::ChangePassword(const QString& oldPassword, const QString& newPassword, TPasswordAction action)
{
    // Without a transport the call fails at once and nothing is queued.
    if (!fTransport)
        throw EKoviChatClientError(QStringLiteral("%1 [%2]").arg(QStringLiteral("Нет соединения с сервером"),
                                                                 CommandName(cmChangePassword)));
    // Both passwords are sent hashed by the transport, together with the user ID from logon.
    const TCMChangePassword body{fUserID, fTransport->HashPassword(oldPassword, true),
                                 fTransport->HashPassword(newPassword, false)};
    // On success the action gets the frame's text and a null error; on failure, an empty text and
    // an error built from the reply, valid only during the call.
    Execute(cmChangePassword, body.Encode(), 0, [action = std::move(action)](const TKoviChatFrame& frame) {
        if (!action)
            return;
        if (frame.Success()) {
            action(frame.ToString(), nullptr);
            return;
        }
        const EKoviChatClientError error(ReplyErrorText(frame));
        action(QString(), &error);
    });
}

void TKoviChatClient::FailAction(const TFileAction& action, const QString& text)
{
    const EKoviChatClientError error(text);
    // The error lives on the stack, so the action must not keep the pointer after it returns.
    action(nullptr, &error);
}

void TKoviChatClient::GetFile(const QString& fileName, int fileNo, TFileAction action)
{
    const bool byName = !fileName.isEmpty();
    // With no name, a negative number means no file was asked for, and the action fails at once.
    if (!byName && fileNo < 0) {
        FailAction(action, E21FileNotFound(QStringLiteral("<n/a>")));
        return;
    }
    TKoviChatFile* file = byName ? fFileList.Find(fileName) : fFileList.Find(fileNo);
    // A file already loaded is answered synchronously, before GetFile returns.
    if (file && file->Loaded()) {
        action(file, nullptr);
        return;
    }
    if (file) {
        DoGetFile(file, std::move(action));
        return;
    }
    // An unknown file makes the client refresh the list first, with fFileSeqNum as the address,
    // and repeat the lookup when the reply comes.
    Execute(cmFileList, TCMFileListRequest{QString()}.Encode(), fFileSeqNum,
            [this, fileName, fileNo, byName, action = std::move(action)](const TKoviChatFrame& frame) {
                if (!frame.Success()) {
                    FailAction(action, ReplyErrorText(frame));
                    return;
                }
                // DataReceived has already merged the new list; a file still missing fails with
                // its name, or with "#" and its number, such as "#7".
                if (TKoviChatFile* found = byName ? fFileList.Find(fileName) : fFileList.Find(fileNo))
                    DoGetFile(found, action);
                else
                    FailAction(action, E21FileNotFound(byName ? fileName : u'#' + QString::number(fileNo)));
            });
}

void TKoviChatClient::DoGetFile(TKoviChatFile* file, TFileAction action)
{
    // The number is kept instead of the pointer, because the list may replace the file object
    // before the reply arrives.
    const int no = file->No();
    Execute(cmGetFile, QByteArray(), no, [this, no, action = std::move(action)](const TKoviChatFrame& frame) {
        if (!frame.Success()) {
            FailAction(action, ReplyErrorText(frame));
            return;
        }
        // The content was stored when the reply arrived; the file is looked up again in case the
        // list changed while the request was out.
        if (TKoviChatFile* loaded = fFileList.Find(no))
            action(loaded, nullptr);
        else
            FailAction(action, E21FileNotFound(u'#' + QString::number(no)));
    });
}

void TKoviChatClient::DiscoverMarkets(const QString& serverIP, const QString& service, TMarketsAction action)
{
    // The action of the discovery being stopped may ask for another: that one runs and answers
    // first, then this one starts, so every action is called once.
    do
        StopDiscovery();
    while (fDiscovery && fDiscoveryWait == 0);
    // Reached only while a wait on the old discovery is still running further out; it is disposed
    // without being stopped again.
    if (fDiscovery)
        Dispose(fDiscovery, this, fDestroying);
    // Each discovery gets a number, so its callback stops the discovery only when no newer one was
    // started from the action.
    const int request = ++fDiscoverRequests;
    fDiscovery = std::make_unique<TKoviChatDiscovery>(
        fTimeout, serverIP, service,
        [this, request, action = std::move(action)](std::unique_ptr<TKoviChatDiscovery::TMarkets> markets,
                                                    std::unique_ptr<EKoviChatTransportError> error) {
            // During destruction the action is not called.
            if (fDestroying)
                return;
            if (action)
                action(markets.get(), error.get());
            // The action may have started the next discovery: only this one is stopped.
            if (request == fDiscoverRequests)
                StopDiscovery();
        });
    fDiscovery->SetTimings(fTimings);
    fDiscovery->start();
}

void TKoviChatClient::HoldDeliveries()
{
    // Nothing to do without a transport, or when this transport is already held.
    if (!fTransport || fHeldTransport == fTransport.get())
        return;
    // A hold on an older transport is released first, so the client holds at most one transport.
    ReleaseDeliveries();
    fHeldTransport = fTransport.get();
    fHeldTransport->HoldDelivery();
}

void TKoviChatClient::ReleaseDeliveries()
{
    // A transport replaced meanwhile has delivered everything while it stopped: releasing it
    // changes nothing.
    if (TKoviChatTransport* held = fHeldTransport.data())
        held->ReleaseDelivery();
    // The held transport is forgotten whether or not it could be released.
    fHeldTransport.clear();
}

bool TKoviChatClient::SessionEnding() const
{
    // True while the last reported state is connected but the transport is gone or is no longer
    // connected.
    return fState == msConnected && (!fTransport || fTransport->State() != msConnected);
}

qint64 TKoviChatClient::BytesReceived() const
{
    // Zero without a transport; only the current transport's bytes are counted, so each new
    // connection starts again from zero.
    return fTransport ? fTransport->BytesReceived() : 0;
}
