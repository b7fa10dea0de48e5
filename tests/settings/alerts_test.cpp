// Alerts: the built-in sounds and their names, what each alert plays and shows, the corner
// windows, and an incoming call answered from its window over the local server.
#include "../core/talk_fixture.h"
#include "../core/two_firms_fixture.h"

#include "settings/alert_window.h"
#include "settings/alerts.h"
#include "settings/resources.h"
#include "settings/settings.h"
#include "settings/sound_player.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Records every path it is asked to play and answers with Answer (psStarted unless a test changes
// it); Defaults counts falls back to the system sound.
struct TRecordingSink : ISoundSink {
    QStringList Played;
    int Defaults = 0;
    TPlayResult Answer = psStarted;
    TPlayResult Play(const QString& aPath) override
    {
        Played << aPath;
        return Answer;
    }
    void PlaySystemDefault() override { ++Defaults; }
};

// Keeps the codes in the order they arrive and always reports success.
struct TRecordingKeyboard : IKeyboardSound {
    QByteArray Codes;
    bool PlayKeyboardSound(char aSoundCode) override
    {
        Codes += aSoundCode;
        return true;
    }
};

// Records each window request; Incoming tells ShowIncomingCall from ShowAlert, Closed holds each
// key passed (nullopt meaning all), Fronts counts BringAppToFront.
struct TRecordingDisplay : IAlertDisplay {
    struct TShown {
        QString Caption, Text;
        int Image;
        int32_t Key;
        bool Incoming;
    };
    std::vector<TShown> Shown;
    std::vector<std::optional<int32_t>> Closed;
    int Fronts = 0;
    void ShowAlert(const QString& c, const QString& t, int i, int32_t k) override { Shown.push_back({c, t, i, k, false}); }
    void ShowIncomingCall(const QString& c, const QString& t, int i, int32_t k) override
    {
        Shown.push_back({c, t, i, k, true});
    }
    void CloseAlerts(std::optional<int32_t> k) override { Closed.push_back(k); }
    void BringAppToFront() override { ++Fronts; }
};

// Notification options back to their defaults around each test: the settings are process-wide.
struct TNotificationsGuard {
    TNotificationsGuard() { SettingsInstance().Notifications().Reset(); }
    ~TNotificationsGuard() { SettingsInstance().Notifications().Reset(); }
};

// For example "BELL" gives ":/sounds/BELL_SND.wav".
QString ResourcePath(const char* name)
{
    return QStringLiteral(":/sounds/") + QLatin1String(name) + QStringLiteral("_SND.wav");
}

} // namespace

TEST(SoundResources, EveryBuiltInSoundIsAWaveUnderItsDisplayName)
{
    // Resource name to display name; the order matters, because Sounds() is compared to the
    // collected list as a whole.
    const std::vector<std::pair<const char*, const char*>> table = {
        {"ACCEPT", "Accept.wav"}, {"BELL", "Bell.wav"}, {"BOTTLEROCKET", "BottleRocket.wav"},
        {"CASHREGISTER", "CashRegister.wav"}, {"CHIMES", "Chimes.wav"}, {"CHURCHBELL", "ChurchBell.wav"},
        {"CLOCKCHIME", "ClockChime.wav"}, {"DOORBELL", "DoorBell.wav"}, {"DOOROPEN", "DoorOpen.wav"},
        {"DOORSLAM", "DoorSlam.wav"}, {"EXPLOSION", "Explosion.wav"}, {"FOGHORN", "FogHorn.wav"},
        {"FXTALERT1", "FxtAlert1.wav"}, {"FXTALERT2", "FxtAlert2.wav"}, {"FXTALERT3", "FxtAlert3.wav"},
        {"FXTALERT4", "FxtAlert4.wav"}, {"FXTALERT5", "FxtAlert5.wav"}, {"FXTALERT6", "FxtAlert6.wav"},
        {"GOLFSWING", "GolfSwing.wav"}, {"INCOMINGCALL", "IncomingCall.wav"}, {"INTERRUPT", "Interrupt.wav"},
        {"LATEACCEPTANCE", "LateAcceptance.wav"}, {"MATCHINGTRADE", "MatchingTrade.wav"}, {"NEWS", "News.wav"},
        {"NOTIFY", "Notify.wav"}, {"PHONERING", "PhoneRing.wav"}, {"PHOTON", "Photon.wav"},
        {"RICOCHET", "Ricochet.wav"}, {"RIFLE", "Rifle.wav"}, {"RINGIN", "Ringin.wav"}, {"RINGOUT", "Ringout.wav"},
        {"SHORTTONE", "ShortTone.wav"}, {"TADA", "Tada.wav"}, {"TENNISSERVE", "TennisServe.wav"},
        {"TRADETIMEDOUT", "TradeTimedOut.wav"}, {"TRIANGLE", "Triangle.wav"},
    };
    QStringList expected;
    for (const auto& [resource, display] : table) {
        // Each entry is checked three ways: name to display name, display name back to resource
        // path, and the resource's header.
        EXPECT_EQ(TResourceManager::SoundDisplayName(QLatin1String(resource)), QLatin1String(display)) << resource;
        EXPECT_EQ(TResourceManager::Instance().SoundResourcePath(QLatin1String(display)), ResourcePath(resource));
        QFile file(ResourcePath(resource));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << resource;
        // Twelve bytes cover "RIFF", a four-byte size and "WAVE"; mid(8) is bytes 8 to 11.
        const QByteArray head = file.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8) == "WAVE") << resource;
        expected << QLatin1String(display);
    }
    // Exact equality: Sounds() must list exactly these names in this order, nothing more.
    EXPECT_EQ(TResourceManager::Instance().Sounds(), expected);
    // The defaults of the five sound alerts are among them.
    for (const char* name : {"IncomingCall.wav", "Bell.wav", "Accept.wav", "Interrupt.wav", "ShortTone.wav"})
        EXPECT_TRUE(TResourceManager::Instance().Sounds().contains(QLatin1String(name)));
}

TEST(SoundResources, DisplayNamesSplitOnlyBeforeAShorterKeyword)
{
    // Expected results: all-lowercase "timedout" only gets a capital first letter, "XTONE" gets a
    // capital before "Tone", and "CALL" becomes "Call".
    EXPECT_EQ(TResourceManager::SoundDisplayName(QStringLiteral("timedout")), QStringLiteral("Timedout.wav"));
    EXPECT_EQ(TResourceManager::SoundDisplayName(QStringLiteral("XTONE")), QStringLiteral("XTone.wav"));
    EXPECT_EQ(TResourceManager::SoundDisplayName(QStringLiteral("CALL")), QStringLiteral("Call.wav"));
    // Pins the first and last entries of the keyword list.
    EXPECT_EQ(TResourceManager::SoundKeywords().first(), QStringLiteral("acceptance"));
    EXPECT_EQ(TResourceManager::SoundKeywords().last(), QStringLiteral("trade"));
}

// The guard is the first member, so options are reset before the alert manager is built and again
// after everything else is destroyed.
class AlertSounds : public testing::Test {
protected:
    TNotificationsGuard fGuard;
    TKoviChatManager fManager;
    TRecordingSink fSink;
    TRecordingKeyboard fKeyboard;
    TAlertManager fAlerts{&fManager, &fKeyboard};
    QTemporaryDir fDir;

    void SetUp() override { fAlerts.SetSoundSink(&fSink); }
    // Writes the bytes into the temporary directory and returns the path; the directory goes away
    // with the fixture.
    QString WriteFile(const char* name, const QByteArray& bytes)
    {
        const QString path = fDir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(AlertSounds, MakeSoundPlaysBuiltInsAndWaveFilesAndFallsBackOtherwise)
{
    // The length 16 is given because the literal holds zero bytes that would otherwise end the
    // string early.
    const QString wave = WriteFile("ok.wav", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
    const QString text = WriteFile("text.wav", "not a sound at all");
    struct TCase {
        QString Name;
        bool Result;
        QString Played; // empty: nothing reached the sink
        int Defaults;
    };
    const std::vector<TCase> cases = {
        {QStringLiteral("res://IncomingCall.wav"), true, ResourcePath("INCOMINGCALL"), 0},
        {QStringLiteral("RES://incomingcall.WAV"), true, ResourcePath("INCOMINGCALL"), 0},
        {QStringLiteral("res://Nothing.wav"), false, {}, 1},
        {QStringLiteral("res://"), false, {}, 0},
        {QString(), false, {}, 0},
        {wave, true, wave, 0},
        {QStringLiteral("file://") + wave, true, wave, 0},
        {text, false, {}, 1},
        {fDir.filePath(QStringLiteral("missing.wav")), false, {}, 1},
        {fDir.path(), false, {}, 1},
    };
    for (const TCase& c : cases) {
        // The sink is reset per case so counts belong to that case only.
        fSink.Played.clear();
        fSink.Defaults = 0;
        EXPECT_EQ(fAlerts.MakeSound(c.Name), c.Result) << c.Name.toStdString();
        EXPECT_EQ(fSink.Played, c.Played.isEmpty() ? QStringList() : QStringList{c.Played}) << c.Name.toStdString();
        EXPECT_EQ(fSink.Defaults, c.Defaults) << c.Name.toStdString();
    }
}

TEST_F(AlertSounds, ABusyDeviceDropsTheSoundAndAFailedOneFallsBack)
{
    // Busy fails without a fallback; failed fails and plays the system default once.
    fSink.Answer = ISoundSink::psBusy;
    EXPECT_FALSE(fAlerts.MakeSound(QStringLiteral("res://Bell.wav")));
    EXPECT_EQ(fSink.Defaults, 0);
    fSink.Answer = ISoundSink::psFailed;
    EXPECT_FALSE(fAlerts.MakeSound(QStringLiteral("res://Bell.wav")));
    EXPECT_EQ(fSink.Defaults, 1);
}

TEST_F(AlertSounds, OptionSetsChooseKeyboardOrComputer)
{
    TNotifications& options = SettingsInstance().Notifications();
    // Defaults: the computer plays each alert's own sound.
    EXPECT_TRUE(fAlerts.HandleAlert(options.AlertShortTone()));
    EXPECT_EQ(fSink.Played, QStringList{ResourcePath("SHORTTONE")});
    // Both on: only the keyboard, with the code of the alert id.
    for (int id = 0; id < 5; ++id) {
        // Alert(id) hands back a const pointer, so the cast edits the shared settings in place;
        // the guard undoes it.
        auto& set = const_cast<TSoundAlertOptions&>(*options.Alert(id));
        set.SetKeyboardSound(true);
        EXPECT_TRUE(fAlerts.HandleAlert(set));
    }
    // One code per alert id 0 to 4 in order, and the sink still holds only the earlier short tone:
    // with keyboard sound on, the computer stays silent.
    EXPECT_EQ(fKeyboard.Codes, QByteArray("\"#&'%"));
    EXPECT_EQ(fSink.Played.size(), 1);
    // No keyboard attached: nothing plays, not even on the computer.
    fAlerts.SetKeyboard(nullptr);
    // The bell still wants the keyboard, which is now null, so the call fails and the computer
    // does not stand in.
    EXPECT_FALSE(fAlerts.HandleAlert(options.AlertBell()));
    // Neither way wanted.
    options.AlertBell().SetKeyboardSound(false);
    options.AlertBell().SetComputerSound(false);
    EXPECT_FALSE(fAlerts.HandleAlert(options.AlertBell()));
    // Sounds off: silence for every alert.
    options.AlertBell().SetComputerSound(true);
    // The master switch silences everything; Bell(true) also leaves the sink at its one earlier
    // entry.
    options.SetSoundAlerts(false);
    EXPECT_FALSE(fAlerts.HandleAlert(options.AlertBell()));
    fAlerts.Bell(true);
    EXPECT_EQ(fSink.Played.size(), 1);
}

class AlertTable : public testing::Test {
protected:
    TNotificationsGuard fGuard;
    TTalkFixture fTalks;
    TRecordingSink fSink;
    TRecordingDisplay fDisplay;
    // No keyboard here, so every sound goes to the sink.
    TAlertManager fAlerts{&fTalks.Manager, nullptr};

    void SetUp() override
    {
        fAlerts.SetSoundSink(&fSink);
        fAlerts.SetDisplay(&fDisplay);
    }
};

TEST_F(AlertTable, EachAlertPlaysAndShowsWhatItShould)
{
    struct TCase {
        TAlertType Type;
        TDirection Direction;
        const char* Sound; // resource, or null for none
        const char* Text;  // the window's text, or null for no window
        int Image;
        bool Closes; // closes the talk's windows
    };
    // Accepted, rejected and cancelled on an incoming talk only close that talk's windows; on an
    // outgoing talk accepted and rejected sound and show, while cancelled does nothing.
    const std::vector<TCase> cases = {
        {atConnect, dOutgoing, nullptr, nullptr, 0, false},
        {atIncomingCall, dIncoming, "INCOMINGCALL", "CP BANK\r\nUSD/RUB", 19, false},
        {atCallIsAccepted, dOutgoing, "ACCEPT", "CP BANK-Ivanov call accepted", 8, false},
        {atCallIsAccepted, dIncoming, nullptr, nullptr, 0, true},
        {atCallIsRejected, dOutgoing, "INTERRUPT", "CP BANK call rejected", 9, false},
        {atCallIsRejected, dIncoming, nullptr, nullptr, 0, true},
        {atCallIsCancelled, dOutgoing, nullptr, nullptr, 0, false},
        {atCallIsCancelled, dIncoming, nullptr, nullptr, 0, true},
        {atIncomingMessage, dOutgoing, nullptr, nullptr, 0, false},
        {atTicketChanged, dOutgoing, nullptr, nullptr, 0, false},
        {atWordIsReceived, dOutgoing, "ACCEPT", nullptr, 0, false},
        {atInterrupted, dOutgoing, "INTERRUPT", nullptr, 0, false},
        {atStealWord, dOutgoing, "INTERRUPT", nullptr, 0, false},
        {atPreConfirmation, dOutgoing, "ACCEPT", "CP BANK-Ivanov agreed to the terms of the deal", 16, false},
        {atUnPreConfirmation, dOutgoing, "INTERRUPT", "CP BANK-Ivanov didn't agree to the terms of the deal", 24, false},
        {atConfirmation, dIncoming, "ACCEPT", "CP BANK-Ivanov confirmed the deal", 16, false},
        {atUnConfirmation, dOutgoing, "INTERRUPT", "CP BANK-Ivanov revoked deal confirmation", 24, false},
    };
    for (const TCase& c : cases) {
        // A fresh talk per case with the same subject and counterparty, so each window text
        // depends only on the alert type and direction.
        auto talk = fTalks.Talk(c.Direction);
        talk->SetSubject(QStringLiteral("USD/RUB"));
        talk->SetCpParty(QStringLiteral("IVANOV"), QStringLiteral("Ivanov"), QString());
        fSink.Played.clear();
        fDisplay.Shown.clear();
        fDisplay.Closed.clear();
        fAlerts.Alert(c.Type, talk.get());
        const std::string what = std::to_string(c.Type) + (c.Direction == dIncoming ? " in" : " out");
        EXPECT_EQ(fSink.Played, c.Sound ? QStringList{ResourcePath(c.Sound)} : QStringList()) << what;
        ASSERT_EQ(fDisplay.Shown.size(), c.Text ? 1u : 0u) << what;
        if (c.Text) {
            EXPECT_EQ(fDisplay.Shown[0].Text, QLatin1String(c.Text)) << what;
            EXPECT_EQ(fDisplay.Shown[0].Image, c.Image) << what;
            // Windows are keyed by the talk's IntNum, the same key CloseAlerts receives.
            EXPECT_EQ(fDisplay.Shown[0].Key, talk->IntNum()) << what;
            EXPECT_EQ(fDisplay.Shown[0].Incoming, c.Type == atIncomingCall) << what;
            EXPECT_EQ(fDisplay.Shown[0].Caption,
                      c.Type == atIncomingCall ? QStringLiteral("Incoming Call") : QStringLiteral("Attention"));
        }
        EXPECT_EQ(fDisplay.Closed.size(), c.Closes ? 1u : 0u) << what;
        if (c.Closes) {
            EXPECT_EQ(fDisplay.Closed[0], std::optional<int32_t>(talk->IntNum())) << what;
        }
    }
}

TEST_F(AlertTable, ATalkWithoutFirmStillAlertsAndWindowsFollowTheVisualOption)
{
    // A talk made directly has no subject, firm or counterparty, so the texts shrink to "\r\n" and
    // "- confirmed the deal".
    auto talk = std::make_unique<TKoviChatTalk>(&fTalks.Manager, true);
    talk->SetCallDirection(dIncoming);
    fAlerts.Alert(atIncomingCall, talk.get());
    fAlerts.Alert(atConfirmation, talk.get());
    ASSERT_EQ(fDisplay.Shown.size(), 2u);
    EXPECT_EQ(fDisplay.Shown[0].Text, QStringLiteral("\r\n"));
    EXPECT_EQ(fDisplay.Shown[1].Text, QStringLiteral("- confirmed the deal"));
    // A talk alert without its talk plays and shows nothing it cannot name.
    fAlerts.Alert(atPreConfirmation, nullptr);
    EXPECT_EQ(fDisplay.Shown.size(), 2u);

    fDisplay.Shown.clear();
    fSink.Played.clear();
    // Visual off with sound on gives a sound only; then visual on with sound off gives a window
    // only, the sink staying at one.
    SettingsInstance().Notifications().SetVisualAlerts(false);
    SettingsInstance().Notifications().SetSoundAlerts(true);
    fAlerts.Alert(atIncomingCall, talk.get());
    EXPECT_TRUE(fDisplay.Shown.empty());
    EXPECT_EQ(fSink.Played.size(), 1);
    SettingsInstance().Notifications().SetVisualAlerts(true);
    SettingsInstance().Notifications().SetSoundAlerts(false);
    fAlerts.Alert(atIncomingCall, talk.get());
    EXPECT_EQ(fDisplay.Shown.size(), 1u);
    EXPECT_EQ(fSink.Played.size(), 1);
}

TEST_F(AlertTable, ADisconnectClosesEveryWindowAndSoundsOnlyWithAnError)
{
    // With no talk, a disconnect closes every window (nullopt) and neither plays nor shows
    // anything.
    fAlerts.Alert(atDisconnect, nullptr);
    EXPECT_EQ(fDisplay.Closed, std::vector<std::optional<int32_t>>{std::nullopt});
    EXPECT_TRUE(fSink.Played.isEmpty());
    EXPECT_TRUE(fDisplay.Shown.empty());
}

TEST_F(AlertTable, AClickOnAGoneCallOnlyBringsTheWindowForward)
{
    // Key 12345 and key 0 match no talk; each of the three clicks brings the app forward once.
    fAlerts.IncomingCallWindowButtonClick(12345, 0);
    fAlerts.IncomingCallWindowButtonClick(0, 1);
    fAlerts.AlertWindowClick();
    EXPECT_EQ(fDisplay.Fronts, 3);
    EXPECT_EQ(TAlertManager::Instance(), &fAlerts);
}

class CornerWindows : public testing::Test {
protected:
    TAlertWindowManager fWindows;

    static QPushButton* Button(TAlertWindow* window, const char* name)
    {
        return window->findChild<QPushButton*>(QLatin1String(name));
    }
};

TEST_F(CornerWindows, StackNewestAtTheCornerCappedAndCloseByTalk)
{
    // Cap of three; keys 7, 8 and 7, so two windows share a talk.
    fWindows.SetMaxWindows(3);
    fWindows.ShowIncomingCall(QStringLiteral("Incoming Call"), QStringLiteral("VOLGA\r\nUSD"), 19, 7);
    fWindows.ShowAlert(QStringLiteral("Attention"), QStringLiteral("one"), 8, 8);
    fWindows.ShowAlert(QStringLiteral("Attention"), QStringLiteral("two"), 8, 7);
    QList<TAlertWindow*> shown = fWindows.Windows();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0]->objectName(), QStringLiteral("IncomingCallWindow"));
    EXPECT_EQ(shown[1]->objectName(), QStringLiteral("AlertWindow"));
    for (TAlertWindow* window : shown) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    }
    // Newest lowest, each older one above the one after it, none overlapping.
    EXPECT_LT(shown[0]->geometry().bottom(), shown[1]->geometry().top());
    EXPECT_LT(shown[1]->geometry().bottom(), shown[2]->geometry().top());
    EXPECT_TRUE(Button(shown[0], "AcceptButton")->isVisible());
    EXPECT_TRUE(Button(shown[0], "RejectButton")->isVisible());
    // An incoming-call window shows Accept and Reject but hides Mute; a plain alert has no Accept
    // button at all.
    EXPECT_FALSE(Button(shown[0], "MuteButton")->isVisible());
    EXPECT_EQ(Button(shown[1], "AcceptButton"), nullptr);

    // A fourth pushes the oldest out.
    fWindows.ShowAlert(QStringLiteral("Attention"), QStringLiteral("three"), 8, 9);
    shown = fWindows.Windows();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0]->TalkKey(), 8);

    fWindows.CloseAlerts(7);
    shown = fWindows.Windows();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]->TalkKey(), 8);
    EXPECT_EQ(shown[1]->TalkKey(), 9);
    fWindows.CloseAlerts(std::nullopt);
    EXPECT_TRUE(fWindows.Windows().isEmpty());
}

TEST_F(CornerWindows, AHundredRingingCallsStayOnTheScreen)
{
    // Each window has 500 characters of text; the list stays at MaxWindows with the newest last,
    // and every window must fit in the available screen area.
    for (int i = 1; i <= 100; ++i)
        fWindows.ShowIncomingCall(QStringLiteral("Incoming Call"), QString(500, u'X'), 19, i);
    const QList<TAlertWindow*> shown = fWindows.Windows();
    ASSERT_EQ(shown.size(), fWindows.MaxWindows());
    EXPECT_EQ(shown.last()->TalkKey(), 100);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (TAlertWindow* window : shown)
        EXPECT_TRUE(screen.contains(window->geometry())) << window->TalkKey();
}

TEST_F(CornerWindows, WindowsCloseThemselvesAfterTheirTime)
{
    // A 50 ms display time, with 2000 ms given for the window to close itself.
    fWindows.SetAlertDisplayTime(50);
    fWindows.ShowAlert(QStringLiteral("Attention"), QStringLiteral("soon gone"), 8, 1);
    ASSERT_EQ(fWindows.Windows().size(), 1);
    EXPECT_TRUE(PumpUntil([&] { return fWindows.Windows().isEmpty(); }, 2000));
}

// Petrov calls Volga: Smirnov's corner window rings with the sound, and Accept there answers.
class IncomingCallWindow : public TTwoFirms {
protected:
    TNotificationsGuard fGuard;
    TRecordingSink fSink;
    TAlertWindowManager fWindows;
    TAlertManager fAlerts{&Smirnov.Manager, nullptr};

    void SetUp() override
    {
        // The base SetUp runs first; then alerts drive the real windows and the windows report
        // clicks back to fAlerts.
        TTwoFirms::SetUp();
        fAlerts.SetSoundSink(&fSink);
        fAlerts.SetDisplay(&fWindows);
        fWindows.SetAlertManager(&fAlerts);
        // These handlers replace Smirnov's callbacks so that call events reach the alert manager;
        // the incoming one also keeps the talk in Smirnov.Incoming.
        Smirnov.Manager.OnIncomingCall = [this](TKoviChatManager*, TKoviChatTalk* talk) {
            Smirnov.Incoming = talk;
            fAlerts.Alert(atIncomingCall, talk);
        };
        Smirnov.Manager.OnAcceptCall = [this](TKoviChatManager*, TKoviChatTalk* talk) {
            fAlerts.Alert(atCallIsAccepted, talk);
        };
        Smirnov.Manager.OnCallEnd = [this](TKoviChatManager*, TKoviChatTalk* talk) {
            Smirnov.Events.push_back(QStringLiteral("end"));
            fAlerts.Alert(atCallIsCancelled, talk);
        };
    }
};

TEST_F(IncomingCallWindow, AcceptInTheCornerWindowAnswersTheCall)
{
    TKoviChatTalk* mine = Call();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(fSink.Played, QStringList{ResourcePath("INCOMINGCALL")});
    ASSERT_EQ(fWindows.Windows().size(), 1);
    TAlertWindow* window = fWindows.Windows().first();
    // The label's text must begin with these two lines, separated by a plain newline.
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("Text"))->text().startsWith(QStringLiteral("SEVTORG\nUSD/RUB")));
    // The click removes the window at once, while the talk reaches tsTalk only later.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("AcceptButton")), Qt::LeftButton);
    EXPECT_TRUE(fWindows.Windows().isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return mine->State() == tsTalk; }, 5000));
}

TEST_F(IncomingCallWindow, AWithdrawnCallTakesItsWindowAndAStaleClickDoesNothing)
{
    TKoviChatTalk* mine = Call();
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(fWindows.Windows().size(), 1);
    const int32_t key = fWindows.Windows().first()->TalkKey();
    // Petrov withdraws; Smirnov's end handler raises a cancel alert, which closes the talk's
    // window.
    Petrov.Manager.StopTalk(mine, false);
    EXPECT_TRUE(PumpUntil([&] { return fWindows.Windows().isEmpty(); }, 5000));
    // The talk has left the active list: a click that was on its way finds nothing to answer.
    fAlerts.IncomingCallWindowButtonClick(key, 0);
    EXPECT_EQ(Smirnov.Manager.GetActiveTalksCnt(true), 0);
}
