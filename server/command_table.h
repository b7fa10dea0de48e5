#pragma once
// Which handler answers which command. Each command family registers its handlers in its own
// unit (connection_commands.cpp, firm_commands.cpp, file_commands.cpp, account_commands.cpp,
// call_commands.cpp, talk_commands.cpp, trade_commands.cpp), so adding a command never touches the
// session or a central switch.

#include "protocol/data.h"

#include <array>
#include <functional>

class TServerSession;

using TCommandHandler = std::function<void(TServerSession& session, const TKoviChatFrame& request)>;

enum class TCommandAccess {
    AnyTime,      // also before logon
    LoggedOnOnly, // refused with "Not logged on" before logon
};

class TCommandTable {
public:
    struct TEntry {
        TCommandAccess Access = TCommandAccess::LoggedOnOnly;
        TCommandHandler Handle;
    };

    void Add(TChatMsgType type, TCommandAccess access, TCommandHandler handler);
    // Null for a command without a handler (and for values above 50).
    const TEntry* Find(int msgType) const;

private:
    std::array<TEntry, kMaxMsgType + 1> fEntries;
};

// The families known so far; the server's table is built from all of them.
void AddConnectionCommands(TCommandTable& table);
void AddFirmCommands(TCommandTable& table);
void AddFileCommands(TCommandTable& table);
void AddAccountCommands(TCommandTable& table);
void AddCallCommands(TCommandTable& table);
void AddTalkCommands(TCommandTable& table);
void AddTradeCommands(TCommandTable& table);
