#include "settings/notifications.h"

#include "settings/xml_values.h"

namespace {

// Matched case-insensitively by SplitSoundName.
const QString kResourcePrefix = QStringLiteral("res://");
const QString kFilePrefix = QStringLiteral("file://");

const QString kKeyboardSound = QStringLiteral("KeyboardSound");
const QString kComputerSound = QStringLiteral("ComputerSound");
const QString kSoundFileName = QStringLiteral("SoundFileName");

const QString kVisualAlerts = QStringLiteral("VisualAlerts");
const QString kSoundAlerts = QStringLiteral("SoundAlerts");
const QString kTicketForConfirmedCalls = QStringLiteral("TicketForConfirmedCalls");
const QString kTicketForUnconfirmedCalls = QStringLiteral("TicketForUnconfirmedCalls");
const QString kIncomingCall = QStringLiteral("IncomingCall");
const QString kBell = QStringLiteral("Bell");
const QString kAccept = QStringLiteral("Accept");
const QString kInterrupt = QStringLiteral("Interrupt");
const QString kShortTone = QStringLiteral("ShortTone");

} // namespace

// The default is kept separately so that Reset can restore it after the file name has changed.
TSoundAlertOptions::TSoundAlertOptions(int aAlertID, QString aDefaultSound)
    : fAlertID(aAlertID), fSoundFileName(aDefaultSound), fDefaultSound(std::move(aDefaultSound))
{
}

void TSoundAlertOptions::Reset()
{
    fKeyboardSound = false;
    fComputerSound = true;
    fSoundFileName = fDefaultSound;
}

// A null source keeps everything. Missing flags revert to keyboard off and computer on, while a
// missing file name keeps the current one.
void TSoundAlertOptions::Load(const TXmlElement* Source)
{
    if (!Source)
        return;
    fKeyboardSound = ReadChildValue(*Source, kKeyboardSound, false);
    fComputerSound = ReadChildValue(*Source, kComputerSound, true);
    fSoundFileName = ReadChildValue(*Source, kSoundFileName, fSoundFileName);
}

void TSoundAlertOptions::Save(TXmlElement& Target) const
{
    WriteChildValue(Target, kKeyboardSound, fKeyboardSound);
    WriteChildValue(Target, kComputerSound, fComputerSound);
    WriteChildValue(Target, kSoundFileName, fSoundFileName);
}

QString TSoundAlertOptions::SplitSoundName(const QString& SoundName, bool& IsResource)
{
    IsResource = SoundName.startsWith(kResourcePrefix, Qt::CaseInsensitive);
    if (IsResource)
        return SoundName.mid(kResourcePrefix.size());
    if (SoundName.startsWith(kFilePrefix, Qt::CaseInsensitive))
        return SoundName.mid(kFilePrefix.size());
    return SoundName;
}

QString TSoundAlertOptions::MakeSoundName(const QString& Name, bool IsResource)
{
    return (IsResource ? kResourcePrefix : kFilePrefix) + Name;
}

// Ids 0–3 are the ones with their own keyboard codes in TAlertManager::KeyboardSoundCode; id 4
// shares the fallback code.
TNotifications::TNotifications()
    : fAlertIncomingCall(0, QStringLiteral("res://IncomingCall.wav")),
      fAlertBell(1, QStringLiteral("res://Bell.wav")),
      fAlertAccept(2, QStringLiteral("res://Accept.wav")),
      fAlertInterrupt(3, QStringLiteral("res://Interrupt.wav")),
      fAlertShortTone(4, QStringLiteral("res://ShortTone.wav"))
{
}

// A linear search that returns the first set with the id, or nullptr for an unknown id.
const TSoundAlertOptions* TNotifications::Alert(int AlertID) const
{
    for (const TSoundAlertOptions* alert :
         {&fAlertIncomingCall, &fAlertBell, &fAlertAccept, &fAlertInterrupt, &fAlertShortTone})
        if (alert->AlertID() == AlertID)
            return alert;
    return nullptr;
}

void TNotifications::Reset()
{
    fVisualAlerts = true;
    fSoundAlerts = true;
    fTicketForConfirmedCalls = true;
    fTicketForUnconfirmedCalls = true;
    for (TSoundAlertOptions* alert :
         {&fAlertIncomingCall, &fAlertBell, &fAlertAccept, &fAlertInterrupt, &fAlertShortTone})
        alert->Reset();
}

void TNotifications::Load(const TXmlElement* Source)
{
    if (!Source)
        return;
    // Missing switches become true rather than keeping their values.
    fVisualAlerts = ReadChildValue(*Source, kVisualAlerts, true);
    fSoundAlerts = ReadChildValue(*Source, kSoundAlerts, true);
    fTicketForConfirmedCalls = ReadChildValue(*Source, kTicketForConfirmedCalls, true);
    fTicketForUnconfirmedCalls = ReadChildValue(*Source, kTicketForUnconfirmedCalls, true);
    // Each set's Load ignores a null child and keeps its values.
    fAlertIncomingCall.Load(Source->Child(kIncomingCall));
    fAlertBell.Load(Source->Child(kBell));
    fAlertAccept.Load(Source->Child(kAccept));
    fAlertInterrupt.Load(Source->Child(kInterrupt));
    fAlertShortTone.Load(Source->Child(kShortTone));
}

void TNotifications::Save(TXmlElement& Target) const
{
    // Written in the same order and under the same names that Load reads.
    WriteChildValue(Target, kVisualAlerts, fVisualAlerts);
    WriteChildValue(Target, kSoundAlerts, fSoundAlerts);
    WriteChildValue(Target, kTicketForConfirmedCalls, fTicketForConfirmedCalls);
    WriteChildValue(Target, kTicketForUnconfirmedCalls, fTicketForUnconfirmedCalls);
    fAlertIncomingCall.Save(Target.AddChild(kIncomingCall));
    fAlertBell.Save(Target.AddChild(kBell));
    fAlertAccept.Save(Target.AddChild(kAccept));
    fAlertInterrupt.Save(Target.AddChild(kInterrupt));
    fAlertShortTone.Save(Target.AddChild(kShortTone));
}
