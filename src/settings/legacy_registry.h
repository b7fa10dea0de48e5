#pragma once
// Values older installations kept in the current user's registry, read once as a fallback when
// the settings file lacks them. The registry here is QSettings for organisation "KOVI",
// application "Dealing" (the real registry on Windows, an INI file in the user's configuration
// folder elsewhere); a key path "\Software\KOVI\Dealing\Interface\MainForm\" is the group
// "Interface/MainForm". Read only: nothing is created or written.

#include <QSettings>
#include <QString>

#include <optional>

inline const QString kLegacyGeneralKey = QStringLiteral("General");
inline const QString kLegacyInterfaceKey = QStringLiteral("Interface");

class TLegacyRegistry {
public:
    TLegacyRegistry();

    // The string value `name` under `key`; the default when either is missing or the value is
    // not a string. A list (an INI value with unquoted commas) is joined again with ",".
    QString ReadString(const QString& key, const QString& name, const QString& defaultValue) const;
    // An integer value (a registry number, or a string of decimal digits); nothing when missing.
    std::optional<int> ReadInteger(const QString& key, const QString& name) const;

private:
    QVariant Value(const QString& key, const QString& name) const;

    mutable QSettings fStore;
};
