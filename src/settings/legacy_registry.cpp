/*
 * Gives read-only access to the QSettings native store at user scope. Value turns a key and a name
 * into one group path, and the two readers convert the result by its stored type.
 */
#include "settings/legacy_registry.h"

#include <QStringList>

TLegacyRegistry::TLegacyRegistry()
    : fStore(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KOVI"), QStringLiteral("Dealing"))
{
}

QVariant TLegacyRegistry::Value(const QString& key, const QString& name) const
{
    // "Interface" and "Requisites" give the path "Interface/Requisites".
    return fStore.value(key + u'/' + name);
}

QString TLegacyRegistry::ReadString(const QString& key, const QString& name, const QString& defaultValue) const
{
    const QVariant value = Value(key, name);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return value.toStringList().join(u',');
    // Numbers and missing values give the default; they are not turned into text.
    default:
        return defaultValue;
    }
}

std::optional<int> TLegacyRegistry::ReadInteger(const QString& key, const QString& name) const
{
    const QVariant value = Value(key, name);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString: {
        bool ok = false;
        // Strings are trimmed and parsed in base 10, so " 42 " gives 42 and "0x2A" gives nothing.
        const int number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toInt(&ok, 10)
                                                                : value.toInt(&ok);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
