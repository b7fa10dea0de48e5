#pragma once
// The check for a newer published version: the version document is fetched over HTTP(S) from the
// update server at "/download/kovidealing/version.xml"; its root's child elements "Version_x64"
// (dotted numbers) and "URL_x64" (the download page) say what is published. The reading and
// comparing rules are plain functions, tested as tables.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace update_rules {

inline const QString kVersionPath = QStringLiteral("/download/kovidealing/version.xml");
// An answer later than this is no answer.
constexpr int kRequestTimeoutMs = 30000;

// The texts of "Version_x64" and "URL_x64"; false for bytes that are not an XML document with a
// root element. Missing elements give empty texts.
bool ReadVersionDocument(const QByteArray& document, QString& version, QString& address);
// True when `published` is newer than `own`: both split at "."; only with the same number of
// parts, compared part by part as integers (a part that is not a number counts as 0) until two
// differ; newer when the first difference is positive.
bool IsNewerVersion(const QString& published, const QString& own);
// An address whose scheme is http, https or ftp stays; any other text is taken as relative to
// the maker's site.
QString DownloadAddress(const QString& address, const QString& makerSite);
// The first "http://", "https://" or "ftp://" (in this order) in the message, up to the next space
// or comma, without trailing "." and "/"; empty when there is none.
QString FindAddress(const QString& message);
// Only these open from an update offer.
bool IsWebAddress(const QString& address);

} // namespace update_rules

// One request of the version document. Finished is called once, on the main thread, unless
// Cancel came first.
class TUpdateCheck : public QObject {
public:
    using TFinished = std::function<void(bool ok, const QString& version, const QString& address)>;

    explicit TUpdateCheck(QObject* parent = nullptr);
    ~TUpdateCheck() override;

    // `server` is "scheme://host[:port]"; the document's path is appended. An answer that takes
    // longer than `timeoutMs` counts as none.
    void Start(const QString& server, TFinished finished, int timeoutMs = update_rules::kRequestTimeoutMs);
    void Cancel();
    bool Pending() const { return !fReply.isNull(); }

private:
    void Done();

    QNetworkAccessManager* fNetwork = nullptr;
    QPointer<QNetworkReply> fReply;
    TFinished fFinished;
};
