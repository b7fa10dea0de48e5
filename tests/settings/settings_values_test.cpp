// The settings tree in memory: its defaults, what Reset keeps, the server URLs, the sound names,
// the fonts, and the requisites new tickets take from it.
#include "settings/settings.h"
#include "ticket/print_qstring.h"
#include "ticket/ticket.h"

#include <gtest/gtest.h>

namespace {

// Checks the values held by a newly constructed settings object, before any file is read.
TEST(SettingsValuesTest, FreshSettingsHoldTheDefaults)
{
    const TKoviChatSettings settings;
    const TGlobalOptions& global = settings.GlobalOptions();
    EXPECT_EQ(global.DealingServer(), QStringLiteral("127.0.0.1,localhost"));
    EXPECT_EQ(global.DealingService(), QStringLiteral("10100"));
    EXPECT_EQ(global.ChatServer(), QStringLiteral("https://localhost/kovi/"));
    EXPECT_EQ(global.AuthServer(), QStringLiteral("https://localhost/auth/realms/SSO/"));
    EXPECT_EQ(global.LastUserID(), QString());
    EXPECT_FALSE(global.KvtChatEnabled()); // the test program has no "chat" switch

    const TNotifications& notifications = settings.Notifications();
    EXPECT_TRUE(notifications.VisualAlerts() && notifications.SoundAlerts() &&
                notifications.TicketForConfirmedCalls() && notifications.TicketForUnconfirmedCalls());
    // The names are in alert id order (0 to 4), so the position in this array must match the id
    // passed to Alert().
    const char* sounds[] = {"IncomingCall", "Bell", "Accept", "Interrupt", "ShortTone"};
    for (int id = 0; id < 5; ++id) {
        const TSoundAlertOptions* alert = notifications.Alert(id);
        // ASSERT ends the test on a null alert, so the lines below never dereference it.
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->SoundFileName(), QStringLiteral("res://%1.wav").arg(QString::fromLatin1(sounds[id])));
        EXPECT_FALSE(alert->KeyboardSound());
        EXPECT_TRUE(alert->ComputerSound());
    }

    const TVisualOptions& visual = settings.VisualOptions();
    EXPECT_EQ(visual.ColorScheme(), QStringLiteral("Reuters"));
    EXPECT_EQ(visual.Language(), visual.Default_Language());
    EXPECT_TRUE(visual.HardWordTransmission());
    EXPECT_TRUE(visual.Reuters().CapsLock() && visual.Reuters().ShowTickets());
    EXPECT_FALSE(visual.Bloomberg().CapsLock() || visual.Bloomberg().ShowTickets());
    EXPECT_FALSE(visual.Reuters().ShowTimeStamps() || visual.Bloomberg().ShowTimeStamps());
    // Font refers into `visual`, which outlives the array, so no font is copied.
    struct TFontCase {
        const TFontInfo& Font;
        const char* Name;
        int Height;
    };
    // Only the Bloomberg talk font differs, in name and height; both print fonts are Consolas at
    // -16.
    const TFontCase fonts[] = {
        {visual.Reuters().TalkFonts().TicketFont(), "Consolas", -19},
        {visual.Reuters().PrintFonts().TicketFont(), "Consolas", -16},
        {visual.Bloomberg().TalkFonts().TicketFont(), "Segoe UI", -12},
        {visual.Bloomberg().PrintFonts().TicketFont(), "Consolas", -16},
    };
    for (const TFontCase& f : fonts) {
        EXPECT_EQ(f.Font.Name, QString::fromLatin1(f.Name));
        EXPECT_EQ(f.Font.Height, f.Height);
        EXPECT_EQ(f.Font.Color, 0);
        EXPECT_EQ(f.Font.Style, 0);
        EXPECT_EQ(f.Font.Charset, RUSSIAN_CHARSET);
    }
    // The same 36 abbreviations come back after Reset(true) in the next test.
    EXPECT_EQ(settings.Abbreviations().Count(), 36);
    EXPECT_EQ(settings.Positions().ChatDockPosition(), 0u);
    EXPECT_FALSE(settings.Positions().MainForm().Initialized());
}

TEST(SettingsValuesTest, ResetKeepsTheDealersIdentity)
{
    TKoviChatSettings settings;
    TPositions& positions = settings.Positions();
    // The default width is set separately from the current one, and Reset(false) restores this
    // default, so the width reads 210 after the reset, not 99.
    positions.SetDefault_FirmsPanelWidth(210);
    TGlobalOptions& global = settings.GlobalOptions();
    global.SetDealingServer(QStringLiteral("10.0.0.5"));
    global.SetDealingService(QStringLiteral("7000"));
    global.SetChatServer(QStringLiteral("chat.bank"));
    global.SetLastUserID(QStringLiteral("PETROV"));
    global.SetChatUserID(QStringLiteral("petrov@bank"));
    global.SetChatPassword(QStringLiteral("secret"));
    global.SetRequisites(QStringLiteral("ACC 1"));
    global.SetLocalComment(QStringLiteral("desk 4"));
    settings.Abbreviations().Clear();
    settings.Notifications().SetSoundAlerts(false);
    settings.VisualOptions().SetColorScheme(QStringLiteral("Bloomberg"));
    positions.SetFirmsPanelWidth(99);
    positions.MainForm().SetBounds(1, 2, 3, 4, 2);

    // Reset(false) keeps the dealing server, service and chat server, and keeps the emptied
    // abbreviation list. Sound alerts, the colour scheme, the panel width and the main form bounds
    // go back to their defaults.
    settings.Reset(false);
    EXPECT_EQ(global.DealingServer(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(global.DealingService(), QStringLiteral("7000"));
    EXPECT_EQ(global.ChatServer(), QStringLiteral("https://chat.bank/"));
    EXPECT_EQ(settings.Abbreviations().Count(), 0);
    EXPECT_TRUE(settings.Notifications().SoundAlerts());
    EXPECT_EQ(settings.VisualOptions().ColorScheme(), QStringLiteral("Reuters"));
    EXPECT_EQ(positions.FirmsPanelWidth(), 210);
    EXPECT_FALSE(positions.MainForm().Initialized());

    // Reset(true) also restores the servers and the 36 abbreviations, but the user ids, chat
    // credentials, requisites and local comment still survive.
    settings.Reset(true);
    EXPECT_EQ(global.DealingServer(), kDefaultDealingServer);
    EXPECT_EQ(global.DealingService(), kDefaultDealingService);
    EXPECT_EQ(global.ChatServer(), kDefaultChatServer);
    EXPECT_EQ(settings.Abbreviations().Count(), 36);
    EXPECT_EQ(global.LastUserID(), QStringLiteral("PETROV"));
    EXPECT_EQ(global.ChatUserID(), QStringLiteral("petrov@bank"));
    EXPECT_EQ(global.ChatPassword(), QStringLiteral("secret"));
    EXPECT_EQ(global.Requisites(), QStringLiteral("ACC 1"));
    EXPECT_EQ(global.LocalComment(), QStringLiteral("desk 4"));
}

TEST(SettingsValuesTest, ServerUrlsAreNormalised)
{
    const QString fallback = QStringLiteral("https://default/");
    const std::pair<const char*, const char*> cases[] = {
        {"chat.bank.ru", "https://chat.bank.ru/"},
        {"  chat.bank.ru/kovi  ", "https://chat.bank.ru/kovi/"},
        {"http://chat.bank.ru", "http://chat.bank.ru/"},
        {"HTTPS://Chat/", "HTTPS://Chat/"},
        {"", "https://default/"},
        {" \t ", "https://default/"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizeServerUrl(QString::fromLatin1(in), fallback), QString::fromLatin1(out)) << in;

    TGlobalOptions global;
    global.SetAuthServer(QStringLiteral("sso.bank.ru/auth/realms/SSO"));
    EXPECT_EQ(global.AuthServer(), QStringLiteral("https://sso.bank.ru/auth/realms/SSO/"));
    // The setters normalise the same way, with the built-in default as fallback, so an empty chat
    // server reads back as kDefaultChatServer.
    global.SetChatServer(QString());
    EXPECT_EQ(global.ChatServer(), kDefaultChatServer);
}

TEST(SettingsValuesTest, SoundNames)
{
    bool resource = false;
    EXPECT_EQ(TSoundAlertOptions::SplitSoundName(QStringLiteral("RES://Bell.wav"), resource), QStringLiteral("Bell.wav"));
    EXPECT_TRUE(resource);
    EXPECT_EQ(TSoundAlertOptions::SplitSoundName(QStringLiteral("file:///home/d/ring.wav"), resource),
              QStringLiteral("/home/d/ring.wav"));
    EXPECT_FALSE(resource);
    EXPECT_EQ(TSoundAlertOptions::SplitSoundName(QStringLiteral("/home/d/ring.wav"), resource),
              QStringLiteral("/home/d/ring.wav"));
    EXPECT_FALSE(resource);
    EXPECT_EQ(TSoundAlertOptions::MakeSoundName(QStringLiteral("Bell.wav"), true), QStringLiteral("res://Bell.wav"));
    EXPECT_EQ(TSoundAlertOptions::MakeSoundName(QStringLiteral("/r.wav"), false), QStringLiteral("file:///r.wav"));
}

TEST(SettingsValuesTest, DerivedFontsFollowTheBaseFont)
{
    TFontSettings fonts;
    fonts.SetFontDefaults(false, true);
    EXPECT_EQ(fonts.InFont().Color, RGBColor(39, 39, 255));
    EXPECT_EQ(fonts.TimeFont().Color, RGBColor(80, 80, 80));
    EXPECT_EQ(fonts.MarkerFont().Color, RGBColor(128, 0, 0));
    // With these defaults the out font is an exact copy of the ticket font, colour included.
    EXPECT_EQ(fonts.OutFont(), fonts.TicketFont());

    TFontInfo font = fonts.TicketFont();
    font.Name = QStringLiteral("Courier New");
    font.Style = fsBold | fsItalic;
    // Setting the ticket font pushes its name and style into all four derived fonts, but each
    // derived font keeps its own colour, as the check on the in font below shows.
    fonts.SetTicketFont(font);
    for (const TFontInfo* derived : {&fonts.InFont(), &fonts.OutFont(), &fonts.TimeFont(), &fonts.MarkerFont()}) {
        EXPECT_EQ(derived->Name, QStringLiteral("Courier New"));
        EXPECT_EQ(derived->Style, fsBold | fsItalic);
    }
    EXPECT_EQ(fonts.InFont().Color, RGBColor(39, 39, 255));
}

TEST(SettingsValuesTest, NewTicketsTakeTheRequisitesOfTheSettings)
{
    // The shared instance is used because the new ticket reads the requisites from there, not from
    // any local options object.
    TGlobalOptions& global = SettingsInstance().GlobalOptions();
    global.SetRequisites(QStringLiteral("CORR ACC 30101810400000000225"));
    global.SetRequisites2(QStringLiteral("SWIFT SABRRUMM"));
    global.SetLocalComment(QStringLiteral("via desk 4"));
    {
        const TGlobalOptions other; // another options object coming and going changes nothing
    }
    // The new ticket copies both requisite lines into its temporary details and the local comment
    // into its private comment item.
    const TKoviChatTicket ticket(true);
    EXPECT_EQ(ticket.TmpDetails1(), QStringLiteral("CORR ACC 30101810400000000225"));
    EXPECT_EQ(ticket.TmpDetails2(), QStringLiteral("SWIFT SABRRUMM"));
    EXPECT_EQ(ticket.ItemValue(tiPrivateCom), QStringLiteral("via desk 4"));
    // The values are cleared again so the shared instance does not carry them into later tests in
    // the same program.
    global.SetRequisites(QString());
    global.SetRequisites2(QString());
    global.SetLocalComment(QString());
}

} // namespace
