// Loading and validating the server's JSON configuration.

#include "server/server_config.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// The smallest valid document: the first user sets every optional key, and the second sets only
// the required ones. The second user's firm is written "beta", which must still match the firm
// BETA.
QJsonObject ValidConfig()
{
    return QJsonDocument::fromJson(R"({
        "serverId": "Test server",
        "markets": [ { "id": "FX", "name": "Валютный рынок" } ],
        "firms": [ { "id": "ALFA", "name": "Alfa Bank", "shortName": "ALFAB" },
                   { "id": "BETA", "name": "Beta Bank", "shortName": "BETAB" } ],
        "users": [ { "id": "IVANOV", "password": "p1", "firm": "ALFA", "name": "Иванов И.И.",
                     "email": "i@alfa.example", "language": "Russian", "daysToExpire": 5, "testSystem": true },
                   { "id": "JONES", "password": "p2", "firm": "beta", "name": "Bob Jones" } ]
    })").object();
}

// Sets (or, with an undefined value, removes) one key of one element of one list.
QJsonObject Edited(const char* list, int index, const char* key, const QJsonValue& value)
{
    // QJsonObject and QJsonArray are values, so each level is taken out, changed and written back.
    // Without the last two assignments the returned config would be unchanged.
    QJsonObject config = ValidConfig();
    QJsonArray items = config[QLatin1String(list)].toArray();
    QJsonObject item = items[index].toObject();
    // An undefined value removes the key, which is how the "missing password" case is built.
    if (value.isUndefined())
        item.remove(QLatin1String(key));
    else
        item[QLatin1String(key)] = value;
    items[index] = item;
    config[QLatin1String(list)] = items;
    return config;
}

// Counts characters, not bytes: 60 copies of a Cyrillic letter are 60 characters but 120 UTF-8
// bytes, which the limit cases rely on.
QString Repeat(const char* text, int times)
{
    return QString::fromUtf8(text).repeated(times);
}

// An empty result means the document loaded. Exceptions of other types propagate and fail the
// test.
std::string LoadError(const QByteArray& json)
{
    try {
        TServerConfig::FromJson(json, QStringLiteral("test.json"));
    } catch (const EServerConfigError& e) {
        return e.Message().toStdString();
    }
    return {};
}

} // namespace

TEST(ServerConfig, ReadsEveryFieldAndAppliesDefaults)
{
    // "test.json" is the name every load error is prefixed with.
    const TServerConfig config = TServerConfig::FromJson(QJsonDocument(ValidConfig()).toJson(), QStringLiteral("test.json"));
    EXPECT_EQ(config.ServerID, QStringLiteral("Test server"));
    ASSERT_EQ(config.Markets.size(), 1u);
    EXPECT_EQ(config.Markets[0].Name, QStringLiteral("Валютный рынок"));
    ASSERT_EQ(config.Firms.size(), 2u);
    EXPECT_EQ(config.Firms[0].ShortName, QStringLiteral("ALFAB"));

    // Looked up in lower case and still found: user lookup ignores letter case.
    const TUserConfig* ivanov = config.FindUser(QStringLiteral("ivanov"));
    ASSERT_NE(ivanov, nullptr);
    EXPECT_EQ(ivanov->Name, QStringLiteral("Иванов И.И."));
    EXPECT_EQ(ivanov->Email, QStringLiteral("i@alfa.example"));
    EXPECT_TRUE(ivanov->Russian);
    EXPECT_EQ(ivanov->DaysToExpire, 5);
    EXPECT_TRUE(ivanov->TestSystem);

    const TUserConfig* jones = config.FindUser(QStringLiteral("JONES"));
    ASSERT_NE(jones, nullptr);
    EXPECT_FALSE(jones->Russian);
    EXPECT_FALSE(jones->TestSystem);
    // Defaults for absent keys: 365 days, no permissions, English, production system.
    EXPECT_EQ(jones->DaysToExpire, 365);
    EXPECT_EQ(jones->Permissions, 0);
    // The firm reference matched "BETA" although it was written in lower case.
    EXPECT_EQ(config.FindFirm(jones->FirmID)->ID, QStringLiteral("BETA"));

    EXPECT_EQ(config.FindUser(QStringLiteral("NOBODY")), nullptr);
    // Market lookup ignores case too and returns a pointer into Markets, hence the pointer
    // comparison.
    EXPECT_EQ(config.FindMarket(QStringLiteral("fx")), &config.Markets[0]);
}

TEST(ServerConfig, FieldLimitsAndReferences)
{
    struct TCase {
        const char* name;
        const char* list;
        int index;
        const char* key;
        QJsonValue value;
        const char* error; // empty: the configuration is valid
    };
    const TCase cases[] = {
        // Limits are single-byte characters of the wire, not UTF-8 bytes.
        {"user id of 12", "users", 0, "id", Repeat("U", 12), ""},
        {"user id of 13", "users", 0, "id", Repeat("U", 13), "users[0] (UUUUUUUUUUUUU): \"id\" is 13 characters long, at most 12 fit"},
        {"Cyrillic user name of 60", "users", 0, "name", Repeat("Ж", 60), ""},
        {"user name of 61", "users", 0, "name", Repeat("Ж", 61), "\"name\" is 61 characters long, at most 60 fit"},
        {"email of 61", "users", 1, "email", Repeat("e", 61), "users[1] (JONES): \"email\" is 61 characters long"},
        {"firm id of 13", "firms", 0, "id", Repeat("F", 13), "firms[0] (FFFFFFFFFFFFF): \"id\" is 13 characters long, at most 12 fit"},
        {"firm name of 48", "firms", 0, "name", Repeat("Б", 48), ""},
        {"firm name of 49", "firms", 0, "name", Repeat("Б", 49), "\"name\" is 49 characters long, at most 48 fit"},
        {"short name of 13", "firms", 1, "shortName", Repeat("S", 13), "firms[1] (BETA): \"shortName\" is 13 characters long, at most 12 fit"},
        {"market id of 13", "markets", 0, "id", Repeat("M", 13), "\"id\" is 13 characters long, at most 12 fit"},
        {"market name of 61", "markets", 0, "name", Repeat("Р", 61), "markets[0] (FX): \"name\" is 61 characters long, at most 60 fit"},
        {"text outside the code page", "firms", 0, "name", QStringLiteral("北京银行"), "firms[0] (ALFA): \"name\" has characters outside the Windows-1251 code page"},
        {"empty user id", "users", 0, "id", QString(), "\"id\" must not be empty"},
        {"user id with a trailing blank", "users", 0, "id", QStringLiteral("IVANOV "), "must not begin or end with a blank"},
        // References and duplicates, letter case ignored.
        {"unknown firm", "users", 0, "firm", QStringLiteral("GAMMA"), "users[0] (IVANOV): firm \"GAMMA\" is not defined in \"firms\""},
        {"duplicate firm id", "firms", 1, "id", QStringLiteral("alfa"), "firms[1] (alfa): id \"alfa\" is already used by firms[0]"},
        {"duplicate user id", "users", 1, "id", QStringLiteral("Ivanov"), "users[1] (Ivanov): id \"Ivanov\" is already used by users[0]"},
        // Keys and types.
        {"missing password", "users", 1, "password", QJsonValue(QJsonValue::Undefined), "users[1]: \"password\" is missing"},
        {"empty password", "users", 1, "password", QString(), "\"password\" must not be empty"},
        {"misspelt key", "users", 0, "dayToExpire", 3, "users[0]: unknown key \"dayToExpire\""},
        {"days as text", "users", 0, "daysToExpire", QStringLiteral("30"), "\"daysToExpire\" must be a whole number"},
        {"negative days", "users", 0, "daysToExpire", -1, "\"daysToExpire\" must be a whole number"},
        {"fractional days", "users", 0, "daysToExpire", 1.5, "\"daysToExpire\" must be a whole number"},
        {"test system as text", "users", 0, "testSystem", QStringLiteral("yes"), "\"testSystem\" must be true or false"},
        {"unknown language", "users", 0, "language", QStringLiteral("German"), "\"language\" must be \"Russian\" or \"English\", not \"German\""},
        {"id as a number", "markets", 0, "id", 7, "markets[0]: \"id\" must be a string"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = LoadError(QJsonDocument(Edited(c.list, c.index, c.key, c.value)).toJson());
        // An empty C string means the edited document must load.
        if (*c.error == 0) {
            EXPECT_EQ(error, "");
        } else {
            // rfind at position 0 is a prefix test: every error starts with the file name and ":
            // ".
            EXPECT_EQ(error.rfind("test.json: ", 0), 0u) << error;
            // Only the distinctive part of each message is given, so a substring search is enough.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(ServerConfig, DocumentShapeErrors)
{
    // Keys are pointers, so the map orders them by address, not text. The cases are independent,
    // so their order does not matter.
    const std::map<const char*, const char*> cases = {
        {"{ \"markets\": [", "test.json: not valid JSON at offset"},
        {"[]", "test.json: top level: must be an object"},
        {"{ \"markets\": [] }", "test.json: at least one market is needed"},
        {"{ \"markets\": {} }", "test.json: top level: \"markets\" must be an array"},
        {"{ \"markets\": [ \"FX\" ] }", "test.json: markets[0]: must be an object"},
        {"{ \"markets\": [ { \"id\": \"FX\", \"name\": \"x\" } ], \"server\": \"a\" }", "top level: unknown key \"server\""},
        {"{ \"serverId\": \"0123456789012345678901234567890\", \"markets\": [ { \"id\": \"FX\", \"name\": \"x\" } ] }",
         "test.json: top level: \"serverId\" is 31 characters long, at most 30 fit"},
    };
    // No prefix check here; some expected texts include "test.json: " themselves.
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        const std::string error = LoadError(json);
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

TEST(ServerConfig, FileErrorsNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing.json"));
    try {
        // A load error from FromFile starts with the full path instead of a given name.
        TServerConfig::FromFile(missing);
        FAIL() << "a missing file loaded";
    } catch (const EServerConfigError& e) {
        EXPECT_TRUE(e.Message().startsWith(missing + QStringLiteral(": cannot be read"))) << e.what();
    }

    const QString broken = dir.filePath(QStringLiteral("broken.json"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The document has no "firms" list, so the user's firm cannot be resolved.
    file.write(R"({ "markets": [ { "id": "FX", "name": "x" } ], "users": [ { "id": "A", "password": "p", "firm": "F", "name": "n" } ] })");
    file.close();
    try {
        TServerConfig::FromFile(broken);
        FAIL() << "a user of an unknown firm loaded";
    } catch (const EServerConfigError& e) {
        // Exact equality: the whole message is the path, ": " and the item's error.
        EXPECT_EQ(e.Message(), broken + QStringLiteral(": users[0] (A): firm \"F\" is not defined in \"firms\""));
    }
}

TEST(ServerConfig, SampleConfigurationServesADemonstration)
{
    // The sample's path comes from a compile-time macro.
    const TServerConfig config = TServerConfig::FromFile(QStringLiteral(KOVI_SERVER_SAMPLE_CONFIG));
    EXPECT_EQ(config.Markets.size(), 1u);
    EXPECT_GE(config.Firms.size(), 3u);
    for (const TFirmConfig& firm : config.Firms) {
        const auto dealers = std::count_if(config.Users.begin(), config.Users.end(),
                                           [&](const TUserConfig& u) { return IdKey(u.FirmID) == IdKey(firm.ID); });
        EXPECT_GE(dealers, 2) << firm.ID.toStdString();
    }
    const auto russianCyrillic = std::count_if(config.Users.begin(), config.Users.end(), [](const TUserConfig& u) {
        return u.Russian && std::any_of(u.Name.begin(), u.Name.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    });
    EXPECT_GE(russianCyrillic, 1);
    // At least one sample user starts with an expired password.
    EXPECT_TRUE(std::any_of(config.Users.begin(), config.Users.end(), [](const TUserConfig& u) { return u.DaysToExpire == 0; }));
}

TEST(ServerConfig, FilesFolderIsFoundNextToTheConfiguration)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("server-files")));
    const QString fileName = dir.filePath(QStringLiteral("config.json"));
    // Each call rewrites the same file, truncating it, with two markets, FX and MM, and the given
    // "files" object.
    auto load = [&](const QJsonObject& files) {
        QJsonObject json = ValidConfig();
        json[QLatin1String("markets")] = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("FX")}, {QStringLiteral("name"), QStringLiteral("x")}},
                                                    QJsonObject{{QStringLiteral("id"), QStringLiteral("MM")}, {QStringLiteral("name"), QStringLiteral("y")}}};
        json[QLatin1String("files")] = files;
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(json).toJson());
        file.close();
        return TServerConfig::FromFile(fileName);
    };

    // Loaded from another current folder, the relative folder still means the one beside the file.
    const TServerConfig config = load({{QStringLiteral("folder"), QStringLiteral("server-files")}});
    EXPECT_EQ(config.Files.Folder, dir.filePath(QStringLiteral("server-files")));
    EXPECT_EQ(config.FilesMarketID(), QStringLiteral("FX")) << "the first market by default";
    // "mm" resolves to the market id MM, since case is ignored.
    EXPECT_EQ(load({{QStringLiteral("folder"), QStringLiteral("server-files")}, {QStringLiteral("market"), QStringLiteral("mm")}}).FilesMarketID(),
              QStringLiteral("MM"));

    struct TCase {
        const char* name;
        QJsonObject files;
        QString error;
    };
    const TCase cases[] = {
        {"no folder", {{QStringLiteral("market"), QStringLiteral("FX")}}, "files: \"folder\" is missing"},
        {"missing folder", {{QStringLiteral("folder"), QStringLiteral("nowhere")}},
         QStringLiteral("files: \"folder\" %1 is not a folder").arg(dir.filePath(QStringLiteral("nowhere")))},
        {"unknown market", {{QStringLiteral("folder"), QStringLiteral("server-files")}, {QStringLiteral("market"), QStringLiteral("XX")}},
         "files: market \"XX\" is not defined in \"markets\""},
        {"short name of 13", {{QStringLiteral("folder"), QStringLiteral("server-files")}, {QStringLiteral("firmShortName"), Repeat("S", 13)}},
         "files: \"firmShortName\" is 13 characters long, at most 12 fit"},
        {"misspelt key", {{QStringLiteral("folder"), QStringLiteral("server-files")}, {QStringLiteral("user"), QStringLiteral("x")}},
         "files: unknown key \"user\""},
    };
    // Every case must throw; its message starts with the path, ": " and the "files" error.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            load(c.files);
            ADD_FAILURE() << "loaded";
        } catch (const EServerConfigError& e) {
            EXPECT_TRUE(e.Message().startsWith(fileName + QStringLiteral(": ") + c.error)) << e.what();
        }
    }
}

TEST(ServerConfig, OrderSystemTimingsAndRejectionRule)
{
    const TServerConfig defaults = TServerConfig::FromJson(QJsonDocument(ValidConfig()).toJson(), QStringLiteral("test.json"));
    // Defaults when "orderSystem" is absent: delays of 500, 2000 and 1000 ms, lots of 1000, no
    // amount limit value and no rejected currencies.
    EXPECT_EQ(defaults.OrderSystem.PlaceDelayMs, 500);
    EXPECT_EQ(defaults.OrderSystem.MatchDelayMs, 2000);
    EXPECT_EQ(defaults.OrderSystem.WithdrawDelayMs, 1000);
    EXPECT_EQ(defaults.OrderSystem.LotSize, 1000);
    EXPECT_EQ(defaults.OrderSystem.RejectAmountAbove, 0);
    EXPECT_TRUE(defaults.OrderSystem.RejectCurrencies.isEmpty());

    QJsonObject json = ValidConfig();
    // Zero delay is accepted, and the currency codes are given in lower case and with blanks.
    json[QStringLiteral("orderSystem")] = QJsonDocument::fromJson(R"({
        "placeDelayMs": 0, "matchDelayMs": 10, "withdrawDelayMs": 20, "lotSize": 100000,
        "rejectAmountAbove": 25000000.5, "rejectCurrencies": [ "try", " AMD " ] })").object();
    const TServerConfig config = TServerConfig::FromJson(QJsonDocument(json).toJson(), QStringLiteral("test.json"));
    EXPECT_EQ(config.OrderSystem.PlaceDelayMs, 0);
    EXPECT_EQ(config.OrderSystem.MatchDelayMs, 10);
    EXPECT_EQ(config.OrderSystem.WithdrawDelayMs, 20);
    EXPECT_EQ(config.OrderSystem.LotSize, 100000);
    EXPECT_EQ(config.OrderSystem.RejectAmountAbove, 25000000.5);
    // Codes are trimmed and upper-cased: "try" becomes TRY and " AMD " becomes AMD.
    EXPECT_EQ(config.OrderSystem.RejectCurrencies, (QStringList{QStringLiteral("TRY"), QStringLiteral("AMD")}));

    const std::map<const char*, const char*> errors = {
        {R"({ "matchDelayMs": -1 })", "orderSystem: \"matchDelayMs\" must be a whole number"},
        {R"({ "lotSize": 0 })", "orderSystem: \"lotSize\" must be above 0"},
        {R"({ "rejectAmountAbove": "1e6" })", "orderSystem: \"rejectAmountAbove\" must be a number not below 0"},
        {R"({ "rejectCurrencies": [ "" ] })", "orderSystem: \"rejectCurrencies\"[0] must be a currency code"},
        {R"({ "rejectCurrency": [ "TRY" ] })", "orderSystem: unknown key \"rejectCurrency\""},
    };
    for (const auto& [orders, expected] : errors) {
        SCOPED_TRACE(orders);
        QJsonObject broken = ValidConfig();
        // The given object replaces "orderSystem" whole, so each case has exactly one key and the
        // others take their defaults.
        broken[QStringLiteral("orderSystem")] = QJsonDocument::fromJson(orders).object();
        const std::string error = LoadError(QJsonDocument(broken).toJson());
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}
