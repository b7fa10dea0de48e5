#pragma once
// What the local dealing server knows about its world: its own name, the markets it offers, the
// member firms and their dealers. Loaded once from a JSON file and checked on the way in, so a
// dealer never meets a text that the wire cannot carry or a user whose firm does not exist.

#include "diag/error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

KOVI_DECLARE_ERROR(EServerConfigError, EKoviError);

struct TMarketConfig {
    QString ID;
    QString Name;
};

struct TFirmConfig {
    QString ID;
    QString Name;
    QString ShortName;
};

// Where the server files come from and what their list records say about them.
struct TFilesConfig {
    QString Folder;        // empty: no server files; made absolute by FromFile
    QString MarketID;      // empty: the first market
    QString FirmShortName;
    QString UserName;
};

// The exchange's order system as this server plays it for confirmed deals with the currency
// broker: how long each step takes and which orders it rejects. Tests set the delays near zero.
struct TOrderSystemConfig {
    int PlaceDelayMs = 500;     // confirmed trade -> order placed
    int MatchDelayMs = 2000;    // order placed -> matched (or rejected)
    int WithdrawDelayMs = 1000; // withdrawal requested -> withdrawn
    double LotSize = 1000;      // currency units per lot of the matched quantity
    double RejectAmountAbove = 0; // orders whose amount exceeds it are rejected; 0: no limit
    QStringList RejectCurrencies; // orders in these currencies (either side of a pair) are rejected
};

struct TUserConfig {
    QString ID;
    QString Password;
    QString FirmID;
    QString Name;
    QString Email;
    bool Russian = false;       // the dealer's language: Russian, otherwise English
    int DaysToExpire = 365;     // days until the password expires; 0 when it has expired
    bool TestSystem = false;
    int Permissions = 0;
};

// Identifiers (markets, firms, users) are matched without regard to letter case: dealers type
// their logins by hand, and "PETROV" and "petrov" are one person. Uniqueness is checked the same way.
QString IdKey(const QString& id);

class TServerConfig {
public:
    QString ServerID = QStringLiteral("KOVI Local Dealing");
    std::vector<TMarketConfig> Markets;
    std::vector<TFirmConfig> Firms;
    std::vector<TUserConfig> Users;
    TFilesConfig Files;
    TOrderSystemConfig OrderSystem;
    // Clients announcing an older version (the second word of their client id) are refused with
    // the outdated-client answer "(E032) ..." naming UpgradeUrl; empty: every version is welcome.
    QString MinClientVersion;
    QString UpgradeUrl;

    // Parses and validates; `source` names the origin (a file name) in error messages, and a
    // relative files folder is taken from `baseFolder`.
    // Throws EServerConfigError with "<source>: <where>: <what is wrong>".
    static TServerConfig FromJson(const QByteArray& json, const QString& source, const QString& baseFolder = {});
    static TServerConfig FromFile(const QString& fileName);

    // Checks the limits of the wire fields, duplicates and references; builds the lookups.
    // Configurations built in code (tests) call it too.
    void Validate(const QString& source);

    // Null when unknown. Pointers stay valid while the lists are not changed.
    const TMarketConfig* FindMarket(const QString& id) const;
    const TFirmConfig* FindFirm(const QString& id) const;
    const TUserConfig* FindUser(const QString& id) const;
    // The market the file list records name.
    QString FilesMarketID() const;

private:
    QHash<QString, int> fMarketIndex, fFirmIndex, fUserIndex;
};
