// The manager's session: logon and logoff, the data asked for at logon, the timer threads and the
// fetching of talk and trade bodies.
#include "core/manager.h"

#include "core/timer_thread.h"
#include "i18n/translate.h"
#include "protocol/ansi.h"
#include "protocol/client.h"

#include <QCoreApplication>
#include <QRegularExpression>

bool TKoviChatManager::Connect()
{
    return LoginDlgFunc ? LoginDlgFunc(this) : false;
}

void TKoviChatManager::DoConnect(const QString& aServer, const QString& aService, const QString& aLogin,
                                 const QString& aPassword)
{
    if (State() == msConnecting || State() == msConnected)
        fChatClient->Disconnect();
    fListsCancelled = true;
    fLastErrMsg.clear();
    const QString agent = QStringLiteral("%1 %2 %3")
                              .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                                   QStringLiteral("64-bit"));
    fChatClient->Connect(aServer, aService, QStringLiteral("DEAL"), aLogin, aPassword, Translator().Language(),
                         agent);
}

void TKoviChatManager::Disconnect()
{
    fQueredTalksBodyList.clear();
    fQueredTradesBodyList.clear();
    fListsCancelled = true;
    fChatClient->Disconnect();
}

void TKoviChatManager::StopTalks(bool RefuseIncoming)
{
    fDisconnectionInProgress = true;
    // StopTalk may end a talk and so shorten the list: walk a copy.
    std::vector<TKoviChatTalk*> talks;
    for (const auto& talk : fActiveTalksList)
        talks.push_back(talk.get());
    for (auto it = talks.rbegin(); it != talks.rend(); ++it) {
        TKoviChatTalk* talk = *it;
        if (talk->CallDirection() == dIncoming && talk->CpUserID() == talk->ThisUserID())
            continue;
        StopTalk(talk, RefuseIncoming);
    }
}

void TKoviChatManager::ChangePassword(const QString& OldPassword, const QString& NewPassword,
                                      std::function<void(const QString&, const EKoviError*)> Action)
{
    fChatClient->ChangePassword(OldPassword, NewPassword,
                                [Action](const QString& result, const EKoviChatClientError* error) {
                                    if (Action)
                                        Action(result, error);
                                });
}

QString TKoviChatManager::ServerID() const
{
    return fChatClient->ServerID();
}

qint64 TKoviChatManager::SessionID() const
{
    return fChatClient->SessionID();
}

void TKoviChatManager::HandleStateChanged(TKoviChatClient*, TChatMarketState aState,
                                          const EKoviChatTransportError* Reason)
{
    // A list still being applied belongs to the session that has just ended or to none.
    EndList(false);
    if (aState == msConnected) {
        fListsCancelled = false;
        if (OnConStateChanged)
            OnConStateChanged(this);
        // Trades and talks point at firms: they go first.
        fTradesList.clear();
        fEndedCallIDs.clear();
        ClearFinishedTalks();
        fActiveTalksList.clear();
        fFirmsList.Clear();
        fPendingFirms.Clear();
        FindOrAddFirm(ThisFirmID(), ThisFirmCode(), ThisFirmName());
        const int days = fChatClient->DaysToExpire();
        bool accept = days != 0;
        if (OnStartSession)
            OnStartSession(this, days, accept);
        if (accept)
            RequestSessionData();
    } else if (aState == msDisconnected) {
        fLastErrMsg = Reason ? Reason->Message() : QString();
        fFimsStatusSeqNum = 0;
        fTalksSeqNum = 0;
        fTradesSeqNum = 0;
        StopTimers();
        StopBodyQuery();
        if (OnStartItemsUpdate)
            OnStartItemsUpdate(this, itFirms, 0);
        if (OnEndItemsUpdate)
            OnEndItemsUpdate(this, itFirms);
        if (OnConStateChanged)
            OnConStateChanged(this);
        fDisconnectionInProgress = false;
        fConfigRead = false;
        if (!fLastErrMsg.isEmpty())
            RaiseError();
    } else if (OnConStateChanged) {
        // Connecting and disconnecting are announced too, so that what shows the state is never
        // left behind.
        OnConStateChanged(this);
    }
}

void TKoviChatManager::RequestSessionData()
{
    const auto ref = int32_t(fRef);
    fChatClient->Write(cmFirms, {}, 0, ref, 0);
    fChatClient->Write(cmFirmStatus, {}, fFimsStatusSeqNum, ref, -1);
    DownloadConfig();
    DownloadLookups();
    StopTimers();
    fTimersList.push_back(std::make_unique<TTimerThread>(
        fMsgTimeoutCheckInterval, [this] { CheckMsgTimeout(); }, QStringLiteral("CheckMsgTimeout"), this));
    fChatClient->Write(cmTalks, QByteArray(8, '\0'), fTalksSeqNum, ref, -1);
    fChatClient->Write(cmTrades, QByteArray(8, '\0'), fTradesSeqNum, ref, -1);
}

void TKoviChatManager::DownloadConfig()
{
    fChatClient->GetFile(QStringLiteral("Files/CONFIG"), -1,
                         [this](TKoviChatFile* file, const EKoviChatClientError* error) {
                             fConfigRead = true;
                             if (!OnConfigRead)
                                 return;
                             if (error || !file) {
                                 OnConfigRead(this, nullptr, error);
                                 return;
                             }
                             QStringList lines = ansi::ToUnicode(file->Content()).split(QRegularExpression(
                                 QStringLiteral("\r\n|\n|\r")));
                             // The line end of the last line starts no line of its own.
                             if (!lines.isEmpty() && lines.back().isEmpty())
                                 lines.removeLast();
                             OnConfigRead(this, &lines, nullptr);
                         });
}

// The securities table belongs to the window's data module: the core keeps the file's content
// and announces it, or reports the failure.
void TKoviChatManager::DownloadLookups()
{
    fSecurities.clear();
    fChatClient->GetFile(QStringLiteral("Files/FOND/SECS"), -1,
                         [this](TKoviChatFile* file, const EKoviChatClientError* error) {
                             if (error || !file) {
                                 fLastErrMsg = error ? error->Message() : QString();
                                 RaiseError();
                                 return;
                             }
                             fSecurities = file->Content();
                             if (OnSecuritiesRead)
                                 OnSecuritiesRead(this);
                         });
}

void TKoviChatManager::StopTimers()
{
    for (auto& timer : fTimersList)
        timer->Terminate();
    fTimersList.clear(); // each waits for its thread
}

void TKoviChatManager::StopBodyQuery()
{
    fQueryBodyThread.reset();
    fQueredTalksBodyList.clear();
    fQueredTradesBodyList.clear();
}

void TKoviChatManager::StartBodyQuery()
{
    if (!IsConnected() || IsDisconnecting())
        return;
    fBodyQueryIdleTicks = 0;
    if (fQueryBodyThread && fQueryBodyThread->Terminated()) {
        // Its thread ends on its own in a moment: the main thread does not wait for that (on a
        // busy machine the wait alone can take longer than a frame should). It is freed once it
        // has ended, at the latest with the manager.
        TTimerThread* ended = fQueryBodyThread.release();
        ended->setParent(this);
        connect(ended, &QThread::finished, ended, &QObject::deleteLater);
        if (ended->isFinished())
            ended->deleteLater();
    }
    if (!fQueryBodyThread)
        fQueryBodyThread = std::make_unique<TTimerThread>(
            10,
            [this] {
                // A list arrives a slice at a time and its bodies are fetched as fast as they
                // come: the thread ends only after a second with nothing to ask for, not at
                // every slice.
                if (QueryBodies() && ++fBodyQueryIdleTicks >= kBodyQueryIdleTicks && fQueryBodyThread)
                    fQueryBodyThread->Terminate();
            },
            QStringLiteral("QueryBody"), this);
}

bool TKoviChatManager::QueryBodies()
{
    if (!IsConnected())
        return false;
    const auto work = [this](std::vector<int32_t>& stack, TChatMsgType msgType) {
        while (!stack.empty()) {
            const int32_t id = stack.back();
            stack.pop_back();
            if (!fChatClient->Write(msgType, {}, id, int32_t(fRef), 5)) {
                stack.push_back(id);
                return false;
            }
        }
        return true;
    };
    return work(fQueredTalksBodyList, cmTalkBody) && work(fQueredTradesBodyList, cmTradeBody);
}

void TKoviChatManager::RefillBodyQuery()
{
    if (fQueryBodyThread && !fQueryBodyThread->Terminated() && !IsDisconnecting())
        QueryBodies();
}

void TKoviChatManager::ReportFrameError(const TKoviChatFrame& Frame)
{
    fLastErrMsg = QStringLiteral("%1 [%2]").arg(Frame.ToString(), CommandName(Frame.MsgType()));
    RaiseError();
}

void TKoviChatManager::RaiseError()
{
    if (OnError)
        OnError(this);
}
