// The firm commands: cmFirms (every configured firm) and cmFirmStatus (online states changed
// since a sequence number). The server also pushes cmFirmStatus on its own, see TDealingServer.

#include "server/command_table.h"
#include "server/dealing_server.h"
#include "server/server_session.h"

namespace {

void HandleFirms(TServerSession& session, const TKoviChatFrame& request)
{
    std::vector<TFirmTable> records;
    for (const TFirmConfig& firm : session.Server().Config().Firms)
        records.push_back({firm.ID, firm.Name, firm.ShortName});
    session.Reply(request, EncodeList(records));
}

void HandleFirmStatus(TServerSession& session, const TKoviChatFrame& request)
{
    const TFirmStatusBoard& board = session.Server().FirmStatus();
    session.Reply(request, EncodeList(board.ChangedAfter(request.Header.Address)), cfOk, board.SeqNum());
}

} // namespace

void AddFirmCommands(TCommandTable& table)
{
    table.Add(cmFirms, TCommandAccess::LoggedOnOnly, HandleFirms);
    table.Add(cmFirmStatus, TCommandAccess::LoggedOnOnly, HandleFirmStatus);
}
