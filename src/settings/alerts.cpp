/*
 * Decides, for each event of a dealing session, which sound plays and which corner window opens or
 * closes, without touching any widget. Alert dispatches on the event type, takes a sound option
 * set from the notification settings and plays it through HandleAlert, and opens windows through
 * Window or ShowIncomingCall. Each window is bound to a talk by TalkKey, so CloseTalkAlerts and
 * IncomingCallWindowButtonClick can reach that talk again later. The sink, display and keyboard
 * are plugged in after construction, and while any of them is null its output is silently skipped.
 */
#include "settings/alerts.h"

#include "core/firm.h"
#include "core/manager.h"
#include "core/talk.h"
#include "diag/logging.h"
#include "i18n/localize.h"
#include "settings/notifications.h"
#include "settings/resources.h"
#include "settings/settings.h"

#include <QFile>

namespace {

// The most recently constructed manager, returned by Instance; the destructor clears it only while
// it still points at the object being destroyed.
TAlertManager* gInstance = nullptr;

// Images of the alert image list.
constexpr int kImageDisconnect = 2;
// Indexes into the display's image list, passed through to it unchanged.
constexpr int kImageAccepted = 8;
constexpr int kImageRejected = 9;
constexpr int kImageAgreed = 16;
constexpr int kImageIncomingCall = 19;
constexpr int kImageRevoked = 24;

// Returns an empty string for a null talk as well as for a talk without a firm, so callers need no
// null checks.
QString FirmShortName(const TKoviChatTalk* talk)
{
    // A talk may have lost its firm or never had one; the window then just names no firm.
    return talk && talk->CpFirm() ? talk->CpFirm()->ShortName() : QString();
}

QString FirmUser(const TKoviChatTalk* talk)
{
    // Joins as "<firm>-<user>": firm "ABC" and user "ivan" give "ABC-ivan", and a null talk gives
    // just "-".
    return FirmShortName(talk) + u'-' + (talk ? talk->CpUserName() : QString());
}

// Only the first "%s" is replaced, and any later one stays literal: "Call from %s" with "ABC-ivan"
// gives "Call from ABC-ivan". A text with no "%s" comes back unchanged and the argument is
// dropped.
QString FillPlace(QString text, const QString& argument)
{
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}

// A RIFF file of the WAVE form: what the sound devices take. Anything else is refused before it
// reaches them.
bool IsWaveFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the RIFF tag in bytes 0–3 and the WAVE tag in bytes 8–11 are checked; the size field in
    // bytes 4–7 is ignored, and a file shorter than 12 bytes fails.
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

} // namespace

TAlertManager::TAlertManager(TKoviChatManager* aManager, IKeyboardSound* aKeyboard, QObject* parent)
    : QObject(parent), fManager(aManager), fKeyboard(aKeyboard)
{
    // A second manager replaces the first one as the instance.
    gInstance = this;
}

TAlertManager::~TAlertManager()
{
    // The check keeps a newer manager registered when an older one is destroyed after it.
    if (gInstance == this)
        gInstance = nullptr;
}

TAlertManager* TAlertManager::Instance()
{
    return gInstance;
}

int32_t TAlertManager::TalkKey(const TKoviChatTalk* ATalk)
{
    // The display treats key 0 as "bound to no talk", which is why a null talk maps to 0.
    return ATalk ? ATalk->IntNum() : 0;
}

// Alert ids 0–3 each get their own keyboard code; every other id, such as 4, falls back to '%'.
char TAlertManager::KeyboardSoundCode(int aAlertID)
{
    switch (aAlertID) {
    case 0: return '"';
    case 1: return '#';
    case 2: return '&';
    case 3: return '\'';
    default: return '%';
    }
}

// The caption and text keys are looked up through GetConst before the argument is filled in.
// Nothing is shown when there is no display or visual alerts are switched off.
void TAlertManager::Window(const QString& aCaptionKey, const QString& aTextKey, const QString& aArgument,
                           int aImageIndex, const TKoviChatTalk* ATalk)
{
    if (!fDisplay || !SettingsInstance().Notifications().VisualAlerts())
        return;
    fDisplay->ShowAlert(GetConst(aCaptionKey), FillPlace(GetConst(aTextKey), aArgument), aImageIndex, TalkKey(ATalk));
}

void TAlertManager::Alert(TAlertType AType, TKoviChatTalk* ATalk)
{
    const TNotifications& options = SettingsInstance().Notifications();
    // A null talk counts as outgoing, so an accepted or rejected event without a talk still plays
    // its sound but opens no window.
    const bool incoming = ATalk && ATalk->CallDirection() == dIncoming;
    const QString caption = QStringLiteral("AlertCaption");
    switch (AType) {
    // These events produce neither a sound nor a window.
    case atConnect:
    case atIncomingMessage:
    case atTicketChanged:
        break;
    case atIncomingCall:
        // The sound plays even without a talk. The window does not go through Window, so it
        // repeats the display and VisualAlerts checks itself; its text is the firm name, CRLF,
        // then the subject.
        HandleAlert(options.AlertIncomingCall());
        if (ATalk && fDisplay && options.VisualAlerts())
            fDisplay->ShowIncomingCall(GetConst(QStringLiteral("IncomingCallAlert")),
                                       FirmShortName(ATalk) + QStringLiteral("\r\n") + ATalk->Subject(),
                                       kImageIncomingCall, TalkKey(ATalk));
        break;
    case atCallIsAccepted:
        // For an incoming call only the windows bound to that talk close and no sound plays; an
        // outgoing call gets the accept sound and a window naming "firm-user".
        if (incoming) {
            CloseTalkAlerts(ATalk);
        } else {
            HandleAlert(options.AlertAccept());
            if (ATalk)
                Window(caption, QStringLiteral("CallAcceptedAlert"), FirmUser(ATalk), kImageAccepted, ATalk);
        }
        break;
    case atCallIsRejected:
        if (incoming) {
            CloseTalkAlerts(ATalk);
        } else {
            // A rejected outgoing call names only the firm in its window, not the user.
            HandleAlert(options.AlertInterrupt());
            if (ATalk)
                Window(caption, QStringLiteral("CallRejectedAlert"), FirmShortName(ATalk), kImageRejected, ATalk);
        }
        break;
    case atCallIsCancelled:
        // An outgoing cancelled call does nothing at all.
        if (incoming)
            CloseTalkAlerts(ATalk);
        break;
    case atWordIsReceived:
        HandleAlert(options.AlertAccept());
        break;
    case atInterrupted:
    case atStealWord:
        HandleAlert(options.AlertInterrupt());
        break;
    case atPreConfirmation:
    case atConfirmation:
        HandleAlert(options.AlertAccept());
        // Both kinds of confirmation share the accept sound and one image; only the text key
        // depends on AType.
        if (ATalk)
            Window(caption,
                   AType == atConfirmation ? QStringLiteral("ConfirmationAlert") : QStringLiteral("PreConfirmationAlert"),
                   FirmUser(ATalk), kImageAgreed, ATalk);
        break;
    case atUnPreConfirmation:
    case atUnConfirmation:
        HandleAlert(options.AlertInterrupt());
        // Both kinds of withdrawal share the interrupt sound and one image.
        if (ATalk)
            Window(caption,
                   AType == atUnConfirmation ? QStringLiteral("UnConfirmationAlert")
                                             : QStringLiteral("UnPreConfirmationAlert"),
                   FirmUser(ATalk), kImageRevoked, ATalk);
        break;
    case atDisconnect:
        // Every window closes on a disconnect, whether or not an alarm follows. fManager is a
        // QPointer, so it reads null once the manager has been destroyed, and then no alarm is
        // raised.
        CloseTalkAlerts(nullptr);
        // A logoff of the dealer's own leaves no error behind and deserves no alarm.
        if (fManager && !fManager->LastErrMsg().isEmpty()) {
            HandleAlert(options.AlertInterrupt());
            // The window carries the error text and is bound to no talk.
            Window(caption, QStringLiteral("DisconnectAlert"), fManager->LastErrMsg(), kImageDisconnect, nullptr);
        }
        break;
    }
}

// The master SoundAlerts switch is checked first. The keyboard sound wins when both kinds are
// enabled, and then the result is whatever the keyboard reports, or false when no keyboard is set.
// When neither kind is enabled the result is false.
bool TAlertManager::HandleAlert(const TSoundAlertOptions& Alert)
{
    if (!SettingsInstance().Notifications().SoundAlerts())
        return false;
    if (Alert.KeyboardSound())
        return fKeyboard && fKeyboard->PlayKeyboardSound(KeyboardSoundCode(Alert.AlertID()));
    if (Alert.ComputerSound())
        return MakeSound(Alert.SoundFileName());
    return false;
}

void TAlertManager::Bell(bool)
{
    // The same bell option set serves both directions, so the argument is ignored.
    HandleAlert(SettingsInstance().Notifications().AlertBell());
}

bool TAlertManager::MakeSound(const QString& AQualifiedSoundName)
{
    bool isResource = false;
    const QString name = TSoundAlertOptions::SplitSoundName(AQualifiedSoundName, isResource);
    if (name.isEmpty())
        return false;
    const QString path = isResource ? TResourceManager::Instance().SoundResourcePath(name) : name;
    ISoundSink::TPlayResult result = ISoundSink::psFailed;
    // An empty path, a file that is not WAVE, or a missing sink leaves the result at psFailed,
    // which leads to the system default sound below. Every play opens the file again to check its
    // header.
    if (!path.isEmpty() && IsWaveFile(path) && fSink)
        result = fSink->Play(path);
    // Only psStarted counts as success; psBusy ends here with false.
    if (result == ISoundSink::psStarted)
        return true;
    // A busy device drops the request, the default sound included.
    if (result == ISoundSink::psFailed && fSink)
        fSink->PlaySystemDefault();
    return false;
}

void TAlertManager::AlertWindowClick()
{
    BringAppToFront();
}

void TAlertManager::IncomingCallWindowButtonClick(int32_t aTalkKey, int AButtonIndex)
{
    // Any other button index is ignored completely, and the application is not even brought to the
    // front.
    if (AButtonIndex != 0 && AButtonIndex != 1)
        return;
    BringAppToFront();
    // Key 0 marks a window that was bound to no talk, so there is nothing to accept or refuse.
    if (!fManager || aTalkKey == 0)
        return;
    TKoviChatTalk* talk = fManager->FindTalk(aTalkKey, TKoviChatManager::tkIntNum);
    // Answered elsewhere, withdrawn by the caller or dropped with the connection meanwhile.
    if (!talk || talk->State() != tsCall || talk->CallDirection() != dIncoming)
        return;
    // An exception from accepting or stopping the talk is logged here rather than passed back to
    // the display that reported the click.
    try {
        if (AButtonIndex == 0)
            fManager->AcceptTalk(talk);
        else
            fManager->StopTalk(talk, true);
    } catch (const std::exception& e) {
        LogException(e, false);
    }
}

void TAlertManager::CloseTalkAlerts(TKoviChatTalk* ATalk)
{
    if (!fDisplay)
        return;
    if (!ATalk) {
        // An empty optional asks the display to close every window.
        fDisplay->CloseAlerts(std::nullopt);
        return;
    }
    // A talk without a local number was never bound to a window.
    if (const int32_t key = TalkKey(ATalk))
        fDisplay->CloseAlerts(key);
}

void TAlertManager::BringAppToFront()
{
    // Nothing happens without a display.
    if (fDisplay)
        fDisplay->BringAppToFront();
}
