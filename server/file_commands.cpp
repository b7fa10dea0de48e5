// The server-file commands: cmFileList (files added or changed since a sequence number) and
// cmGetFile (one file's bytes). The folder is looked at again on every cmFileList: it holds a few
// small files, and a file an operator has just replaced is then listed at once.

#include "server/command_table.h"
#include "server/dealing_server.h"
#include "server/server_session.h"

namespace {

void HandleFileList(TServerSession& session, const TKoviChatFrame& request)
{
    TServerFiles& files = session.Server().Files();
    for (const TUnlistedFile& file : files.Rescan()) {
        session.Server().LogEvent(QStringLiteral("file-skipped name=%1 reason=%2")
                                      .arg(QuotedEventValue(file.Name), QuotedEventValue(file.Reason)));
    }
    // The request's path names a folder to list; the client always sends it empty, and so all
    // files are listed whatever it says.
    session.Reply(request, EncodeList(files.ChangedAfter(request.Header.Address)), cfOk, files.SeqNum());
}

// How the body would travel: the message length must stay within what a client accepts.
int WireLength(const QByteArray& body)
{
    if (body.size() <= kCompressAbove)
        return int(body.size());
    const QByteArray compressed = CompressBody(body.constData(), int(body.size()));
    return compressed.isEmpty() ? int(body.size()) : int(std::min(compressed.size(), body.size()));
}

void HandleGetFile(TServerSession& session, const TKoviChatFrame& request)
{
    const int no = request.Header.Address;
    const TServerFiles& files = session.Server().Files();
    QString error;
    const std::optional<QByteArray> content = files.Read(no, &error);
    if (content && content->size() > kMaxMsgLen) {
        if (const int wire = WireLength(*content); wire > kMaxMsgLen)
            error = QStringLiteral("File #%1 (%2) is too large to send: %3 bytes, %4 compressed; a message holds at most %5")
                        .arg(no).arg(files.FileName(no)).arg(content->size()).arg(wire).arg(kMaxMsgLen);
    }
    if (!error.isEmpty()) {
        session.ReplyError(request, error);
        session.LogEvent(QStringLiteral("get-file-failed"),
                         QStringLiteral("file=%1 reason=%2").arg(no).arg(QuotedEventValue(error)));
        return;
    }
    session.Reply(request, *content, cfOk, no);
}

} // namespace

void AddFileCommands(TCommandTable& table)
{
    table.Add(cmFileList, TCommandAccess::LoggedOnOnly, HandleFileList);
    table.Add(cmGetFile, TCommandAccess::LoggedOnOnly, HandleGetFile);
}
