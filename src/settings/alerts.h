#pragma once
// Alerts of the dealing session: which sound and which corner window each event gets. The
// decision lives here without widgets; the sound comes out of an ISoundSink (the computer) or
// an IKeyboardSound (the dealing keyboard), the windows out of an IAlertDisplay, all three
// provided by whoever composes the window, so tests can put recorders in their place.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

class TKoviChatManager;
class TKoviChatTalk;
class TSoundAlertOptions;

enum TAlertType : uint8_t {
    atConnect = 0,
    atIncomingCall,
    atCallIsAccepted,
    atCallIsRejected,
    atCallIsCancelled,
    atIncomingMessage,
    atTicketChanged,
    atWordIsReceived,
    atInterrupted,
    atStealWord,
    atPreConfirmation,
    atUnPreConfirmation,
    atConfirmation,
    atUnConfirmation,
    atDisconnect,
};

// Plays sounds on the computer, asynchronously.
class ISoundSink {
public:
    enum TPlayResult : uint8_t { psStarted, psBusy, psFailed };
    virtual ~ISoundSink() = default;
    // A WAVE file by path (a ":/" path is a built-in sound). psBusy: another sound still plays
    // and this one is dropped.
    virtual TPlayResult Play(const QString& aPath) = 0;
    // The sound played when the wanted one cannot be.
    virtual void PlaySystemDefault() = 0;
};

// The dealing keyboard's speaker; the keyboard says whether it played the sound.
class IKeyboardSound {
public:
    virtual ~IKeyboardSound() = default;
    virtual bool PlayKeyboardSound(char aSoundCode) = 0;
};

// The corner windows. A window is bound to a talk by the talk's local number (0: to none) so
// that a click finds the talk again, or learns it is gone.
class IAlertDisplay {
public:
    virtual ~IAlertDisplay() = default;
    virtual void ShowAlert(const QString& aCaption, const QString& aText, int aImageIndex, int32_t aTalkKey) = 0;
    // With the accept and reject buttons.
    virtual void ShowIncomingCall(const QString& aCaption, const QString& aText, int aImageIndex,
                                  int32_t aTalkKey) = 0;
    // Every window bound to the talk, or every window when empty; newest first.
    virtual void CloseAlerts(std::optional<int32_t> aTalkKey) = 0;
    virtual void BringAppToFront() = 0;
};

class TAlertManager : public QObject {
public:
    // The one instance of the process lives from here until it is freed.
    TAlertManager(TKoviChatManager* aManager, IKeyboardSound* aKeyboard, QObject* parent = nullptr);
    ~TAlertManager() override;
    static TAlertManager* Instance();

    // Neither is owned; null plays nothing or shows nothing.
    void SetSoundSink(ISoundSink* aSink) { fSink = aSink; }
    void SetDisplay(IAlertDisplay* aDisplay) { fDisplay = aDisplay; }
    void SetKeyboard(IKeyboardSound* aKeyboard) { fKeyboard = aKeyboard; }

    void Alert(TAlertType AType, TKoviChatTalk* ATalk);
    // Plays the sound of an option set; true when a sound was started.
    bool HandleAlert(const TSoundAlertOptions& Alert);
    // The bell, for bells rung by either side.
    void Bell(bool aIncomingBell);
    // A sound name as settings store it ("res://Bell.wav", "file://path", a bare path).
    bool MakeSound(const QString& AQualifiedSoundName);

    // A click on a plain window: the program comes to the front (the display closes the window).
    void AlertWindowClick();
    // Button 0 accepts the call, button 1 refuses it; the talk is looked up again, since it may
    // have ended while its window was up.
    void IncomingCallWindowButtonClick(int32_t aTalkKey, int AButtonIndex);
    // The talk's windows, or every window for null.
    void CloseTalkAlerts(TKoviChatTalk* ATalk);
    void BringAppToFront();

    // The keyboard's code of the sound of an option set, by its alert id.
    static char KeyboardSoundCode(int aAlertID);
    // What binds a window to a talk.
    static int32_t TalkKey(const TKoviChatTalk* ATalk);

private:
    void Window(const QString& aCaptionKey, const QString& aTextKey, const QString& aArgument, int aImageIndex,
                const TKoviChatTalk* ATalk);

    QPointer<TKoviChatManager> fManager;
    IKeyboardSound* fKeyboard;
    ISoundSink* fSink = nullptr;
    IAlertDisplay* fDisplay = nullptr;
};
