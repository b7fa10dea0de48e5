/*
 * Keeps one access rule and handler per message type, in an array slot indexed by the type.
 */
#include "server/command_table.h"

void TCommandTable::Add(TChatMsgType type, TCommandAccess access, TCommandHandler handler)
{
    // Adding the same type twice keeps only the later handler.
    fEntries[type] = TEntry{access, std::move(handler)};
}

const TCommandTable::TEntry* TCommandTable::Find(int msgType) const
{
    if (msgType < 0 || msgType > kMaxMsgType || !fEntries[size_t(msgType)].Handle)
        return nullptr;
    return &fEntries[size_t(msgType)];
}
