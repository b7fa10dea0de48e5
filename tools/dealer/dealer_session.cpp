#include "dealer/dealer_session.h"

#include "dealer/event_line.h"

#include <QCoreApplication>
#include <QTimer>

TDealerSession::TDealerSession(TDealerOptions options, QObject* parent)
    : QObject(parent), fOptions(std::move(options))
{
}

TDealerSession::~TDealerSession() = default;

QString TDealerSession::UserAgent()
{
    return QStringLiteral("%1 %2 %3").arg(QStringLiteral("KOVI Dealer"), QStringLiteral(KOVI_VERSION_STRING),
                                          QStringLiteral("64-bit"));
}

void TDealerSession::Connect()
{
    fTransport = std::make_unique<TKoviChatTransport>(static_cast<IListener*>(this), fOptions.Timeout, fOptions.Server, fOptions.Service,
                                                      fOptions.Market, fOptions.User, fOptions.Password,
                                                      fOptions.Language, UserAgent());
    fTransport->SetDebugMode(fOptions.Debug);
    fTransport->start();
}

void TDealerSession::Disconnect()
{
    if (fTransport)
        fTransport->Terminate();
}

void TDealerSession::HandleCommand(const QString& line)
{
    const QString command = line.trimmed();
    if (command.isEmpty())
        return;
    const QString verb = command.section(u' ', 0, 0, QString::SectionSkipEmpty).toLower();
    if (verb == u"logoff") {
        if (!fTransport)
            TEventLine(QStringLiteral("error")).Add(QStringLiteral("text"), QStringLiteral("not connected")).Print();
        Disconnect();
    } else if (verb == u"quit") {
        HandleEndOfInput();
    } else {
        TEventLine(QStringLiteral("error")).Add(QStringLiteral("text"), QStringLiteral("unknown command: ") + verb).Print();
    }
}

void TDealerSession::HandleEndOfInput()
{
    fQuitting = true;
    if (fTransport)
        Disconnect();
    else
        Finish();
}

void TDealerSession::StateChanged(TKoviChatTransport* sender, TChatMarketState state,
                                  std::unique_ptr<EKoviChatTransportError> reason)
{
    if (sender != fTransport.get())
        return;
    TEventLine line(QStringLiteral("state"));
    line.AddWord(MarketStateName(state));
    if (reason)
        line.Add(QStringLiteral("reason"), reason->Message());
    line.Print();
    if (state != msDisconnected)
        return;
    // The transport's own queued call is running; release it once that call has returned.
    QTimer::singleShot(0, this, [this] {
        fTransport.reset();
        if (fQuitting)
            Finish();
    });
}

void TDealerSession::DataReceived(TKoviChatTransport* sender, std::unique_ptr<TKoviChatFrame> frame)
{
    if (sender != fTransport.get())
        return;
    TEventLine line(QStringLiteral("recv"));
    line.AddWord(CommandName(frame->MsgType()))
        .AddWord(frame->Success() ? QStringLiteral("ok") : QStringLiteral("failed"))
        .Add(QStringLiteral("len"), frame->Length())
        .Add(QStringLiteral("addr"), frame->Header.Address)
        .Add(QStringLiteral("ref"), frame->Header.Ref);
    if (!frame->Success())
        line.Add(QStringLiteral("text"), frame->ToString());
    line.Print();
    if (frame->MsgType() == cmLogon && frame->Success())
        PrintLogonData(*frame);
}

void TDealerSession::PrintLogonData(const TKoviChatFrame& frame) const
{
    const char* b = frame.Content.constData();
    TEventLine(QStringLiteral("logon"))
        .Add(QStringLiteral("firm"), ReadFixedText(b, 12))
        .Add(QStringLiteral("firmName"), ReadFixedText(b + 185, 48))
        .Add(QStringLiteral("user"), ReadFixedText(b + 65, 60))
        .Add(QStringLiteral("accMode"), QString(QChar::fromLatin1(b[12])))
        .Add(QStringLiteral("daysToExpire"), ReadBE32(b + 21))
        .Add(QStringLiteral("language"), QString(QChar::fromLatin1(b[25])))
        .Add(QStringLiteral("server"), ReadFixedText(b + 26, 30))
        .Add(QStringLiteral("testSystem"), QString(QChar::fromLatin1(b[64])))
        .Print();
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
