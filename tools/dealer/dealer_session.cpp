#include "dealer/dealer_session.h"

#include "dealer/event_line.h"
#include "protocol/data_bodies.h"

namespace {

void PrintError(const QString& text) { TEventLine(QStringLiteral("error")).Add(QStringLiteral("text"), text).Print(); }

} // namespace

TDealerSession::TDealerSession(TDealerOptions options, QObject* parent)
    : QObject(parent), fOptions(std::move(options))
{
    fClient.SetTimeout(fOptions.Timeout);
    fClient.OnStateChanged = [this](TKoviChatClient*, TChatMarketState state, const EKoviChatTransportError* reason) {
        StateChanged(state, reason);
    };
    fClient.OnDataReceived = [this](TKoviChatClient*, const TKoviChatFrame& frame) { DataReceived(frame); };
}

QString TDealerSession::UserAgent()
{
    return QStringLiteral("%1 %2 %3").arg(QStringLiteral("KOVI Dealer"), QStringLiteral(KOVI_VERSION_STRING),
                                          QStringLiteral("64-bit"));
}

void TDealerSession::Connect()
{
    fActive = true;
    fClient.Connect(fOptions.Server, fOptions.Service, fOptions.Market, fOptions.User, fOptions.Password,
                    fOptions.Language, UserAgent());
}

void TDealerSession::HandleCommand(const QString& line)
{
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString verb = words.front().toLower();
    if (verb == u"logoff") {
        if (!fActive)
            PrintError(QStringLiteral("not connected"));
        fClient.Disconnect();
    } else if (verb == u"quit") {
        HandleEndOfInput();
    } else if (!fActive && (verb == u"file" || verb == u"passwd")) {
        PrintError(QStringLiteral("not connected"));
    } else if (verb == u"file" && words.size() == 2) {
        GetFile(words[1]);
    } else if (verb == u"passwd" && words.size() == 3) {
        ChangePassword(words[1], words[2]);
    } else {
        PrintError(QStringLiteral("unknown command: ") + line.trimmed());
    }
}

void TDealerSession::HandleEndOfInput()
{
    fQuitting = true;
    if (fActive)
        fClient.Disconnect();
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
    if (state == msConnected)
        PrintLogonData();
    if (state != msDisconnected)
        return;
    fActive = false;
    if (fQuitting)
        Finish();
}

void TDealerSession::DataReceived(const TKoviChatFrame& frame)
{
    TEventLine line(QStringLiteral("recv"));
    line.AddWord(CommandName(frame.MsgType()))
        .AddWord(frame.Success() ? QStringLiteral("ok") : QStringLiteral("failed"))
        .Add(QStringLiteral("len"), frame.Length())
        .Add(QStringLiteral("addr"), frame.Header.Address)
        .Add(QStringLiteral("ref"), frame.Header.Ref);
    if (!frame.Success())
        line.Add(QStringLiteral("text"), frame.ToString());
    line.Print();

    if (frame.MsgType() == cmAsyncAccMode) {
        TEventLine(QStringLiteral("accmode"))
            .Add(QStringLiteral("mode"), QString(QChar::fromLatin1(AccessModeLetter(fClient.AccessMode()))))
            .Print();
    } else if (frame.MsgType() == cmAsyncAdminMsg) {
        if (auto message = TCMAsyncAdminMsg::Decode(frame.Content.constData(), frame.Length()))
            TEventLine(QStringLiteral("adminmsg")).Add(QStringLiteral("text"), message->Text).Print();
    }
}

void TDealerSession::PrintLogonData() const
{
    TEventLine(QStringLiteral("logon"))
        .Add(QStringLiteral("firm"), fClient.FirmID())
        .Add(QStringLiteral("firmName"), fClient.FirmName())
        .Add(QStringLiteral("user"), fClient.UserName())
        .Add(QStringLiteral("accMode"), QString(QChar::fromLatin1(AccessModeLetter(fClient.AccessMode()))))
        .Add(QStringLiteral("daysToExpire"), fClient.DaysToExpire())
        .Add(QStringLiteral("language"), fClient.Language())
        .Add(QStringLiteral("server"), fClient.ServerID())
        .Add(QStringLiteral("testSystem"), fClient.TestSystem() ? QStringLiteral("Y") : QStringLiteral("N"))
        .Print();
}

void TDealerSession::GetFile(const QString& name)
{
    fClient.GetFile(name, -1, [](TKoviChatFile* file, const EKoviChatClientError* error) {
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
    fClient.ChangePassword(oldPassword, newPassword, [](const QString& result, const EKoviChatClientError* error) {
        if (error)
            PrintError(error->Message());
        else
            TEventLine(QStringLiteral("password")).Add(QStringLiteral("result"), result).Print();
    });
}

void TDealerSession::Finish()
{
    if (fFinished)
        return;
    fFinished = true;
    TEventLine(QStringLiteral("bye")).Print();
    if (OnFinished)
        OnFinished(0);
}
