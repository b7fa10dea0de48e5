/*
 * Keeps the connection addresses, the chat account, the requisites and the local comment, and
 * reads and writes them as children of one XML element. Load falls back to the legacy registry
 * only when both the server and the service are missing, and to the built-in defaults after that.
 * Chat and identity addresses pass through NormalizeServerUrl both when loaded and when set. The
 * object also acts as an IOwnRequisites source, and its destructor uninstalls it if it is the
 * installed one.
 */
#include "settings/global_options.h"

#include "diag/debug_console.h"
#include "settings/legacy_registry.h"
#include "settings/xml_values.h"
#include "ticket/ticket_values.h"

namespace {

// Child element names; Load and Save use the same set.
const QString kDealingServer = QStringLiteral("DealingServer");
const QString kDealingService = QStringLiteral("DealingService");
const QString kLastUserID = QStringLiteral("LastUserID");
const QString kChatServer = QStringLiteral("ChatServer");
const QString kAuthServer = QStringLiteral("AuthServer");
const QString kChatUserID = QStringLiteral("ChatUserID");
const QString kChatPassword = QStringLiteral("ChatPassword");
const QString kRequisites = QStringLiteral("Requisites");
const QString kRequisites2 = QStringLiteral("Requisites2");
const QString kLocalComment = QStringLiteral("LocalComment");

} // namespace

QString NormalizeServerUrl(const QString& Value, const QString& Default)
{
    QString url = TrimBlanks(Value);
    if (url.isEmpty())
        url = Default;
    if (!url.endsWith(u'/'))
        url += u'/';
    if (!url.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
        url.prepend(QStringLiteral("https://"));
    return url;
}

bool TGlobalOptions::KvtChatEnabled() const
{
    // Read on every call rather than cached.
    return HasCommandLineSwitch(QStringLiteral("chat"));
}

TGlobalOptions::TGlobalOptions()
{
    // Fills in only the four connection defaults; the other strings start empty.
    Reset(true);
}

TGlobalOptions::~TGlobalOptions()
{
    if (&OwnRequisitesSource() == this)
        SetOwnRequisitesSource(nullptr);
}

void TGlobalOptions::SetChatServer(const QString& Value)
{
    if (Value != fChatServer)
        fChatServer = NormalizeServerUrl(Value, kDefaultChatServer);
}

void TGlobalOptions::SetAuthServer(const QString& Value)
{
    if (Value != fAuthServer)
        fAuthServer = NormalizeServerUrl(Value, kDefaultAuthServer);
}

void TGlobalOptions::Reset(bool Full)
{
    // Reset(false) changes nothing, and neither form touches fChatServerConfigurable.
    if (!Full)
        return;
    fDealingServer = kDefaultDealingServer;
    fDealingService = kDefaultDealingService;
    fChatServer = kDefaultChatServer;
    fAuthServer = kDefaultAuthServer;
}

void TGlobalOptions::Load(const TXmlElement* Source)
{
    // A null source reads as an empty element, so every read yields its default and the registry
    // fallback runs.
    const TXmlElement empty(QString{});
    const TXmlElement& node = Source ? *Source : empty;
    QString server = ReadChildValue(node, kDealingServer, QString());
    QString service = ReadChildValue(node, kDealingService, QString());
    fLastUserID = ReadChildValue(node, kLastUserID, fLastUserID);
    fChatServer = NormalizeServerUrl(ReadChildValue(node, kChatServer, kDefaultChatServer), kDefaultChatServer);
    fAuthServer = NormalizeServerUrl(ReadChildValue(node, kAuthServer, kDefaultAuthServer), kDefaultAuthServer);
    // These use empty defaults, so a missing child clears the value; fLastUserID keeps its current
    // value instead.
    fChatUserID = ReadChildValue(node, kChatUserID, QString());
    fChatPassword = ReadChildValue(node, kChatPassword, QString());
    fRequisites = ReadChildValue(node, kRequisites, QString());
    fRequisites2 = ReadChildValue(node, kRequisites2, QString());
    fLocalComment = ReadChildValue(node, kLocalComment, QString());

    // Registry values then override what the file held, since each current value serves only as
    // the default when the registry lacks that key.
    if (server.isEmpty() && service.isEmpty()) {
        const TLegacyRegistry registry;
        server = registry.ReadString(kLegacyGeneralKey, QStringLiteral("Server"), server);
        service = registry.ReadString(kLegacyGeneralKey, QStringLiteral("Service"), service);
        fLastUserID = registry.ReadString(kLegacyGeneralKey, QStringLiteral("UserId"), fLastUserID);
        fRequisites = registry.ReadString(kLegacyInterfaceKey, QStringLiteral("Requisites"), fRequisites);
        fRequisites2 = registry.ReadString(kLegacyInterfaceKey, QStringLiteral("Requisites2"), fRequisites2);
        fLocalComment = registry.ReadString(kLegacyInterfaceKey, QStringLiteral("Comment"), fLocalComment);
    }
    // The defaults apply whether the file, the registry or neither supplied a value.
    fDealingServer = server.isEmpty() ? kDefaultDealingServer : server;
    fDealingService = service.isEmpty() ? kDefaultDealingService : service;
}

void TGlobalOptions::Save(TXmlElement& Target) const
{
    // fChatServerConfigurable is neither saved nor loaded.
    WriteChildValue(Target, kDealingServer, fDealingServer);
    WriteChildValue(Target, kDealingService, fDealingService);
    WriteChildValue(Target, kLastUserID, fLastUserID);
    WriteChildValue(Target, kChatServer, fChatServer);
    WriteChildValue(Target, kAuthServer, fAuthServer);
    WriteChildValue(Target, kChatUserID, fChatUserID);
    WriteChildValue(Target, kChatPassword, fChatPassword);
    WriteChildValue(Target, kRequisites, fRequisites);
    WriteChildValue(Target, kRequisites2, fRequisites2);
    WriteChildValue(Target, kLocalComment, fLocalComment);
}

bool TGlobalOptions::operator==(const TGlobalOptions& Other) const
{
    // Compares all eleven fields, including fChatServerConfigurable, which Save does not write.
    return fDealingService == Other.fDealingService && fDealingServer == Other.fDealingServer &&
           fLastUserID == Other.fLastUserID && fChatServer == Other.fChatServer &&
           fAuthServer == Other.fAuthServer &&
           fChatServerConfigurable == Other.fChatServerConfigurable && fLocalComment == Other.fLocalComment &&
           fRequisites2 == Other.fRequisites2 && fRequisites == Other.fRequisites &&
           fChatPassword == Other.fChatPassword && fChatUserID == Other.fChatUserID;
}
