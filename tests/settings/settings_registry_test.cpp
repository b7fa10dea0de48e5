// The legacy registry as a fallback: read only when the settings file lacks the values, the
// registry being the QSettings file of organisation "KOVI", application "Dealing".
#include "settings_fixture.h"

#include <QRect>

namespace {

using SettingsRegistryTest = SettingsFixture;

// These are legacy values for the server, the service, the user, both requisites and the comment,
// each under a different key from the file's element name.
void SetLegacyValues()
{
    SettingsFixture::SetRegistry({
        {"General/Server", QStringLiteral("legacy.bank.ru")},
        {"General/Service", QStringLiteral("9100")},
        {"General/UserId", QStringLiteral("IVANOV")},
        {"Interface/Requisites", QStringLiteral("legacy requisites")},
        {"Interface/Requisites2", QStringLiteral("legacy requisites 2")},
        {"Interface/Comment", QStringLiteral("legacy comment")},
    });
}

TEST_F(SettingsRegistryTest, UsedWhenTheFileLacksServerAndService)
{
    SetLegacyValues();
    // The file lacks a non-empty DealingServer and DealingService in three forms: only requisites,
    // an empty server, and no GlobalOptions at all.
    for (const char* global : {"<GlobalOptions><Requisites>file requisites</Requisites></GlobalOptions>",
                               "<GlobalOptions><DealingServer></DealingServer></GlobalOptions>", ""}) {
        SCOPED_TRACE(global);
        WriteSettings(global);
        const TGlobalOptions options = Loaded().GlobalOptions();
        EXPECT_EQ(options.DealingServer(), QStringLiteral("legacy.bank.ru"));
        EXPECT_EQ(options.DealingService(), QStringLiteral("9100"));
        EXPECT_EQ(options.LastUserID(), QStringLiteral("IVANOV"));
        // Once the registry is read, its values replace the file's, so the file's requisites in
        // the first case are overridden.
        EXPECT_EQ(options.Requisites(), QStringLiteral("legacy requisites"));
        EXPECT_EQ(options.Requisites2(), QStringLiteral("legacy requisites 2"));
        EXPECT_EQ(options.LocalComment(), QStringLiteral("legacy comment"));
    }
}

TEST_F(SettingsRegistryTest, NotConsultedWhenTheFileHasEitherOrNoFileExists)
{
    SetLegacyValues();
    // Only the service is present, and one of the two is enough to skip the registry.
    WriteSettings("<GlobalOptions><DealingService>10100</DealingService><LastUserID>PETROV</LastUserID>"
                  "<Requisites>file requisites</Requisites></GlobalOptions>");
    TGlobalOptions options = Loaded().GlobalOptions();
    // The server stays at the built-in default, not the registry's.
    EXPECT_EQ(options.DealingServer(), kDefaultDealingServer);
    EXPECT_EQ(options.LastUserID(), QStringLiteral("PETROV"));
    EXPECT_EQ(options.Requisites(), QStringLiteral("file requisites"));
    // The registry's comment is not taken either.
    EXPECT_EQ(options.LocalComment(), QString());

    // Without a file, the registry is not read and everything comes from the defaults.
    QFile::remove(FilePath());
    options = Loaded().GlobalOptions();
    EXPECT_EQ(options.DealingServer(), kDefaultDealingServer);
    EXPECT_EQ(options.DealingService(), kDefaultDealingService);
    EXPECT_EQ(options.LastUserID(), QString());
    EXPECT_EQ(options.Requisites(), QString());
}

TEST_F(SettingsRegistryTest, MissingOrForeignValuesKeepWhatTheFileGave)
{
    // The registry holds a list for the server, a non-string for the user and no Service key.
    SetRegistry({
        {"General/Server", QStringList{QStringLiteral("a.bank.ru"), QStringLiteral("b.bank.ru")}},
        {"General/UserId", QRect(1, 2, 3, 4)}, // not a string
    });
    WriteSettings("<GlobalOptions><LastUserID>PETROV</LastUserID><LocalComment>mine</LocalComment></GlobalOptions>");
    const TGlobalOptions options = Loaded().GlobalOptions();
    // An INI value with unquoted commas reads as a list: the server list it was.
    EXPECT_EQ(options.DealingServer(), QStringLiteral("a.bank.ru,b.bank.ru"));
    // The registry has no Service key, so the default stays.
    EXPECT_EQ(options.DealingService(), kDefaultDealingService);
    // The non-string registry value is ignored and the file's user stays.
    EXPECT_EQ(options.LastUserID(), QStringLiteral("PETROV"));
    // The registry has no comment, so the file's value stays.
    EXPECT_EQ(options.LocalComment(), QStringLiteral("mine"));
}

// A form is placed from the file only when its element has all five values, else from the
// legacy registry only when that has all five.
TEST_F(SettingsRegistryTest, FormPositionsNeedAllFiveValues)
{
    struct TCase {
        const char* Name;
        const char* Element;
        bool RegistryComplete;
        bool Initialized;
        QRect Bounds;
        int State;
    };
    // Empty elements still count among the five: Left, Width and Height then take the work area's
    // left, width and height, and WindowState takes 0. Registry values such as -5,7 are used as
    // given.
    const TCase cases[] = {
        {"five in the file", "<MainForm><Left>10</Left><Top>20</Top><Width>800</Width><Height>600</Height>"
                             "<WindowState>2</WindowState></MainForm>",
         true, true, QRect(10, 20, 800, 600), 2},
        {"four in the file, five in the registry",
         "<MainForm><Left>10</Left><Top>20</Top><Width>800</Width><Height>600</Height></MainForm>", true, true,
         QRect(-5, 7, 1024, 700), 0},
        {"four in the file, four in the registry",
         "<MainForm><Left>10</Left><Top>20</Top><Width>800</Width><Height>600</Height></MainForm>", false, false,
         QRect(), 0},
        {"no element, five in the registry", "", true, true, QRect(-5, 7, 1024, 700), 0},
        {"five, some empty", "<MainForm><Left/><Top>5</Top><Width/><Height></Height><WindowState/></MainForm>", true,
         true, QRect(100, 5, 1280, 1000), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The four values are rewritten on every pass because SetRegistry does not clear, and the
        // WindowState key is set or removed per case. Height is stored as a string and is still
        // read as a number.
        SetRegistry({{"Interface/MainForm/Left", -5}, {"Interface/MainForm/Top", 7}, {"Interface/MainForm/Width", 1024},
                     {"Interface/MainForm/Height", QStringLiteral("700")}});
        if (c.RegistryComplete)
            SetRegistry({{"Interface/MainForm/WindowState", 0}});
        else
            Registry()->remove(QStringLiteral("Interface/MainForm/WindowState"));
        // The element is the only content of Positions, so for the empty case there is no MainForm
        // at all.
        WriteSettings(QByteArray(QByteArray("<Positions>") + c.Element + "</Positions>").constData());

        TKoviChatSettings settings;
        // The work area must be set before loading, because empty values are filled from it.
        settings.Positions().SetWorkArea(QRect(100, 50, 1280, 1000));
        // The file is read by hand and given to LoadFromXml, so the work area set on this same
        // object applies.
        settings.LoadFromXml([&] {
            QFile file(FilePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }());
        const TFormPosition& form = settings.Positions().MainForm();
        EXPECT_EQ(form.Initialized(), c.Initialized);
        if (c.Initialized) {
            EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), c.Bounds);
            EXPECT_EQ(form.WindowState(), c.State);
        }
        // Neither the file nor the registry has ChatForm values, so it is never placed.
        EXPECT_FALSE(settings.Positions().ChatForm().Initialized());
    }
}

} // namespace
