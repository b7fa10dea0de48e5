/*
 * Loads the server configuration from JSON and checks it. FromJson reads each section with
 * TObjectReader, which removes every key it reads so that leftover keys can be reported. It then
 * calls Validate, which checks wire-field widths with CheckText, rejects duplicate ids with
 * IndexIDs, and builds the case-insensitive hashes used by FindMarket, FindFirm and FindUser. The
 * hashes store positions in the vectors, so lookups need Validate to have run and the lists to
 * stay unchanged afterwards. Every problem is thrown as EServerConfigError, prefixed with the
 * source and the place in the file.
 */
#include "server/server_config.h"

#include "server/server_bodies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

QString IdKey(const QString& id)
{
    // Upper-casing makes "petrov" and "PETROV" one key. It is used both for duplicate checks and
    // for lookups, so the two always agree.
    return id.toUpper();
}

namespace {

// Reads one JSON object strictly: every key must be known (a misspelt optional key would
// otherwise be ignored without a word), and every value must have the expected type.
class TObjectReader {
public:
    // fSource is held by reference, so the source string must outlive the reader; in FromJson it
    // is the caller's argument.
    TObjectReader(const QJsonValue& value, QString where, const QString& source)
        : fWhere(std::move(where)), fSource(source)
    {
        // Fail throws, so a non-object never reaches the assignment. FromJson passes an undefined
        // value for a non-object document so that it fails here.
        if (!value.isObject())
            Fail(QStringLiteral("must be an object"));
        fObject = value.toObject();
    }

    [[noreturn]] void Fail(const QString& what) const
    {
        throw EServerConfigError(fSource + QStringLiteral(": ") + fWhere + QStringLiteral(": ") + what);
    }

    // The fallback is used only when the key is absent; a present key of the wrong type fails even
    // when it is optional.
    QString Text(const QString& key, bool required, const QString& fallback = {})
    {
        const QJsonValue v = Take(key);
        if (v.isUndefined()) {
            if (required)
                Fail(QStringLiteral("\"%1\" is missing").arg(key));
            return fallback;
        }
        if (!v.isString())
            Fail(QStringLiteral("\"%1\" must be a string").arg(key));
        return v.toString();
    }

    int Integer(const QString& key, int fallback)
    {
        const QJsonValue v = Take(key);
        if (v.isUndefined())
            return fallback;
        // The round trip through qint64 rejects fractions: 2.5 becomes 2 and differs. The range
        // check keeps the value within int, and isDouble rejects strings and other types.
        const double d = v.toDouble(-1.5);
        if (!v.isDouble() || d != double(qint64(d)) || d < 0 || d > 2147483647.0)
            Fail(QStringLiteral("\"%1\" must be a whole number from 0 to 2147483647").arg(key));
        return int(d);
    }

    bool Boolean(const QString& key, bool fallback)
    {
        const QJsonValue v = Take(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            Fail(QStringLiteral("\"%1\" must be true or false").arg(key));
        return v.toBool();
    }

    // A non-negative amount, written as a JSON number.
    double Amount(const QString& key, double fallback)
    {
        const QJsonValue v = Take(key);
        if (v.isUndefined())
            return fallback;
        // Zero passes here; Validate refuses a lotSize of 0 separately.
        if (!v.isDouble() || v.toDouble() < 0)
            Fail(QStringLiteral("\"%1\" must be a number not below 0").arg(key));
        return v.toDouble();
    }

    QJsonArray Array(const QString& key)
    {
        const QJsonValue v = Take(key);
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            Fail(QStringLiteral("\"%1\" must be an array").arg(key));
        return v.toArray();
    }

    // Undefined when the key is absent.
    QJsonValue Optional(const QString& key) { return Take(key); }

    // Call after reading every known key.
    void RejectUnknownKeys() const
    {
        // Only the first leftover key is named, since Fail throws.
        if (!fObject.isEmpty())
            Fail(QStringLiteral("unknown key \"%1\"").arg(fObject.begin().key()));
    }

private:
    QJsonValue Take(const QString& key)
    {
        // Removing the key is what lets RejectUnknownKeys spot keys nobody asked for. A key read
        // twice looks absent the second time.
        const QJsonValue v = fObject.value(key);
        fObject.remove(key);
        return v;
    }

    QJsonObject fObject;
    QString fWhere;
    const QString& fSource;
};

// Where("users", 2, "PETROV") gives "users[2] (PETROV)". FromJson passes an empty id because the
// id has not been read when the reader is made.
QString Where(const char* list, qsizetype index, const QString& id)
{
    QString where = QStringLiteral("%1[%2]").arg(QLatin1String(list)).arg(index);
    if (!id.isEmpty())
        where += QStringLiteral(" (%1)").arg(id);
    return where;
}

// One text that travels in a fixed-width field of `width` single-byte characters.
void CheckText(const QString& source, const QString& where, const char* field, const QString& text,
               int width, bool isID)
{
    // Messages read "<source>: <where>: "<field>" <what>".
    auto fail = [&](const QString& what) {
        throw EServerConfigError(QStringLiteral("%1: %2: \"%3\" %4").arg(source, where, QLatin1String(field), what));
    };
    if (const QString problem = WireTextProblem(text, width); !problem.isEmpty())
        fail(problem);
    // Only ids must be non-empty and free of edge blanks; names and email may be empty.
    if (isID) {
        if (text.isEmpty())
            fail(QStringLiteral("must not be empty"));
        // The reader of a fixed field drops trailing blanks, so such an id could never match.
        if (text.back().unicode() < 33 || text.front().isSpace())
            fail(QStringLiteral("must not begin or end with a blank"));
    }
}

// Maps each id's IdKey to its position in the list. The first case-insensitive duplicate throws,
// naming both places: firms[3] with id "abc" after firms[0] "ABC" reads "...: firms[3] (abc): id
// "abc" is already used by firms[0]".
void IndexIDs(const QString& source, const char* list, QHash<QString, int>& index, qsizetype count,
              const std::function<QString(qsizetype)>& idOf)
{
    // Cleared first, so running Validate again rebuilds the index instead of taking earlier
    // entries for duplicates.
    index.clear();
    for (qsizetype i = 0; i < count; ++i) {
        const QString id = idOf(i);
        const auto it = index.constFind(IdKey(id));
        if (it != index.cend())
            throw EServerConfigError(QStringLiteral("%1: %2: id \"%3\" is already used by %4[%5]")
                                         .arg(source, Where(list, i, id), id, QLatin1String(list))
                                         .arg(it.value()));
        index.insert(IdKey(id), int(i));
    }
}

} // namespace

TServerConfig TServerConfig::FromJson(const QByteArray& json, const QString& source, const QString& baseFolder)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // The offset is the byte position in `json` where parsing stopped.
    if (error.error != QJsonParseError::NoError)
        throw EServerConfigError(QStringLiteral("%1: not valid JSON at offset %2: %3")
                                     .arg(source).arg(error.offset).arg(error.errorString()));

    TServerConfig config;
    // An array or empty document becomes an undefined value, so the reader fails with "top level:
    // must be an object".
    TObjectReader root(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(), QStringLiteral("top level"), source);
    // Absent keys keep the defaults of the fresh config, such as the built-in ServerID.
    config.ServerID = root.Text(QStringLiteral("serverId"), false, config.ServerID);
    config.MinClientVersion = root.Text(QStringLiteral("minClientVersion"), false, config.MinClientVersion);
    config.UpgradeUrl = root.Text(QStringLiteral("upgradeUrl"), false, config.UpgradeUrl);

    const QJsonArray markets = root.Array(QStringLiteral("markets"));
    for (qsizetype i = 0; i < markets.size(); ++i) {
        TObjectReader r(markets[i], Where("markets", i, {}), source);
        TMarketConfig m;
        m.ID = r.Text(QStringLiteral("id"), true);
        m.Name = r.Text(QStringLiteral("name"), true);
        r.RejectUnknownKeys();
        config.Markets.push_back(std::move(m));
    }

    const QJsonArray firms = root.Array(QStringLiteral("firms"));
    for (qsizetype i = 0; i < firms.size(); ++i) {
        TObjectReader r(firms[i], Where("firms", i, {}), source);
        TFirmConfig f;
        f.ID = r.Text(QStringLiteral("id"), true);
        f.Name = r.Text(QStringLiteral("name"), true);
        f.ShortName = r.Text(QStringLiteral("shortName"), true);
        r.RejectUnknownKeys();
        config.Firms.push_back(std::move(f));
    }

    const QJsonArray users = root.Array(QStringLiteral("users"));
    for (qsizetype i = 0; i < users.size(); ++i) {
        TObjectReader r(users[i], Where("users", i, {}), source);
        TUserConfig u;
        u.ID = r.Text(QStringLiteral("id"), true);
        u.Password = r.Text(QStringLiteral("password"), true);
        u.FirmID = r.Text(QStringLiteral("firm"), true);
        u.Name = r.Text(QStringLiteral("name"), true);
        u.Email = r.Text(QStringLiteral("email"), false);
        // The language defaults to English and is compared without regard to case; any other word
        // fails.
        const QString language = r.Text(QStringLiteral("language"), false, QStringLiteral("English"));
        if (language.compare(QLatin1String("Russian"), Qt::CaseInsensitive) == 0)
            u.Russian = true;
        else if (language.compare(QLatin1String("English"), Qt::CaseInsensitive) != 0)
            r.Fail(QStringLiteral("\"language\" must be \"Russian\" or \"English\", not \"%1\"").arg(language));
        // Absent integers keep the struct defaults (365 days, no test system, permissions 0).
        // Integer refuses negatives, so a negative DaysToExpire can only come from code.
        u.DaysToExpire = r.Integer(QStringLiteral("daysToExpire"), u.DaysToExpire);
        u.TestSystem = r.Boolean(QStringLiteral("testSystem"), u.TestSystem);
        u.Permissions = r.Integer(QStringLiteral("permissions"), u.Permissions);
        r.RejectUnknownKeys();
        config.Users.push_back(std::move(u));
    }
    if (const QJsonValue files = root.Optional(QStringLiteral("files")); !files.isUndefined()) {
        TObjectReader r(files, QStringLiteral("files"), source);
        // Once "files" is present, "folder" is required and may not be an empty string, because an
        // empty Folder means no server files.
        const QString folder = r.Text(QStringLiteral("folder"), true);
        if (folder.isEmpty())
            r.Fail(QStringLiteral("\"folder\" must not be empty"));
        // Relative to the configuration, so a checkout works from any current folder.
        config.Files.Folder = QDir(baseFolder.isEmpty() ? QDir::currentPath() : baseFolder).absoluteFilePath(folder);
        config.Files.MarketID = r.Text(QStringLiteral("market"), false);
        config.Files.FirmShortName = r.Text(QStringLiteral("firmShortName"), false);
        config.Files.UserName = r.Text(QStringLiteral("userName"), false);
        r.RejectUnknownKeys();
    }
    if (const QJsonValue orders = root.Optional(QStringLiteral("orderSystem")); !orders.isUndefined()) {
        TObjectReader r(orders, QStringLiteral("orderSystem"), source);
        TOrderSystemConfig& o = config.OrderSystem;
        o.PlaceDelayMs = r.Integer(QStringLiteral("placeDelayMs"), o.PlaceDelayMs);
        o.MatchDelayMs = r.Integer(QStringLiteral("matchDelayMs"), o.MatchDelayMs);
        o.WithdrawDelayMs = r.Integer(QStringLiteral("withdrawDelayMs"), o.WithdrawDelayMs);
        o.LotSize = r.Amount(QStringLiteral("lotSize"), o.LotSize);
        o.RejectAmountAbove = r.Amount(QStringLiteral("rejectAmountAbove"), o.RejectAmountAbove);
        const QJsonArray currencies = r.Array(QStringLiteral("rejectCurrencies"));
        for (qsizetype i = 0; i < currencies.size(); ++i) {
            // Entries are trimmed and upper-cased, so " usd " is stored as "USD"; non-strings and
            // blank entries fail.
            if (!currencies[i].isString() || currencies[i].toString().trimmed().isEmpty())
                r.Fail(QStringLiteral("\"rejectCurrencies\"[%1] must be a currency code").arg(i));
            o.RejectCurrencies.append(currencies[i].toString().trimmed().toUpper());
        }
        r.RejectUnknownKeys();
    }
    // The top level is checked last, after every section has taken its keys.
    root.RejectUnknownKeys();

    // Validate also builds the lookups, so a parsed config is ready for FindFirm and the others.
    config.Validate(source);
    return config;
}

TServerConfig TServerConfig::FromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EServerConfigError(QStringLiteral("%1: cannot be read: %2").arg(fileName, file.errorString()));
    // Passing the file's own folder makes a relative "folder" resolve against the configuration's
    // location rather than the current folder.
    return FromJson(file.readAll(), fileName, QFileInfo(fileName).absolutePath());
}

void TServerConfig::Validate(const QString& source)
{
    // The server id is not treated as an id, so it may be empty; it only has to fit 30 single-byte
    // characters.
    CheckText(source, QStringLiteral("top level"), "serverId", ServerID, 30, false);
    // Markets are the only list that may not be empty; FilesMarketID falls back to the first one.
    if (Markets.empty())
        throw EServerConfigError(source + QStringLiteral(": at least one market is needed"));

    for (size_t i = 0; i < Markets.size(); ++i) {
        const auto& m = Markets[i];
        const QString where = Where("markets", qsizetype(i), m.ID);
        CheckText(source, where, "id", m.ID, 12, true);
        CheckText(source, where, "name", m.Name, 60, false);
    }
    for (size_t i = 0; i < Firms.size(); ++i) {
        const auto& f = Firms[i];
        const QString where = Where("firms", qsizetype(i), f.ID);
        CheckText(source, where, "id", f.ID, 12, true);
        CheckText(source, where, "name", f.Name, 48, false);
        CheckText(source, where, "shortName", f.ShortName, 12, false);
    }
    for (size_t i = 0; i < Users.size(); ++i) {
        const auto& u = Users[i];
        const QString where = Where("users", qsizetype(i), u.ID);
        CheckText(source, where, "id", u.ID, 12, true);
        CheckText(source, where, "name", u.Name, 60, false);
        CheckText(source, where, "email", u.Email, 60, false);
        // The password is only checked for being non-empty; no width is checked here.
        if (u.Password.isEmpty())
            throw EServerConfigError(QStringLiteral("%1: %2: \"password\" must not be empty").arg(source, where));
        if (u.DaysToExpire < 0)
            throw EServerConfigError(QStringLiteral("%1: %2: \"daysToExpire\" must not be negative").arg(source, where));
    }

    // Indexes are built before the files market and the firm references are checked, because those
    // checks use FindMarket and FindFirm.
    IndexIDs(source, "markets", fMarketIndex, qsizetype(Markets.size()), [&](qsizetype i) { return Markets[size_t(i)].ID; });
    IndexIDs(source, "firms", fFirmIndex, qsizetype(Firms.size()), [&](qsizetype i) { return Firms[size_t(i)].ID; });
    IndexIDs(source, "users", fUserIndex, qsizetype(Users.size()), [&](qsizetype i) { return Users[size_t(i)].ID; });

    if (!Files.Folder.isEmpty()) {
        const QString where = QStringLiteral("files");
        // The folder must exist as a directory when the configuration is validated.
        if (!QFileInfo(Files.Folder).isDir())
            throw EServerConfigError(QStringLiteral("%1: %2: \"folder\" %3 is not a folder").arg(source, where, Files.Folder));
        // An empty market is allowed and means the first market.
        if (!Files.MarketID.isEmpty() && !FindMarket(Files.MarketID))
            throw EServerConfigError(QStringLiteral("%1: %2: market \"%3\" is not defined in \"markets\"")
                                         .arg(source, where, Files.MarketID));
        CheckText(source, where, "firmShortName", Files.FirmShortName, 12, false);
        CheckText(source, where, "userName", Files.UserName, 30, false);
    }

    // A lotSize of 0 passes Amount but is refused here.
    if (OrderSystem.LotSize <= 0)
        throw EServerConfigError(source + QStringLiteral(": orderSystem: \"lotSize\" must be above 0"));

    // Firm references are checked last, once fFirmIndex exists; the match ignores case.
    for (size_t i = 0; i < Users.size(); ++i) {
        if (!FindFirm(Users[i].FirmID))
            throw EServerConfigError(QStringLiteral("%1: %2: firm \"%3\" is not defined in \"firms\"")
                                         .arg(source, Where("users", qsizetype(i), Users[i].ID), Users[i].FirmID));
    }
}

const TMarketConfig* TServerConfig::FindMarket(const QString& id) const
{
    const auto it = fMarketIndex.constFind(IdKey(id));
    // The index holds positions, so the returned pointer is into Markets.
    return it == fMarketIndex.cend() ? nullptr : &Markets[size_t(it.value())];
}

const TFirmConfig* TServerConfig::FindFirm(const QString& id) const
{
    const auto it = fFirmIndex.constFind(IdKey(id));
    return it == fFirmIndex.cend() ? nullptr : &Firms[size_t(it.value())];
}

const TUserConfig* TServerConfig::FindUser(const QString& id) const
{
    const auto it = fUserIndex.constFind(IdKey(id));
    return it == fUserIndex.cend() ? nullptr : &Users[size_t(it.value())];
}

QString TServerConfig::FilesMarketID() const
{
    // The id is returned as spelt in "markets", so a differently cased Files.MarketID comes back
    // in the list's spelling. An empty or unknown one gives the first market.
    if (const TMarketConfig* market = FindMarket(Files.MarketID))
        return market->ID;
    // An empty Markets only happens before Validate, which requires at least one market.
    return Markets.empty() ? QString() : Markets.front().ID;
}
