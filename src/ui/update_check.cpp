/*
 * Fetches and reads the published version document. TUpdateCheck sends one GET per Start,
 * cancelling any earlier request; Done checks for a 200 answer, reads at most a megabyte through
 * ReadVersionDocument and calls the stored callback once. Cancel disconnects the reply first, so a
 * cancelled request never reaches Done. The update_rules functions compare versions and work out
 * or find download addresses without any network access.
 */
#include "ui/update_check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

namespace update_rules {

bool ReadVersionDocument(const QByteArray& document, QString& version, QString& address)
{
    version.clear();
    address.clear();
    QXmlStreamReader xml(document);
    // The first start element is the root; there is no root in empty or non-XML bytes.
    if (!xml.readNextStartElement())
        return false;
    // Children of the root; anything deeper is skipped.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Version_x64"))
            version = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        else if (xml.name() == QLatin1String("URL_x64"))
            address = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        else
            xml.skipCurrentElement();
    }
    // An XML error anywhere among the root's children fails the whole document, even when both
    // texts were read.
    return !xml.hasError();
}

bool IsNewerVersion(const QString& published, const QString& own)
{
    const QStringList a = published.split(u'.');
    const QStringList b = own.split(u'.');
    // Different part counts are never newer: "1.2" against "1.2.1" is false.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Parts beyond 64 bits are not numbers either: they count as 0.
        const qlonglong x = a[i].trimmed().toLongLong();
        const qlonglong y = b[i].trimmed().toLongLong();
        // For example "2.10.0" against "2.9.5": 10 > 9, so newer; when all parts are equal the
        // result is false.
        if (x != y)
            return x > y;
    }
    return false;
}

bool IsWebAddress(const QString& address)
{
    // A valid URL with an empty host, such as "http:foo", is rejected.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"));
}

QString DownloadAddress(const QString& address, const QString& makerSite)
{
    if (IsWebAddress(address))
        return address;
    // Trailing slashes of the site and leading slashes of the path are stripped, so exactly one
    // '/' joins them: "site/" and "/dl" give "site/dl".
    QString site = makerSite;
    while (site.endsWith(u'/'))
        site.chop(1);
    QString path = address;
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return site + u'/' + path;
}

QString FindAddress(const QString& message)
{
    for (const QLatin1String prefix : {QLatin1String("http://"), QLatin1String("https://"), QLatin1String("ftp://")}) {
        const qsizetype start = message.indexOf(prefix, 0, Qt::CaseInsensitive);
        if (start < 0)
            continue;
        qsizetype end = start;
        // The address ends at a space, a comma or the end of the message; other whitespace such as
        // a newline does not stop it.
        while (end < message.size() && message[end] != u' ' && message[end] != u',')
            ++end;
        QString address = message.mid(start, end - start);
        while (address.endsWith(u'.') || address.endsWith(u'/'))
            address.chop(1);
        return address;
    }
    return {};
}

} // namespace update_rules

TUpdateCheck::TUpdateCheck(QObject* parent)
    : QObject(parent)
{
}

TUpdateCheck::~TUpdateCheck()
{
    Cancel();
}

void TUpdateCheck::Start(const QString& server, TFinished finished, int timeoutMs)
{
    // A new Start drops the previous request and its callback without calling it.
    Cancel();
    fFinished = std::move(finished);
    if (!fNetwork)
        fNetwork = new QNetworkAccessManager(this);
    QString base = server;
    // The path starts with '/', so trailing slashes are removed to avoid a double slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    QNetworkRequest request(QUrl(base + update_rules::kVersionPath));
    request.setTransferTimeout(timeoutMs);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    fReply = fNetwork->get(request);
    connect(fReply, &QNetworkReply::finished, this, &TUpdateCheck::Done);
}

void TUpdateCheck::Cancel()
{
    if (!fReply)
        return;
    QNetworkReply* reply = fReply;
    fReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    // deleteLater rather than delete, since Cancel may run inside one of the reply's own signals.
    reply->deleteLater();
}

void TUpdateCheck::Done()
{
    QNetworkReply* reply = fReply;
    if (!reply)
        return;
    // fReply is cleared before the callback, so Pending is false inside it and the callback may
    // call Start again.
    fReply = nullptr;
    reply->deleteLater();
    QString version, address;
    bool ok = reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    // A version document is small: more than a megabyte is not one.
    if (ok)
        ok = update_rules::ReadVersionDocument(reply->read(1 << 20), version, address);
    // The callback is moved out and the member cleared before the call, so a Start made from
    // inside the callback keeps its new callback.
    const TFinished finished = std::move(fFinished);
    fFinished = nullptr;
    if (finished)
        finished(ok, version, address);
}
