#pragma once
// Connection and identity: the dealing server and its service, the last user, the web chat and
// identity-provider addresses with the chat account, and the own requisites and local comment
// that every new ticket takes (the options are the tickets' IOwnRequisites source).

#include "ticket/own_requisites.h"

#include <QString>

class TXmlElement;

// Out of the box the client finds the local dealing server on this machine (server/README.md);
// a site sets its own addresses in the options dialog.
inline const QString kDefaultDealingServer = QStringLiteral("127.0.0.1,localhost");
inline const QString kDefaultDealingService = QStringLiteral("10100");
inline const QString kDefaultChatServer = QStringLiteral("https://localhost/kovi/");
inline const QString kDefaultAuthServer = QStringLiteral("https://localhost/auth/realms/SSO/");

// Trimmed (the default when that leaves nothing), ending with "/", and "https://" in front
// unless it starts with "http" in any letter case.
QString NormalizeServerUrl(const QString& Value, const QString& Default);

class TGlobalOptions : public IOwnRequisites {
public:
    TGlobalOptions();
    TGlobalOptions(const TGlobalOptions&) = default;
    TGlobalOptions& operator=(const TGlobalOptions&) = default;
    // Puts the empty requisites source back when this object is the installed one.
    ~TGlobalOptions() override;

    const QString& DealingServer() const { return fDealingServer; }
    void SetDealingServer(const QString& Value) { fDealingServer = Value; }
    const QString& DealingService() const { return fDealingService; }
    void SetDealingService(const QString& Value) { fDealingService = Value; }
    const QString& LastUserID() const { return fLastUserID; }
    void SetLastUserID(const QString& Value) { fLastUserID = Value; }
    const QString& ChatServer() const { return fChatServer; }
    // Stores the normalised value, unless the value equals the current one as it stands.
    void SetChatServer(const QString& Value);
    const QString& AuthServer() const { return fAuthServer; }
    void SetAuthServer(const QString& Value);
    // The "chat" switch of the command line, decided when the options were made.
    // The "chat" switch of the command line, read when asked: settings may exist before the
    // application object that holds the arguments.
    bool KvtChatEnabled() const;
    // Whether the server lets the dealer change the two chat addresses.
    bool ChatServerConfigurable() const { return fChatServerConfigurable; }
    void SetChatServerConfigurable(bool Value) { fChatServerConfigurable = Value; }
    QString LocalComment() const override { return fLocalComment; }
    void SetLocalComment(const QString& Value) { fLocalComment = Value; }
    QString Requisites2() const override { return fRequisites2; }
    void SetRequisites2(const QString& Value) { fRequisites2 = Value; }
    QString Requisites() const override { return fRequisites; }
    void SetRequisites(const QString& Value) { fRequisites = Value; }
    // Kept in the settings file as plain text, which is why the file is readable by its owner only.
    const QString& ChatPassword() const { return fChatPassword; }
    void SetChatPassword(const QString& Value) { fChatPassword = Value; }
    const QString& ChatUserID() const { return fChatUserID; }
    void SetChatUserID(const QString& Value) { fChatUserID = Value; }

    // Full: the connection defaults; the user, the chat account, the requisites and the comment
    // keep their values.
    void Reset(bool Full);
    // Missing server and service (also a missing element) are taken from the legacy registry,
    // then from the defaults.
    void Load(const TXmlElement* Source);
    void Save(TXmlElement& Target) const;

    bool operator==(const TGlobalOptions& Other) const;

private:
    QString fDealingService;
    QString fDealingServer;
    QString fLastUserID;
    QString fChatServer;
    QString fAuthServer;
    bool fChatServerConfigurable = false;
    QString fLocalComment;
    QString fRequisites2;
    QString fRequisites;
    QString fChatPassword;
    QString fChatUserID;
};
