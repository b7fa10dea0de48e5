/*
 * Holds the notification settings: master switches for visual and sound alerts, two ticket flags
 * for confirmed and unconfirmed calls, and one sound record for each of five alerts. A
 * TSoundAlertOptions record keeps, for one alert, its keyboard and computer sound flags and its
 * chosen sound name, beside an id and default sound fixed at construction. TNotifications owns the
 * five records and hands them out by accessor or by numeric id. Both classes reset, load from and
 * save to an XML element, and compare memberwise.
 */
#pragma once
// Notification options: which alerts show and sound, and for each of the five sound alerts
// where it plays and which sound.

#include <QString>

class TXmlElement;

class TSoundAlertOptions {
public:
    // aAlertID and aDefaultSound stay fixed for the object's life, since no setter changes them;
    // the keyboard flag starts off and the computer flag on.
    TSoundAlertOptions(int aAlertID, QString aDefaultSound);

    int AlertID() const { return fAlertID; }
    const QString& DefaultSound() const { return fDefaultSound; }
    bool KeyboardSound() const { return fKeyboardSound; }
    void SetKeyboardSound(bool Value) { fKeyboardSound = Value; }
    bool ComputerSound() const { return fComputerSound; }
    void SetComputerSound(bool Value) { fComputerSound = Value; }
    const QString& SoundFileName() const { return fSoundFileName; }
    void SetSoundFileName(const QString& Value) { fSoundFileName = Value; }

    void Reset();
    void Load(const TXmlElement* Source);
    void Save(TXmlElement& Target) const;

    // A sound name is "res://" and a built-in sound's name, "file://" and a path, or a bare
    // path. Returns the part after the prefix; IsResource tells "res://" (any letter case).
    static QString SplitSoundName(const QString& SoundName, bool& IsResource);
    static QString MakeSoundName(const QString& Name, bool IsResource);

    // Compares every member, the id and the default sound included, so records for two different
    // alerts never compare equal.
    bool operator==(const TSoundAlertOptions&) const = default;

private:
    int fAlertID;
    bool fKeyboardSound = false;
    bool fComputerSound = true;
    QString fSoundFileName;
    QString fDefaultSound;
};

class TNotifications {
public:
    using TSoundAlertOptions = ::TSoundAlertOptions;

    TNotifications();

    bool VisualAlerts() const { return fVisualAlerts; }
    void SetVisualAlerts(bool Value) { fVisualAlerts = Value; }
    bool SoundAlerts() const { return fSoundAlerts; }
    void SetSoundAlerts(bool Value) { fSoundAlerts = Value; }
    bool TicketForConfirmedCalls() const { return fTicketForConfirmedCalls; }
    void SetTicketForConfirmedCalls(bool Value) { fTicketForConfirmedCalls = Value; }
    bool TicketForUnconfirmedCalls() const { return fTicketForUnconfirmedCalls; }
    void SetTicketForUnconfirmedCalls(bool Value) { fTicketForUnconfirmedCalls = Value; }

    // Non-const references let a caller change one alert's flags and sound in place.
    TSoundAlertOptions& AlertIncomingCall() { return fAlertIncomingCall; }
    TSoundAlertOptions& AlertBell() { return fAlertBell; }
    TSoundAlertOptions& AlertAccept() { return fAlertAccept; }
    TSoundAlertOptions& AlertInterrupt() { return fAlertInterrupt; }
    TSoundAlertOptions& AlertShortTone() { return fAlertShortTone; }
    const TSoundAlertOptions& AlertIncomingCall() const { return fAlertIncomingCall; }
    const TSoundAlertOptions& AlertBell() const { return fAlertBell; }
    const TSoundAlertOptions& AlertAccept() const { return fAlertAccept; }
    const TSoundAlertOptions& AlertInterrupt() const { return fAlertInterrupt; }
    const TSoundAlertOptions& AlertShortTone() const { return fAlertShortTone; }
    // By alert id 0..4; null for another id.
    const TSoundAlertOptions* Alert(int AlertID) const;

    void Reset();
    void Load(const TXmlElement* Source);
    void Save(TXmlElement& Target) const;

    // Memberwise: the four switches and all five alert records, each compared as
    // TSoundAlertOptions does.
    bool operator==(const TNotifications&) const = default;

private:
    bool fVisualAlerts = true;
    bool fSoundAlerts = true;
    bool fTicketForConfirmedCalls = true;
    bool fTicketForUnconfirmedCalls = true;
    // TSoundAlertOptions has no default constructor, so the TNotifications constructor must give
    // each of these five its id and default sound.
    TSoundAlertOptions fAlertIncomingCall;
    TSoundAlertOptions fAlertBell;
    TSoundAlertOptions fAlertAccept;
    TSoundAlertOptions fAlertInterrupt;
    TSoundAlertOptions fAlertShortTone;
};
