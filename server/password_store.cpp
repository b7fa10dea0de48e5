#include "server/password_store.h"

#include "server/server_bodies.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <optional>

namespace {

constexpr int kDigestSize = 16;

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
        if (!it.value().isObject() || !entry.value(QLatin1String("userId")).isString() || digest.size() != kDigestSize) {
            *why = QStringLiteral("the entry of \"%1\" is not a user id with a 16-byte hex digest").arg(it.key());
            return std::nullopt;
        }
        entries.insert(it.key(), entry);
    }
    return entries;
}

// A free name next to `fileName` for keeping an unreadable file.
QString AsideName(const QString& fileName)
{
    const QString base = fileName + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

} // namespace

QString TPasswordStore::Load(const QString& stateFile)
{
    fStateFile = stateFile;
    fRefusal.clear();
    fChanged.clear();
    if (stateFile.isEmpty() || !QFileInfo::exists(stateFile))
        return {};

    QString why;
    QFile file(stateFile);
    std::optional<QHash<QString, QJsonObject>> entries;
    if (file.open(QIODevice::ReadOnly))
        entries = ParseState(file.readAll(), &why);
    else
        why = file.errorString();
    file.close();
    if (entries) {
        for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
            const QJsonObject& e = it.value();
            fChanged.insert(IdKey(it.key()),
                            {e.value(QLatin1String("userId")).toString(),
                             QByteArray::fromHex(e.value(QLatin1String("digest")).toString().toLatin1()),
                             QDateTime::fromString(e.value(QLatin1String("changed")).toString(), Qt::ISODate)});
        }
        return {};
    }

    // Keep what cannot be read: it may hold the only copy of someone's new password.
    const QString aside = AsideName(stateFile);
    const QString note = QStringLiteral("state file %1 cannot be read (%2)").arg(stateFile, why);
    if (QFile::rename(stateFile, aside))
        return note + QStringLiteral("; it was kept as ") + aside + QStringLiteral(" and a new one is started");
    fRefusal = QStringLiteral("the state file %1 cannot be read and could not be moved aside").arg(stateFile);
    return note + QStringLiteral(" and could not be moved aside; password changes are refused");
}

QByteArray TPasswordStore::Digest(const TUserConfig& user, const QString& typedID) const
{
    const auto it = fChanged.constFind(IdKey(user.ID));
    return it != fChanged.cend() ? it->Digest : PasswordDigest(user.Password, typedID);
}

bool TPasswordStore::SaltedMatches(const TUserConfig& user, const QString& typedID, const QByteArray& salt,
                                   const QByteArray& saltedDigest) const
{
    return saltedDigest == SaltedDigest(salt, Digest(user, typedID));
}

bool TPasswordStore::PlainMatches(const TUserConfig& user, const QString& typedID, const QString& plain) const
{
    if (IsChanged(user))
        return PasswordDigest(plain, typedID) == Digest(user, typedID);
    return plain == PlainPasswordOnWire(user.Password);
}

int TPasswordStore::DaysToExpire(const TUserConfig& user) const
{
    return IsChanged(user) && user.DaysToExpire == 0 ? kRenewedDays : user.DaysToExpire;
}

bool TPasswordStore::Change(const TUserConfig& user, const QString& typedID, const QByteArray& newDigest, QString* error)
{
    if (!fRefusal.isEmpty()) {
        *error = fRefusal;
        return false;
    }
    TChangedMap changed = fChanged;
    changed.insert(IdKey(user.ID), {typedID, newDigest, QDateTime::currentDateTimeUtc()});
    if (!fStateFile.isEmpty() && !Save(changed, error))
        return false;
    fChanged = std::move(changed);
    return true;
}

bool TPasswordStore::Save(const TChangedMap& changed, QString* error) const
{
    QJsonObject passwords;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        passwords.insert(it.key(), QJsonObject{
                                       {QStringLiteral("userId"), it->TypedID},
                                       {QStringLiteral("digest"), QString::fromLatin1(it->Digest.toHex())},
                                       {QStringLiteral("changed"), it->When.toUTC().toString(Qt::ISODate)},
                                   });
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("passwords"), passwords}}).toJson();
    QSaveFile file(fStateFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("the state file %1 cannot be written: %2").arg(fStateFile, file.errorString());
        return false;
    }
    return true;
}
