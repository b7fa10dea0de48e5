#pragma once
// The dealers' passwords: those of the configuration until a dealer changes his. A change carries
// only the digest MD5(UTF-8 password + UTF-8 user id as the dealer typed it), so that digest is
// all the server ever knows of a new password. Changed digests live in the server's database, so
// a restart keeps them; the configuration itself is never written. The JSON state file in which
// earlier versions kept them is taken into the database once.

#include "server/dealing_store.h"
#include "server/server_config.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

class TPasswordStore {
public:
    // Days until expiry that a logon reports for a changed password whose user is configured as
    // expired: the change has renewed it.
    static constexpr int kRenewedDays = 365;

    // Takes the digests of the database and keeps later changes there; without a database,
    // changes live in memory for the run. A state file of an earlier version (`stateFile`, may be
    // empty) is read once: its digests go into the database (those of dealers who changed their
    // password since stay), and the database remembers that it took them. The file is never
    // written. Returns a note for the operator, empty when there is nothing to say. Throws
    // EDealingStoreError when the database cannot be read or written.
    QString Load(TDealingStore* store, const QString& stateFile);

    // The hashed logon, and the old password of a change: MD5(salt + password digest), with the
    // user id as the dealer typed it. After a change only the spelling used then matches.
    bool SaltedMatches(const TUserConfig& user, const QString& typedID, const QByteArray& salt,
                       const QByteArray& saltedDigest) const;
    // The plain logon. After a change the plain password is checked against the stored digest,
    // so only a new password that fits the plain logon's 10-byte field works there.
    bool PlainMatches(const TUserConfig& user, const QString& typedID, const QString& plain) const;

    bool IsChanged(const TUserConfig& user) const { return fChanged.contains(IdKey(user.ID)); }
    int DaysToExpire(const TUserConfig& user) const;

    // Stores the new digest first, and uses it from now on only once it is stored; false with a
    // reason otherwise.
    bool Change(const TUserConfig& user, const QString& typedID, const QByteArray& newDigest, QString* error);

private:
    struct TChanged {
        QString TypedID;   // the user id the digest was made with
        QByteArray Digest; // MD5(UTF-8 password + UTF-8 TypedID)
        QDateTime When;
    };
    using TChangedMap = QHash<QString, TChanged>; // by IdKey; users no longer configured are kept

    QByteArray Digest(const TUserConfig& user, const QString& typedID) const;
    QString Migrate(const QString& stateFile);

    TDealingStore* fStore = nullptr; // not owned
    TChangedMap fChanged;
};
