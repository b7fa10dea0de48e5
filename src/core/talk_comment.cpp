// The private comment the local dealer keeps for a talk: one text file per talk in the
// machine-wide data folder, in Windows-1251 with CR LF line ends, read on demand and replaced
// whole. A note of the loader in the comment field ("E24: ...") tells the dealer why the file's
// text is not there, and is never written back.

#include "core/talk.h"

#include "core/firm.h"
#include "core/manager.h"
#include "diag/data_folders.h"
#include "i18n/localize.h"
#include "protocol/ansi.h"
#include "ticket/ticket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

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

// A file this program cannot read may hold someone's notes: it is renamed, never replaced.
void KeepUnreadableAside(const QString& aFileName)
{
    const QFileInfo info(aFileName);
    if (!info.exists() || info.isReadable())
        return;
    for (int n = 1; n <= 100; ++n) {
        const QString aside = aFileName % u".unreadable" % (n > 1 ? QString::number(n) : QString());
        if (QFileInfo::exists(aside))
            continue;
        if (QFile::rename(aFileName, aside))
            return;
        break;
    }
    throw EKoviChatManagerError(
        CreateErrorText(aFileName, QStringLiteral("The unreadable file could not be kept aside.")));
}

} // namespace

struct TKoviChatTalk::TCommentsLock {
    explicit TCommentsLock(const QString& aFileName) : FileName(aFileName), Lock(aFileName + QStringLiteral(".lock"))
    {
        // Held for the talk's life: only the lock of a program that has ended is stale.
        Lock.setStaleLockTime(0);
    }
    QString FileName;
    QLockFile Lock;
};

void TKoviChatTalk::TCommentsLockDeleter::operator()(TCommentsLock* aLock) const
{
    delete aLock;
}

bool TKoviChatTalk::LockCommentsFile(const QString& aFileName)
{
    if (fCommentsLock && fCommentsLock->FileName == aFileName)
        return true;
    auto lock = std::make_unique<TCommentsLock>(aFileName);
    if (lock->Lock.tryLock(0)) {
        fCommentsLock.reset(lock.release());
        return true;
    }
    // A lock that cannot be made at all (no write access) is no sign of another program; reading
    // goes on, and writing meets the real error.
    return lock->Lock.error() != QLockFile::LockFailedError;
}

QString TKoviChatTalk::CommentsFileName() const
{
    const QString folder = GetDataFolder(dfCommon) + QStringLiteral("Comments/");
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
    fPrivateCommLoadTried = true;
    const QString fileName = CommentsFileName();
    if (!QFileInfo::exists(fileName)) {
        fTicket->SetItemValue(tiPrivateCom, kLoaderNote + GetConst(QStringLiteral("PrivateCommNotFound")));
        return;
    }
    const QString loadError = GetConst(QStringLiteral("LoadPrivateCommError"));
    if (!LockCommentsFile(fileName)) {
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
    // Without the server's number the talk has no file of its own.
    if (fServerTalkID < 0)
        return;
    const QString missing = ansi::Unencodable(comment);
    if (!missing.isEmpty())
        throw EKoviChatManagerError(
            QStringLiteral("The comment cannot be saved: the characters \"%1\" do not exist in the Windows-1251 "
                           "code page. Remove or replace them.")
                .arg(missing));
    const QString fileName = CommentsFileName();
    if (!LockCommentsFile(fileName))
        throw EKoviChatManagerError(CreateErrorText(fileName, kInUseText) + AnotherInstanceText());
    KeepUnreadableAside(fileName);
    QByteArray bytes;
    for (const QString& line : SplitLines(comment))
        bytes += ansi::FromUnicode(line) + "\r\n";
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EKoviChatManagerError(CreateErrorText(fileName, file.errorString()));
    // The file now holds this very comment; a later load has nothing to add.
    fPrivateCommIsLoaded = true;
}
