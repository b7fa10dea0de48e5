/*
 * Keeps dealers' changed password digests, keyed by IdKey, over the configured passwords. Load
 * attaches the database, takes over an earlier JSON state file once through Migrate and
 * ParseState, and then fills memory from the database rows. The match checks use the stored digest
 * for a changed dealer and the configured password otherwise. Change writes to the database before
 * updating memory, so memory never takes a digest whose save failed.
 */
#include "server/password_store.h"

#include "server/server_bodies.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

constexpr int kDigestSize = 16;

// Set in the database once the state file's passwords are in it; its value names the file.
const QString kMigratedKey = QStringLiteral("state-file-migrated");

// Empty when the document is not a state file this program wrote.
std::optional<QHash<QString, QJsonObject>> ParseState(const QByteArray& bytes, QString* why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        *why = QStringLiteral("not valid JSON at offset %1: %2").arg(error.offset).arg(error.errorString());
        return std::nullopt;
    }
    const QJsonValue passwords = doc.object().value(QLatin1String("passwords"));
    if (!doc.isObject() || !passwords.isObject()) {
        *why = QStringLiteral("no \"passwords\" object");
        return std::nullopt;
    }
    QHash<QString, QJsonObject> entries;
    const QJsonObject all = passwords.toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QByteArray digest = QByteArray::fromHex(entry.value(QLatin1String("digest")).toString().toLatin1());
        // One bad entry rejects the whole file, so nothing is taken over partially; a digest must
        // decode from hex to exactly 16 bytes.
        if (!it.value().isObject() || !entry.value(QLatin1String("userId")).isString() || digest.size() != kDigestSize) {
            *why = QStringLiteral("the entry of \"%1\" is not a user id with a 16-byte hex digest").arg(it.key());
            return std::nullopt;
        }
        entries.insert(it.key(), entry);
    }
    return entries;
}

} // namespace

QString TPasswordStore::Load(TDealingStore* store, const QString& stateFile)
{
    fStore = store;
    fChanged.clear();
    QString note;
    // The file is read only when named and present, and only when there is no database or the
    // database lacks the marker Migrate sets.
    if (!stateFile.isEmpty() && QFileInfo::exists(stateFile) && (!store || store->Meta(kMigratedKey).isEmpty()))
        note = Migrate(stateFile);
    // Read after any migration, so migrated rows are included; fChanged was cleared above, so a
    // repeated Load reflects only the database.
    if (store) {
        for (const TDealingStore::TPasswordRow& row : store->Passwords())
            fChanged.insert(row.UserKey, {row.TypedID, row.Digest, QDateTime::fromSecsSinceEpoch(row.Changed, Qt::UTC)});
    }
    return note;
}

QString TPasswordStore::Migrate(const QString& stateFile)
{
    QString why;
    QFile file(stateFile);
    std::optional<QHash<QString, QJsonObject>> entries;
    if (file.open(QIODevice::ReadOnly))
        entries = ParseState(file.readAll(), &why);
    else
        why = file.errorString();
    // Nothing is written and no marker is set, so the next Load tries the file again.
    if (!entries)
        return QStringLiteral("state file %1 cannot be read (%2): its passwords were not taken over; it was left as it is")
            .arg(stateFile, why);

    TChangedMap taken;
    for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
        const QJsonObject& e = it.value();
        taken.insert(IdKey(it.key()), {e.value(QLatin1String("userId")).toString(),
                                       QByteArray::fromHex(e.value(QLatin1String("digest")).toString().toLatin1()),
                                       QDateTime::fromString(e.value(QLatin1String("changed")).toString(), Qt::ISODate)});
    }
    // Without a database, the file's digests serve for this run only.
    if (!fStore) {
        fChanged = taken;
        return {};
    }
    // Only the keys matter: a dealer who already has a database row keeps it rather than the
    // file's digest.
    TChangedMap stored;
    for (const TDealingStore::TPasswordRow& row : fStore->Passwords())
        stored.insert(row.UserKey, {});
    // The saves and the marker go out in one transaction; an exception before Commit skips the
    // commit.
    TDealingStore::TTransaction transaction(*fStore);
    int count = 0;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        if (stored.contains(it.key()))
            continue;
        // A missing or unparsable change time is stored as 0.
        fStore->SavePassword({it.key(), it->TypedID, it->Digest, it->When.isValid() ? it->When.toSecsSinceEpoch() : 0});
        ++count;
    }
    fStore->SetMeta(kMigratedKey, stateFile);
    transaction.Commit();
    return QStringLiteral("the changed passwords of %1 dealer(s) were taken from the state file %2 into the database %3; "
                          "the file is no longer used")
        .arg(count).arg(stateFile, fStore->FileName());
}

QByteArray TPasswordStore::Digest(const TUserConfig& user, const QString& typedID) const
{
    const auto it = fChanged.constFind(IdKey(user.ID));
    // A changed digest is returned as stored, ignoring typedID; otherwise it is computed from the
    // configured password and the id as typed now.
    return it != fChanged.cend() ? it->Digest : PasswordDigest(user.Password, typedID);
}

bool TPasswordStore::SaltedMatches(const TUserConfig& user, const QString& typedID, const QByteArray& salt,
                                   const QByteArray& saltedDigest) const
{
    return saltedDigest == SaltedDigest(salt, Digest(user, typedID));
}

bool TPasswordStore::PlainMatches(const TUserConfig& user, const QString& typedID, const QString& plain) const
{
    // A changed dealer's plain password is hashed with the typed id and compared with the stored
    // digest; an unchanged one is compared with the configured password's wire form.
    if (IsChanged(user))
        return PasswordDigest(plain, typedID) == Digest(user, typedID);
    return plain == PlainPasswordOnWire(user.Password);
}

int TPasswordStore::DaysToExpire(const TUserConfig& user) const
{
    // A changed password with a configured expiry of 0 reports kRenewedDays, 365; any other
    // configured value is reported as it is.
    return IsChanged(user) && user.DaysToExpire == 0 ? kRenewedDays : user.DaysToExpire;
}

bool TPasswordStore::Change(const TUserConfig& user, const QString& typedID, const QByteArray& newDigest, QString* error)
{
    const TChanged changed{typedID, newDigest, QDateTime::currentDateTimeUtc()};
    // On a failed save fChanged is untouched, so the previous password still works; without a
    // database the change lives only in memory.
    if (fStore) {
        try {
            TDealingStore::TTransaction transaction(*fStore);
            fStore->SavePassword({IdKey(user.ID), typedID, newDigest, changed.When.toSecsSinceEpoch()});
            transaction.Commit();
        } catch (const EDealingStoreError& e) {
            *error = e.Message();
            return false;
        }
    }
    fChanged.insert(IdKey(user.ID), changed);
    return true;
}
