// The private comment the local dealer keeps for a talk: one text file per talk in the
// machine-wide data folder, in Windows-1251 with CR LF line ends, read on demand and replaced
// whole. A note of the loader in the comment field ("E24: ...") tells the dealer why the file's
// text is not there, and is never written back.

#include "core/talk.h"

#include "core/firm.h"
#include "core/manager.h"
#include "diag/data_folders.h"
#include "diag/save_file.h"
#include "i18n/localize.h"
#include "protocol/ansi.h"
#include "ticket/ticket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

const QString kLoaderNote = QStringLiteral("E24: ");
const QString kInUseText = QStringLiteral("The file is in use by another process.");

QString FillPlace(QString aText, const QString& aValue)
{
    const qsizetype at = aText.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        aText.replace(at, 2, aValue);
    return aText;
}

QString AnotherInstanceText()
{
    return u' ' + GetConst(QStringLiteral("DblKoviDealing"));
}

QString OpenErrorText(const QString& aFileName, const QString& aReason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(aFileName), aReason);
}

QString CreateErrorText(const QString& aFileName, const QString& aReason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(aFileName), aReason);
}

// The firm id comes from the server; a path separator in it must not lead out of the folder.
QString FileNamePart(QString aText)
{
    for (QChar bad : {QChar(u'/'), QChar(u'\\'), QChar(u'\0')})
        aText.replace(bad, u'_');
    return aText;
}

// A file this program cannot read may hold someone's notes: it is renamed, never replaced. That
// includes what is no file at all (a folder in its place).
void KeepUnreadableAside(const QString& aFileName)
{
    if (!QFileInfo::exists(aFileName))
        return;
    QFile probe(aFileName);
    if (probe.open(QIODevice::ReadOnly))
        return;
    for (int n = 1; n <= 100; ++n) {
        const QString aside = aFileName % u".unreadable" % (n > 1 ? QString::number(n) : QString());
        if (QFileInfo::exists(aside))
            continue;
        if (QDir().rename(aFileName, aside))
            return;
        break;
    }
    throw EKoviChatManagerError(
        CreateErrorText(aFileName, QStringLiteral("The unreadable file could not be kept aside.")));
}

// The comment file is locked only while it is read or written, so that a second program on the
// machine never reads half a file nor writes over another's save; a lock held for a talk's life
// would keep a file open per talk all day.
class TCommentsLock {
public:
    explicit TCommentsLock(const QString& aFileName) : fLock(aFileName + QStringLiteral(".lock"))
    {
        // Only the lock of a program that has ended is stale; a living one lets go at once.
        fLock.setStaleLockTime(0);
    }
    // False only when another program holds the lock. A lock that cannot be made at all (no
    // write access) is no sign of another program: reading goes on, writing meets the real error.
    bool Acquire()
    {
        // Another program's read or save takes milliseconds: worth a short wait.
        return fLock.tryLock(kLockWaitMs) || fLock.error() != QLockFile::LockFailedError;
    }

private:
    static constexpr int kLockWaitMs = 200;
    QLockFile fLock;
};

} // namespace

QString TKoviChatTalk::CommentsFileName() const
{
    const QString folder = SharedDataFolder() + QStringLiteral("Comments/");
    QDir().mkpath(folder);
    // Comments are also saved after the session has ended, under the firm the talk belongs to.
    QString firmID = fChatManager->ThisFirmID();
    if (firmID.isEmpty() && fThisFirm)
        firmID = fThisFirm->FirmID();
    return folder % u"firm_" % FileNamePart(firmID) % u"_talk" % PaddedNumber(fServerTalkID, 9) % u"comm.txt";
}

void TKoviChatTalk::LoadPrivateComm()
{
    if (fPrivateCommIsLoaded)
        return;
    // A retry never overwrites what the dealer has typed over an earlier note.
    if (fPrivateCommLoadTried && !fTicket->ItemValue(tiPrivateCom).startsWith(kLoaderNote))
        return;
    // A talk without the server's number (a call refused while ringing) has no file of its own.
    if (fServerTalkID <= 0)
        return;
    fPrivateCommLoadTried = true;
    const QString fileName = CommentsFileName();
    if (!QFileInfo::exists(fileName)) {
        fTicket->SetItemValue(tiPrivateCom, kLoaderNote + GetConst(QStringLiteral("PrivateCommNotFound")));
        return;
    }
    const QString loadError = GetConst(QStringLiteral("LoadPrivateCommError"));
    TCommentsLock lock(fileName);
    if (!lock.Acquire()) {
        fTicket->SetItemValue(tiPrivateCom, kLoaderNote + FillPlace(loadError, OpenErrorText(fileName, kInUseText)) +
                                                AnotherInstanceText());
        fCanSavePrivateComm = false;
        return;
    }
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fTicket->SetItemValue(tiPrivateCom,
                              kLoaderNote + FillPlace(loadError, OpenErrorText(fileName, file.errorString())));
        return;
    }
    QString comment;
    for (const QString& line : SplitLines(ansi::ToUnicode(bytes)))
        comment += line % u"\r\n";
    fTicket->SetItemValue(tiPrivateCom, comment);
    fPrivateCommIsLoaded = true;
    fCanSavePrivateComm = true;
}

void TKoviChatTalk::SavePrivateComm()
{
    const QString comment = fTicket->ItemValue(tiPrivateCom);
    if (!fCanSavePrivateComm || comment.startsWith(kLoaderNote))
        return;
    // A listed talk whose comment was never looked for holds nothing of the dealer's, while its
    // file may hold the notes of an earlier session.
    if (!fPrivateCommIsLoaded && !fPrivateCommLoadTried)
        return;
    // Without the server's number (-1, or 0 for a call refused while a colleague's still rang)
    // the talk has no file of its own: all such talks would share one.
    if (fServerTalkID <= 0)
        return;
    const QString missing = ansi::Unencodable(comment);
    if (!missing.isEmpty())
        throw EKoviChatManagerError(
            QStringLiteral("The comment cannot be saved: the characters \"%1\" do not exist in the Windows-1251 "
                           "code page. Remove or replace them.")
                .arg(missing));
    const QString fileName = CommentsFileName();
    TCommentsLock lock(fileName);
    if (!lock.Acquire())
        throw EKoviChatManagerError(CreateErrorText(fileName, kInUseText) + AnotherInstanceText());
    KeepUnreadableAside(fileName);
    QByteArray bytes;
    for (const QString& line : SplitLines(comment))
        bytes += ansi::FromUnicode(line) + "\r\n";
    QString error;
    if (!SaveWholeFile(fileName, bytes, error))
        throw EKoviChatManagerError(CreateErrorText(fileName, error));
    // The file now holds this very comment; a later load has nothing to add.
    fPrivateCommIsLoaded = true;
}
