#pragma once
// All user settings of the client in one tree, loaded from and saved to "settings.xml" in the
// user's roaming data folder. The file is the dealer's: it is written atomically and readable by
// its owner only (it holds the chat password), and one that cannot be read is kept aside under
// another name, with an error-log entry, before the defaults take its place.

#include "settings/global_options.h"
#include "settings/notifications.h"
#include "settings/positions.h"
#include "settings/visual_options.h"
#include "talk/abbreviations.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TKoviChatSettings {
public:
    using TGlobalOptions = ::TGlobalOptions;
    using TNotifications = ::TNotifications;
    using TVisualOptions = ::TVisualOptions;
    using TPositions = ::TPositions;

    TKoviChatSettings();
    TKoviChatSettings(const TKoviChatSettings&) = default;
    TKoviChatSettings& operator=(const TKoviChatSettings&) = default;

    TGlobalOptions& GlobalOptions() { return fGlobalOptions; }
    const TGlobalOptions& GlobalOptions() const { return fGlobalOptions; }
    TNotifications& Notifications() { return fNotifications; }
    const TNotifications& Notifications() const { return fNotifications; }
    TAbbreviations& Abbreviations() { return fAbbreviations; }
    const TAbbreviations& Abbreviations() const { return fAbbreviations; }
    TVisualOptions& VisualOptions() { return fVisualOptions; }
    const TVisualOptions& VisualOptions() const { return fVisualOptions; }
    TPositions& Positions() { return fPositions; }
    const TPositions& Positions() const { return fPositions; }

    // Full also resets the connection and the abbreviations; the user, the chat account, the
    // requisites and the comment always stay.
    void Reset(bool Full);

    // The defaults, then what the file holds. A missing file gives the defaults quietly; one
    // that cannot be read or is no settings document is renamed (see KeptAsideName) and logged,
    // and the defaults stay. One with values that do not convert is renamed and logged too, but
    // every value that converts is used. Never throws.
    void LoadFromFile(const QString& FileName);
    // Atomically, with permissions 0600; creates the folder. Raises EKoviChatSettingsError.
    void SaveToFile(const QString& FileName) const;

    // The document alone: LoadFromXml raises EKoviChatSettingsError for bytes that are not a
    // settings document, and then changes nothing. A value that does not convert keeps its
    // default; the others are taken, and the result lists what did not convert.
    QStringList LoadFromXml(const QByteArray& Xml);
    QByteArray SaveToXml() const;

    // GetDataFolder(1) + "settings.xml".
    static QString DefaultFileName();
    // Where an unreadable file goes: its name with ".corrupt-<yyyyMMdd-HHmmss>" appended (and
    // "-2", "-3", ... when that exists).
    static QString KeptAsideName(const QString& FileName);

    bool operator==(const TKoviChatSettings&) const = default;

private:
    TGlobalOptions fGlobalOptions;
    TNotifications fNotifications;
    TAbbreviations fAbbreviations;
    TVisualOptions fVisualOptions;
    TPositions fPositions;
};

// The process-wide settings, created with the defaults on first use; their global options are
// then the requisites source of new tickets. Main thread only.
TKoviChatSettings& SettingsInstance();
