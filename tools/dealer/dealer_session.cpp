/*
 * Runs a console dealer session around one chat manager, printing each client state, message and
 * talk event as an event line. The constructor wraps the client's handlers, each wrapper printing
 * first and then calling the handler it replaced, and sets the manager's callbacks. HandleCommand
 * takes logon, logoff, quit, file and passwd itself and offers other verbs to the talk, trade and
 * print command sets in turn. Logoff asks the talks to stop and disconnects once none is active,
 * or after ten seconds at most. With a robot, a disconnect that was neither a logoff nor a quit
 * schedules a reconnect; quitting makes the disconnect end in Finish.
 */
#include "dealer/dealer_session.h"

#include "dealer/event_line.h"
#include "dealer/robot.h"
#include "dealer/talk_lines.h"
#include "i18n/translate.h"
#include "protocol/client.h"

#include <algorithm>

namespace {

void PrintError(const QString& text) { TEventLine(QStringLiteral("error")).Add(QStringLiteral("text"), text).Print(); }

// The other side acknowledges an end within its time-out; a dealer that never answers is not
// waited for longer.
constexpr int kTalksEndWaitMs = 10000;
// A robot that lost its server tries again after 1 s, then twice as long each time, at most a minute.
constexpr int kFirstReconnectDelayMs = 1000;
constexpr int kMaxReconnectDelayMs = 60000;

} // namespace

TDealerSession::TDealerSession(TDealerOptions options, QObject* parent)
    : QObject(parent), fOptions(std::move(options)), fManager(this), fTalkCommands(fManager), fTradeCommands(fManager, fTalkCommands), fPrintCommands(fManager, fTalkCommands)
{
    fManager.SetDebugMode(fOptions.Debug);
    fManager.ChatClient()->SetTimeout(fOptions.Timeout);
    // Without the robot option, incoming calls are only printed, and a lost server is not
    // reconnected.
    if (fOptions.Robot)
        fRobot = std::make_unique<TDealerRobot>(fManager, fOptions.RobotIdleMs);
    // WatchClient copies whatever handlers the client holds at this moment, so it must run once,
    // after the manager is built; a second call would chain the wrappers and print each line
    // twice.
    WatchClient();
    WatchManager();
    WatchTalks();
    fTalksEndWait.setSingleShot(true);
    fTalksEndWait.setInterval(kTalksEndWaitMs);
    // The cap on waiting for talks to end: when it expires, the session disconnects whether or not
    // talks remain.
    connect(&fTalksEndWait, &QTimer::timeout, this, [this] { fManager.Disconnect(); });
    fReconnect.setSingleShot(true);
    connect(&fReconnect, &QTimer::timeout, this, [this] {
        // A reconnect that falls due is dropped if a logon has already started a session, or if a
        // quit or logoff came in the meantime.
        if (!fActive && !fQuitting && !fLoggingOff)
            Connect();
    });
}

TDealerSession::~TDealerSession() = default;

// The manager handles the client's events; the dealer also shows every state and message.
void TDealerSession::WatchClient()
{
    TKoviChatClient* client = fManager.ChatClient();
    auto managerState = client->OnStateChanged;
    client->OnStateChanged = [this, managerState](TKoviChatClient* sender, TChatMarketState state,
                                                  const EKoviChatTransportError* reason) {
        // The line is printed before the manager sees the state, so the state line comes before
        // any lines the manager's callbacks print.
        StateChanged(state, reason);
        managerState(sender, state, reason);
        // A successful connect resets the back-off, so the next loss starts again at one second.
        if (state == msConnected)
            fReconnectDelayMs = 0;
        if (state != msDisconnected)
            return;
        // Clearing fActive lets logon be used again and lets the reconnect timer's check pass.
        fActive = false;
        fTalksEndWait.stop();
        // A quit takes precedence over reconnecting; a planned logoff sets fLoggingOff, so it
        // never schedules a reconnect.
        if (fQuitting)
            Finish();
        else if (fRobot && !fLoggingOff)
            ReconnectLater();
    };
    auto managerData = client->OnDataReceived;
    client->OnDataReceived = [this, managerData](TKoviChatClient* sender, const TKoviChatFrame& frame) {
        DataReceived(frame);
        managerData(sender, frame);
    };
}

void TDealerSession::WatchManager()
{
    fManager.OnConStateChanged = [](TKoviChatManager* m) {
        // The lines tell the session's start and end; the steps between are the trace's.
        if (!m->IsConnected() && !m->IsDisconnected())
            return;
        TEventLine line(QStringLiteral("session"));
        line.AddWord(m->IsConnected() ? QStringLiteral("connected") : QStringLiteral("disconnected"));
        if (!m->LastErrMsg().isEmpty())
            line.Add(QStringLiteral("reason"), m->LastErrMsg());
        line.Print();
    };
    fManager.OnStartSession = [](TKoviChatManager*, int daysToExpire, bool& accept) {
        // The session is always accepted, whatever the number of days to password expiry.
        accept = true;
        TEventLine(QStringLiteral("password-expires")).Add(QStringLiteral("days"), daysToExpire).Print();
    };
    fManager.OnError = [](TKoviChatManager* m) { PrintError(m->LastErrMsg()); };
    fManager.OnConfigRead = [](TKoviChatManager*, const QStringList* params, const EKoviError* reason) {
        TEventLine line(QStringLiteral("config"));
        if (params)
            line.Add(QStringLiteral("lines"), params->size());
        if (reason)
            line.Add(QStringLiteral("error"), reason->Message());
        line.Print();
    };
    fManager.OnStartItemsUpdate = [](TKoviChatManager*, TKoviChatItemType, int count) {
        TEventLine(QStringLiteral("firms-update")).Add(QStringLiteral("count"), count).Print();
    };
    fManager.OnEndItemsUpdate = [](TKoviChatManager* m, TKoviChatItemType) {
        TEventLine(QStringLiteral("firms")).Add(QStringLiteral("count"), m->FirmsList().Count()).Print();
    };
    fManager.OnSetFirmInfo = [](TKoviChatManager*, int index, TKoviChatFirm* firm) {
        TDealerTradeCommands::PrintFirm(index, *firm);
    };
    fManager.OnSetFirmOnline = [](TKoviChatManager*, TKoviChatFirm* firm) {
        TEventLine(QStringLiteral("online"))
            .Add(QStringLiteral("firm"), firm->FirmCode())
            .AddFlag(QStringLiteral("online"), firm->Online())
            .Print();
    };
    fManager.OnTradeChanged = [](TKoviChatManager*, TKoviChatTrade* trade) {
        TDealerTradeCommands::PrintTrade(QStringLiteral("trade-changed"), *trade);
    };
    fManager.OnAdminMessage = [](TKoviChatManager*, const QString& text) {
        TEventLine(QStringLiteral("adminmsg")).Add(QStringLiteral("text"), text).Print();
    };
}

void TDealerSession::WatchTalks()
{
    fManager.OnIncomingCall = [this](TKoviChatManager*, TKoviChatTalk* talk) {
        TalkLine(QStringLiteral("incoming"), *talk)
            .Add(QStringLiteral("firm"), talk->CpFirm() ? talk->CpFirm()->FirmCode() : QString())
            .Add(QStringLiteral("user"), talk->CpUserID())
            .Add(QStringLiteral("subject"), talk->Subject())
            .Add(QStringLiteral("word"), talk->HardWord() ? QStringLiteral("hard") : QStringLiteral("soft"))
            .Print();
        // The robot answers only after the incoming line is printed, so its own replies are
        // printed after it.
        if (fRobot)
            fRobot->IncomingCall(talk);
    };
    fManager.OnOutgoingCall = [](TKoviChatManager*, TKoviChatTalk* talk) {
        TalkLine(QStringLiteral("outgoing"), *talk)
            .Add(QStringLiteral("firm"), talk->CpFirm() ? talk->CpFirm()->FirmCode() : QString())
            .Add(QStringLiteral("subject"), talk->Subject())
            .Print();
    };
    fManager.OnAcceptCall = [this](TKoviChatManager*, TKoviChatTalk* talk) {
        // An accepted call becomes the current talk, the one the talk commands act on by default.
        fTalkCommands.SetCurrentTalk(talk);
        TalkLine(QStringLiteral("accepted"), *talk).Add(QStringLiteral("user"), talk->CpUserID()).Print();
    };
    fManager.OnRejectCall = [](TKoviChatManager*, TKoviChatTalk* talk) {
        TalkLine(QStringLiteral("rejected"), *talk).Print();
    };
    fManager.OnCancelCall = [](TKoviChatManager*, TKoviChatTalk* talk) {
        TalkLine(QStringLiteral("cancelled"), *talk).Print();
    };
    fManager.OnCallEnd = [this](TKoviChatManager*, TKoviChatTalk* talk) {
        TalkLine(QStringLiteral("callend"), *talk).Print();
        // While a logoff is waiting, each ended call rechecks whether the last active talk has
        // gone.
        if (fTalksEndWait.isActive())
            DisconnectWhenTalksEnd();
    };
    fManager.OnTalkChanged = [](TKoviChatManager*, TKoviChatTalk* talk, TTalkNotification why) {
        TalkLine(QStringLiteral("changed"), *talk)
            .Add(QStringLiteral("why"), TalkNotificationName(why))
            .AddFlag(QStringLiteral("word"), talk->HasWord())
            .Add(QStringLiteral("confirmed"), ConfirmationText(talk->ConfirmationStatus()))
            .Print();
    };
    fManager.OnNewTalkItem = [](TKoviChatManager*, TKoviChatTalk* talk) {
        // The newest item is the last one, at index count minus one.
        HistoryLine(*talk, talk->GetTalkItemsCount() - 1, QStringLiteral("item")).Print();
    };
    fManager.OnUpdateBlotterItem = [](TKoviChatManager*, TKoviChatTalk* talk) {
        TalkLine(QStringLiteral("blotter"), *talk).Add(QStringLiteral("items"), talk->GetTalkItemsCount()).Print();
    };
    fManager.OnInterruptRejected = [](TKoviChatManager*, TKoviChatTalk* talk) {
        TalkLine(QStringLiteral("interrupt-refused"), *talk).Print();
    };
}

void TDealerSession::Connect()
{
    // fActive is set before DoConnect returns, so a second logon while still connecting is
    // refused.
    fActive = true;
    fLoggingOff = false;
    fReconnect.stop();
    Translator().SetLanguage(fOptions.Language);
    fManager.DoConnect(fOptions.Server, fOptions.Service, fOptions.User, fOptions.Password);
}

void TDealerSession::HandleCommand(const QString& line)
{
    // Parsing example: "  Dial volga EUR " trims to "Dial volga EUR", blank is 4, verb is "dial",
    // rest is "volga EUR" and words are ["volga", "EUR"]. A lone word gives blank -1; left(-1)
    // returns the whole string, and rest is empty.
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return;
    const qsizetype blank = trimmed.indexOf(u' ');
    const QString verb = trimmed.left(blank).toLower();
    const QString rest = blank < 0 ? QString() : trimmed.mid(blank + 1);
    const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
    try {
        if (verb == u"logoff") {
            Logoff();
        } else if (verb == u"logon") {
            if (fActive)
                throw EDealerCommandError(QStringLiteral("already connected"));
            Connect();
        } else if (verb == u"quit") {
            HandleEndOfInput();
        } else if (verb == u"file" && words.size() == 1) {
            GetFile(words[0]);
        } else if (verb == u"passwd" && words.size() == 2) {
            ChangePassword(words[0], words[1]);
        } else if (!fTalkCommands.Execute(verb, rest) && !fTradeCommands.Execute(verb, rest) &&
                   !fPrintCommands.Execute(verb, rest)) {
            PrintError(QStringLiteral("unknown command: ") + trimmed);
        }
    } catch (const EDealerCommandError& e) {
        PrintError(e.Message());
    }
}

void TDealerSession::Logoff()
{
    // The flag is set and any pending reconnect stopped before the check, so logoff cancels a
    // scheduled robot reconnect even when it then reports not connected.
    fLoggingOff = true;
    fReconnect.stop();
    if (!fActive)
        throw EDealerCommandError(QStringLiteral("not connected"));
    // Still connecting: there are no talks to end, so the session disconnects at once.
    if (!fManager.IsConnected()) {
        fManager.Disconnect();
        return;
    }
    // Asks the talks to stop, starts the cap, then checks at once in case no talk was active;
    // OnCallEnd repeats the check as talks end.
    fManager.StopTalks(true);
    fTalksEndWait.start();
    DisconnectWhenTalksEnd();
}

void TDealerSession::DisconnectWhenTalksEnd()
{
    // The dealer's own rings to his firm are never ended by him; they go with the session.
    if (fManager.GetActiveTalksCnt(true) > 0)
        return;
    fTalksEndWait.stop();
    fManager.Disconnect();
}

void TDealerSession::ReconnectLater()
{
    // Back-off example: 0 gives 1000, then 2000, 4000, 8000, 16000, 32000; doubling 32000 gives
    // 64000, capped at 60000, and it stays at 60000.
    fReconnectDelayMs = fReconnectDelayMs == 0 ? kFirstReconnectDelayMs
                                               : std::min(2 * fReconnectDelayMs, kMaxReconnectDelayMs);
    TEventLine(QStringLiteral("reconnect")).Add(QStringLiteral("in"), fReconnectDelayMs).Print();
    fReconnect.start(fReconnectDelayMs);
}

void TDealerSession::HandleEndOfInput()
{
    // With fQuitting set, the coming disconnect calls Finish; when nothing is active, Finish runs
    // here directly.
    fQuitting = true;
    fReconnect.stop();
    if (fActive)
        Logoff();
    else
        Finish();
}

void TDealerSession::StateChanged(TChatMarketState state, const EKoviChatTransportError* reason)
{
    TEventLine line(QStringLiteral("state"));
    line.AddWord(MarketStateName(state));
    if (reason)
        line.Add(QStringLiteral("reason"), reason->Message());
    line.Print();
    // The logon details are only known once connected, so they are printed on that state alone.
    if (state == msConnected)
        PrintLogonData();
}

// Every message as a line only with the trace on; the dealer's events say what matters.
void TDealerSession::DataReceived(const TKoviChatFrame& frame)
{
    // Access-mode changes are always printed; every other frame is printed only in debug mode.
    if (frame.MsgType() == cmAsyncAccMode) {
        TEventLine(QStringLiteral("accmode"))
            .Add(QStringLiteral("mode"),
                 QString(QChar::fromLatin1(AccessModeLetter(fManager.ChatClient()->AccessMode()))))
            .Print();
    }
    if (!fOptions.Debug)
        return;
    TEventLine line(QStringLiteral("recv"));
    line.AddWord(CommandName(frame.MsgType()))
        .AddWord(frame.Success() ? QStringLiteral("ok") : QStringLiteral("failed"))
        .Add(QStringLiteral("len"), frame.Length())
        .Add(QStringLiteral("addr"), frame.Header.Address)
        .Add(QStringLiteral("ref"), frame.Header.Ref);
    // Only failed frames carry their text, since that text is the error.
    if (!frame.Success())
        line.Add(QStringLiteral("text"), frame.ToString());
    line.Print();
}

void TDealerSession::PrintLogonData() const
{
    const TKoviChatClient& client = *fManager.ChatClient();
    TEventLine(QStringLiteral("logon"))
        .Add(QStringLiteral("firm"), client.FirmID())
        .Add(QStringLiteral("firmName"), client.FirmName())
        .Add(QStringLiteral("user"), client.UserName())
        .Add(QStringLiteral("accMode"), QString(QChar::fromLatin1(AccessModeLetter(client.AccessMode()))))
        .Add(QStringLiteral("daysToExpire"), client.DaysToExpire())
        .Add(QStringLiteral("language"), client.Language())
        .Add(QStringLiteral("server"), client.ServerID())
        .AddFlag(QStringLiteral("testSystem"), client.TestSystem())
        .Print();
}

void TDealerSession::GetFile(const QString& name)
{
    if (!fActive)
        throw EDealerCommandError(QStringLiteral("not connected"));
    // Only the file's name, number and size are printed, not its content.
    fManager.ChatClient()->GetFile(name, -1, [](TKoviChatFile* file, const EKoviChatClientError* error) {
        if (error) {
            PrintError(error->Message());
            return;
        }
        TEventLine(QStringLiteral("file"))
            .Add(QStringLiteral("name"), file->FileName())
            .Add(QStringLiteral("no"), file->No())
            .Add(QStringLiteral("size"), file->Content().size())
            .Print();
    });
}

void TDealerSession::ChangePassword(const QString& oldPassword, const QString& newPassword)
{
    if (!fActive)
        throw EDealerCommandError(QStringLiteral("not connected"));
    // The reply arrives later through the callback; the command itself returns at once.
    fManager.ChangePassword(oldPassword, newPassword, [](const QString& result, const EKoviError* error) {
        if (error)
            PrintError(error->Message());
        else
            TEventLine(QStringLiteral("password")).Add(QStringLiteral("result"), result).Print();
    });
}

void TDealerSession::Finish()
{
    // Finish can be reached both directly from a quit and from the disconnect that follows; the
    // flag makes bye and OnFinished happen once, with exit code 0.
    if (fFinished)
        return;
    fFinished = true;
    TEventLine(QStringLiteral("bye")).Print();
    if (OnFinished)
        OnFinished(0);
}
