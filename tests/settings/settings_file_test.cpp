// The settings file: the whole tree written and read back, the element tree as written, a file
// as another installation wrote it, and the files that cannot be read: kept aside and logged,
// the defaults in their place.
#include "settings_fixture.h"
#include "support/resource_limits.h"

#include "settings/settings_error.h"
#include "settings/xml_element.h"

#include <QDateTime>
#include <QFileInfo>

#include <functional>

namespace {

using SettingsFileTest = SettingsFixture;

// Every value away from its default, texts that XML handles specially among them.
TKoviChatSettings Changed()
{
    TKoviChatSettings settings;
    TGlobalOptions& global = settings.GlobalOptions();
    // The dealing server keeps its spaces around the comma here, so the round trip has to preserve
    // them.
    global.SetDealingServer(QStringLiteral(" 10.1.1.1 , dealing.bank.ru "));
    global.SetDealingService(QStringLiteral("7010"));
    global.SetLastUserID(QStringLiteral("\u041f\u0415\u0422\u0420\u041e\u0412"));
    global.SetChatServer(QStringLiteral("http://chat.bank.ru/kovi"));
    global.SetAuthServer(QStringLiteral("sso.bank.ru/auth"));
    global.SetChatUserID(QStringLiteral("petrov@bank.ru"));
    // Leading and trailing blanks sit around the XML special characters, so a writer that trims or
    // mis-escapes fails.
    global.SetChatPassword(QStringLiteral(" p<a>ss&\"word' "));
    // CRLF, a lone CR, LF and a tab are mixed so that line-end normalisation would show as a
    // difference.
    global.SetRequisites(QStringLiteral("line 1\r\nline 2\rline 3\n\ttab"));
    // The text holds a character outside the Basic Multilingual Plane (a surrogate pair in
    // QString) and the CDATA terminator.
    global.SetRequisites2(QStringLiteral("\U0001F4B0 ]]> end"));
    // The value is all blanks, so whitespace-only text must survive as it is.
    global.SetLocalComment(QStringLiteral("   "));

    TNotifications& notifications = settings.Notifications();
    notifications.SetVisualAlerts(false);
    notifications.SetSoundAlerts(false);
    notifications.SetTicketForConfirmedCalls(false);
    notifications.SetTicketForUnconfirmedCalls(false);
    notifications.AlertBell().SetKeyboardSound(true);
    notifications.AlertBell().SetComputerSound(false);
    notifications.AlertShortTone().SetSoundFileName(QStringLiteral("file:///home/petrov/tone.wav"));

    TAbbreviations& abbreviations = settings.Abbreviations();
    // The first default abbreviation is removed before two are added, so both the list's content
    // and its order differ from the defaults.
    abbreviations.Delete(0);
    abbreviations.Add(QStringLiteral("zz"), QStringLiteral("ZERO ZERO"));
    abbreviations.Add(QStringLiteral("mu"), QStringLiteral("MIO USD"));

    TVisualOptions& visual = settings.VisualOptions();
    visual.SetLanguage(QStringLiteral("Russian"));
    visual.SetColorScheme(QStringLiteral("Bloomberg"));
    visual.SetHardWordTransmission(false);
    visual.Reuters().SetCapsLock(false);
    visual.Bloomberg().SetShowTickets(true);
    visual.Bloomberg().SetShowTimeStamps(true);
    // The same font value is reused with a changed color for a second font set, so the two sets
    // carry distinct colors.
    TFontInfo font = visual.Bloomberg().TalkFonts().TicketFont();
    font.Name = QStringLiteral("DejaVu Sans Mono");
    font.Height = -21;
    font.Color = SystemColor(8);
    font.Style = fsBold | fsUnderline | fsStrikeOut;
    visual.Bloomberg().TalkFonts().SetTicketFont(font);
    font.Color = RGBColor(1, 2, 3);
    visual.Reuters().PrintFonts().SetTicketFont(font);

    TPositions& positions = settings.Positions();
    positions.SetCtrlPanelHeight(120);
    positions.SetFirmsPanelWidth(-5);
    positions.SetTalksPanelWidth(300);
    positions.SetTicketPanelWidth(410);
    // The largest and smallest int values are written to test that widths round-trip at the limits
    // of the range.
    positions.SetLeftDockWidth(2147483647);
    positions.SetRightDockWidth(-2147483647 - 1);
    // This is 130, the exact text that a later test rewrites in the saved file.
    positions.SetChatDockPosition(128 | 2);
    positions.MainForm().SetBounds(-1920, 10, 1600, 900, 2);
    return settings;
}

TEST_F(SettingsFileTest, TheWholeTreeReadsBackAsWritten)
{
    const TKoviChatSettings written = Changed();
    // The tree must differ from the defaults; otherwise a reader that silently gave the defaults
    // would pass the round trip.
    ASSERT_FALSE(written == TKoviChatSettings());
    written.SaveToFile(FilePath());

    const TKoviChatSettings read = Loaded();
    EXPECT_EQ(read.GlobalOptions(), written.GlobalOptions());
    EXPECT_EQ(read.Notifications(), written.Notifications());
    EXPECT_EQ(read.Abbreviations(), written.Abbreviations());
    EXPECT_EQ(read.VisualOptions(), written.VisualOptions());
    EXPECT_EQ(read.Positions(), written.Positions());
    EXPECT_TRUE(read == written);
    // Saving leaves nothing else in the folder, such as a temporary or backup file.
    EXPECT_TRUE(OtherFiles().isEmpty());

    // and the defaults likewise
    TKoviChatSettings().SaveToFile(FilePath());
    // The default tree must also survive a save and load unchanged.
    EXPECT_TRUE(Loaded() == TKoviChatSettings());
}

// The names and order of the elements, as other readers of the file expect them.
TEST_F(SettingsFileTest, TheFileHasTheDocumentedTree)
{
    Changed().SaveToFile(FilePath());
    QFile file(FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Each nesting level is indented by four spaces.
    EXPECT_TRUE(bytes.contains("\n    <GlobalOptions>\n        <DealingServer>")); // indented
    const auto root = ParseXmlDocument(bytes, nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), QStringLiteral("Dealing"));

    // This gives a node's child element names joined by spaces, or an empty string for a null
    // node.
    const auto names = [](const TXmlElement* node) {
        QStringList list;
        if (node)
            for (const auto& child : node->Children())
                list << child->Name();
        return list.join(u' ');
    };
    // The path is walked by taking the first child of each name; a missing step yields null and so
    // an empty list.
    const auto at = [&](const char* path) {
        const TXmlElement* node = root.get();
        for (const QString& name : QString::fromLatin1(path).split(u'/', Qt::SkipEmptyParts))
            node = node ? node->Child(name) : nullptr;
        return names(node);
    };
    EXPECT_EQ(at(""), QStringLiteral("GlobalOptions Notifications Abbreviations VisualOptions Positions"));
    EXPECT_EQ(at("GlobalOptions"), QStringLiteral("DealingServer DealingService LastUserID ChatServer AuthServer "
                                                  "ChatUserID ChatPassword Requisites Requisites2 LocalComment"));
    EXPECT_EQ(at("Notifications"), QStringLiteral("VisualAlerts SoundAlerts TicketForConfirmedCalls "
                                                  "TicketForUnconfirmedCalls IncomingCall Bell Accept Interrupt ShortTone"));
    EXPECT_EQ(at("Notifications/Bell"), QStringLiteral("KeyboardSound ComputerSound SoundFileName"));
    // The first Abbreviation element shows the per-entry layout.
    EXPECT_EQ(at("Abbreviations/Abbreviation"), QStringLiteral("ID Text"));
    EXPECT_EQ(at("VisualOptions"), QStringLiteral("Language ColorScheme HardWordTransmission Reuters Bloomberg"));
    EXPECT_EQ(at("VisualOptions/Bloomberg"), QStringLiteral("CapsLock ShowTickets ShowTimeStamps TalkFont PrintFont"));
    EXPECT_EQ(at("VisualOptions/Bloomberg/TalkFont"), QStringLiteral("Name Height Color Style"));
    EXPECT_EQ(at("Positions"), QStringLiteral("CtrlPanelHeight FirmsPanelWidth TalksPanelWidth TicketPanelWidth "
                                              "LeftDockWidth RightDockWidth ChatDockPosition MainForm ChatForm"));
    EXPECT_EQ(at("Positions/MainForm"), QStringLiteral("Left Top Width Height WindowState"));
    // ChatForm was never given bounds in Changed(), so its element is written with no children.
    EXPECT_EQ(at("Positions/ChatForm"), QString()); // never placed: the element alone

    const TXmlElement* talkFont = root->Child(QStringLiteral("VisualOptions"))
                                      ->Child(QStringLiteral("Bloomberg"))
                                      ->Child(QStringLiteral("TalkFont"));
    // Height -21 is written as 21; reading negates a positive height, as the older-file test shows
    // with 19 becoming -19.
    EXPECT_EQ(talkFont->Child(QStringLiteral("Height"))->Text(), QStringLiteral("21")); // without sign
    EXPECT_EQ(talkFont->Child(QStringLiteral("Color"))->Text(), QStringLiteral("-16777208"));
    // The value 13 is the combined bits of bold, underline and strikeout.
    EXPECT_EQ(talkFont->Child(QStringLiteral("Style"))->Text(), QStringLiteral("13"));
}

// A file as an older installation wrote it: other Boolean forms, values missing, elements this
// version does not know. The known values are taken, the rest keep their defaults.
TEST_F(SettingsFileTest, AFileFromAnotherWriterIsTakenAsFarAsItGoes)
{
    // Booleans appear as False, 0 and TRUE. Charset, FutureOption, Extra and Unknown are not in
    // the written tree, and whole sections are absent.
    WriteSettings(R"(
  <GlobalOptions><DealingServer>dealing1,dealing2</DealingServer><DealingService>10100</DealingService>
    <ChatServer>chat.bank.ru</ChatServer><FutureOption>x</FutureOption></GlobalOptions>
  <Notifications><VisualAlerts>False</VisualAlerts><SoundAlerts>0</SoundAlerts>
    <Bell><KeyboardSound>TRUE</KeyboardSound><SoundFileName></SoundFileName></Bell></Notifications>
  <VisualOptions><ColorScheme>STANDARD</ColorScheme>
    <Reuters><TalkFont><Height>19</Height><Charset>0</Charset><Style>2</Style></TalkFont></Reuters>
    <Bloomberg><PrintFont><Height>-14</Height><Name>Arial</Name></PrintFont></Bloomberg></VisualOptions>
  <Positions><ChatDockPosition>131</ChatDockPosition><Extra><Left>1</Left></Extra></Positions>
  <Unknown/>)");
    const TKoviChatSettings settings = Loaded();
    const TKoviChatSettings defaults;
    // Unknown elements and missing values alone do not send the file aside.
    EXPECT_TRUE(OtherFiles().isEmpty()); // nothing wrong with it: not kept aside

    EXPECT_EQ(settings.GlobalOptions().DealingServer(), QStringLiteral("dealing1,dealing2"));
    // A server without a scheme or trailing slash is normalised on reading to https with a slash.
    EXPECT_EQ(settings.GlobalOptions().ChatServer(), QStringLiteral("https://chat.bank.ru/"));
    // AuthServer is absent from the file, so it keeps its default.
    EXPECT_EQ(settings.GlobalOptions().AuthServer(), kDefaultAuthServer);
    EXPECT_FALSE(settings.Notifications().VisualAlerts());
    EXPECT_FALSE(settings.Notifications().SoundAlerts());
    EXPECT_TRUE(settings.Notifications().TicketForConfirmedCalls());
    EXPECT_TRUE(settings.Notifications().AlertBell().KeyboardSound());
    // An empty element counts as missing, so the default sound file stays.
    EXPECT_EQ(settings.Notifications().AlertBell().SoundFileName(), QStringLiteral("res://Bell.wav"));
    EXPECT_EQ(settings.Abbreviations(), defaults.Abbreviations());
    EXPECT_EQ(settings.VisualOptions().ColorScheme(), QStringLiteral("STANDARD"));

    const TFontInfo& talk = settings.VisualOptions().Reuters().TalkFonts().TicketFont();
    EXPECT_EQ(talk.Height, -19);
    // The Charset element is not read at all, so the default charset stays despite the 0 in the
    // file.
    EXPECT_EQ(talk.Charset, RUSSIAN_CHARSET);
    EXPECT_EQ(talk.Style, fsItalic);
    EXPECT_EQ(talk.Name, QStringLiteral("Consolas"));
    const TFontInfo& print = settings.VisualOptions().Bloomberg().PrintFonts().TicketFont();
    // An already negative height is kept as it is.
    EXPECT_EQ(print.Height, -14);
    EXPECT_EQ(print.Name, QStringLiteral("Arial"));

    // An unknown sibling element inside Positions does not disturb the known one.
    EXPECT_EQ(settings.Positions().ChatDockPosition(), 131u);
    EXPECT_EQ(settings.Positions().CtrlPanelHeight(), defaults.Positions().CtrlPanelHeight());
}

TEST_F(SettingsFileTest, AMissingFileGivesTheDefaultsQuietly)
{
    TKoviChatSettings settings = Changed();
    settings.LoadFromFile(FilePath());
    TKoviChatSettings expected = Changed();
    // Loading a missing file must leave the same result as Reset(true) on the same starting tree.
    expected.Reset(true);
    EXPECT_TRUE(settings == expected);
    // A missing file leads to nothing being written: no file kept aside and no new settings file.
    EXPECT_TRUE(QDir(fDir.path()).isEmpty());
}

QByteArray ErrorLogText()
{
    // The log file name is derived from the current time, so a run that crosses into another log
    // file period would read a different file.
    QFile log(ErrorLogFolder() + u'/' + ErrorLogFileName(QDateTime::currentDateTime()));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// The file the dealer had is never lost to the defaults: it is renamed, the error log says where
// it went, and the next save writes a new file beside it.
TEST_F(SettingsFileTest, AnUnreadableFileIsKeptAsideAndLogged)
{
    const QByteArray good = Changed().SaveToXml();
    // The Dealing root wraps 100 nested levels of the same element.
    const QByteArray deep = QByteArray("<Dealing>") + QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100) +
                            "</Dealing>";
    const std::pair<const char*, QByteArray> cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"empty", QByteArray()},
        {"not XML", QByteArray("DealingServer=10.0.0.1\nService=10100\n")},
        {"binary", QByteArray("\x00\xff\xfe\x01<Dealing>", 13)},
        {"another root", QByteArray("<?xml version=\"1.0\"?><Settings><GlobalOptions/></Settings>")},
        {"two roots", QByteArray("<Dealing/><Dealing/>")},
        {"nested too deep", deep},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Files kept aside by the previous case are removed, so exactly one new one is expected.
        for (const QString& file : OtherFiles())
            QFile::remove(fDir.filePath(file));
        ASSERT_NE(bytes, good);
        WriteFile(bytes);
        const QByteArray logBefore = ErrorLogText();

        TKoviChatSettings settings = Changed();
        settings.LoadFromFile(FilePath());
        TKoviChatSettings expected = Changed();
        expected.Reset(true);
        EXPECT_TRUE(settings == expected);

        // The unreadable file is moved away, not copied, so no settings.xml remains.
        EXPECT_FALSE(QFileInfo::exists(FilePath()));
        const QStringList aside = OtherFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(aside.front().startsWith(QStringLiteral("settings.xml.corrupt-")));
        QFile kept(fDir.filePath(aside.front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The file kept aside holds the bytes exactly as they were, byte for byte.
        EXPECT_EQ(kept.readAll(), bytes);

        // Only log text appended during this load is searched.
        const QByteArray logged = ErrorLogText().mid(logBefore.size());
        EXPECT_TRUE(logged.contains("EKoviChatSettingsError")) << logged.constData();
        EXPECT_TRUE(logged.contains(aside.front().toUtf8())) << logged.constData();

        settings.SaveToFile(FilePath());
        // Saving writes a fresh settings.xml next to the file kept aside and leaves that file and
        // its name untouched.
        EXPECT_EQ(OtherFiles(), aside);
    }
}

// One value that does not convert costs only itself: the dealer's identity and requisites stay,
// the file is still kept aside and the log names the value.
TEST_F(SettingsFileTest, AValueThatDoesNotConvertTakesItsDefaultAndTheRestIsKept)
{
    // Each case edits one value in a valid file. The pattern includes the "<" of the closing tag,
    // so only that exact value matches.
    const QByteArray good = Changed().SaveToXml();
    const TKoviChatSettings defaults;
    const struct {
        const char* What;
        const char* From;
        const char* To;
        std::function<void(TKoviChatSettings&)> Default;
    } cases[] = {
        {"a word for a number", "<CtrlPanelHeight>120<", "<CtrlPanelHeight>wide<",
         [&](TKoviChatSettings& s) { s.Positions().SetCtrlPanelHeight(defaults.Positions().CtrlPanelHeight()); }},
        {"a number too large", "<CtrlPanelHeight>120<", "<CtrlPanelHeight>99999999999<",
         [&](TKoviChatSettings& s) { s.Positions().SetCtrlPanelHeight(defaults.Positions().CtrlPanelHeight()); }},
        {"a flag that is not one", "<SoundAlerts>false<", "<SoundAlerts>maybe<",
         [](TKoviChatSettings& s) { s.Notifications().SetSoundAlerts(true); }},
        {"a font style out of range", "<Style>13<", "<Style>64<",
         [&](TKoviChatSettings& s) {
             // "<Style>13<" occurs in both of these fonts, and QByteArray::replace changes every
             // occurrence. So both fonts get 64 and both fall back to style 0.
             for (TFontSettings* fonts : {&s.VisualOptions().Bloomberg().TalkFonts(),
                                          &s.VisualOptions().Reuters().PrintFonts()}) {
                 TFontInfo font = fonts->TicketFont();
                 font.Style = 0;
                 fonts->SetTicketFont(font);
             }
         }},
        {"negative dock position", "<ChatDockPosition>130<", "<ChatDockPosition>-1<",
         [](TKoviChatSettings& s) { s.Positions().SetChatDockPosition(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const QString& file : OtherFiles())
            QFile::remove(fDir.filePath(file));
        // The copy keeps the good bytes intact for the next case.
        const QByteArray bytes = QByteArray(good).replace(c.From, c.To);
        ASSERT_NE(bytes, good);
        WriteFile(bytes);
        const QByteArray logBefore = ErrorLogText();

        const TKoviChatSettings settings = Loaded();
        TKoviChatSettings expected = Changed();
        // The expected tree differs from Changed() only in the one value the case breaks.
        c.Default(expected);
        EXPECT_TRUE(settings == expected);
        // The requisites with mixed line ends are checked by themselves, as the text the dealer
        // would lose.
        EXPECT_EQ(settings.GlobalOptions().Requisites(), Changed().GlobalOptions().Requisites());

        const QStringList aside = OtherFiles();
        // A file with one bad value is still kept aside, even though the rest of it is used.
        ASSERT_EQ(aside.size(), 1);
        const QByteArray logged = ErrorLogText().mid(logBefore.size());
        EXPECT_TRUE(logged.contains(aside.front().toUtf8())) << logged.constData();
        EXPECT_TRUE(logged.contains("the others are used")) << logged.constData();
    }
}

TEST_F(SettingsFileTest, AFileThatCannotBeOpenedIsKeptAsideToo)
{
    Changed().SaveToFile(FilePath());
    TKoviChatSettings settings = Changed();
    {
        // The limit holds only inside this block, so the checks below can open files again.
        const TNoFileLimit noFiles; // the open fails for every user, root included
        settings.LoadFromFile(FilePath());
    }
    TKoviChatSettings expected = Changed();
    // A file that cannot be opened gives the same defaults as a missing one, yet it is still moved
    // aside.
    expected.Reset(true);
    EXPECT_TRUE(settings == expected);
    const QStringList aside = OtherFiles();
    ASSERT_EQ(aside.size(), 1);
    // The file kept aside still holds every value.
    ASSERT_TRUE(QFile::rename(fDir.filePath(aside.front()), FilePath()));
    EXPECT_TRUE(Loaded() == Changed());
}

TEST_F(SettingsFileTest, TheFileIsTheOwnersOnly)
{
    WriteFile("old");
    // The old file starts readable by group and others.
    ASSERT_TRUE(QFile::setPermissions(FilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Changed().SaveToFile(FilePath());
    // The mask covers the owner, group and other bits of Qt's permission flags but not the
    // current-user bits. So after saving, only owner read and write remain, even over a file that
    // was wider.
    EXPECT_EQ(QFileInfo(FilePath()).permissions() & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A folder that does not exist yet is made.
    const QString nested = fDir.filePath(QStringLiteral("KOVI/Dealing/settings.xml"));
    // The two missing folder levels are created on saving.
    Changed().SaveToFile(nested);
    EXPECT_TRUE(QFileInfo(nested).isFile());
}

TEST_F(SettingsFileTest, AFailedSaveRaisesAndLeavesTheOldFile)
{
    WriteFile("old");
    // A plain file where the folder should be: fails for every user, root included.
    EXPECT_THROW(Changed().SaveToFile(FilePath() + QStringLiteral("/settings.xml")), EKoviChatSettingsError);
    QFile file(FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A failed save must not touch the existing file.
    EXPECT_EQ(file.readAll(), QByteArray("old"));
}

TEST_F(SettingsFileTest, TheDefaultFileIsInTheRoamingDataFolder)
{
    EXPECT_TRUE(TKoviChatSettings::DefaultFileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'));
    // The path must end in the KOVI folder, the test_settings folder and settings.xml.
    EXPECT_TRUE(TKoviChatSettings::DefaultFileName().endsWith(QStringLiteral("/KOVI/test_settings/settings.xml")));
}

} // namespace
