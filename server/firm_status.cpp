/*
 * Tracks each configured firm's online state in configuration order, with a hash from IdKey of the
 * id to the firm's position; every lookup goes through IdKey. Set moves fSeqNum on only for a real
 * change and stamps the firm with it, and ChangedAfter compares against those stamps.
 */
#include "server/firm_status.h"

TFirmStatusBoard::TFirmStatusBoard(const std::vector<TFirmConfig>& firms)
{
    fFirms.reserve(firms.size());
    for (const TFirmConfig& firm : firms) {
        fIndex.insert(IdKey(firm.ID), fFirms.size());
        fFirms.push_back({firm.ID});
    }
}

bool TFirmStatusBoard::IsOnline(const QString& firmID) const
{
    const auto it = fIndex.constFind(IdKey(firmID));
    return it != fIndex.cend() && fFirms[it.value()].Online;
}

bool TFirmStatusBoard::Set(const QString& firmID, bool online)
{
    const auto it = fIndex.constFind(IdKey(firmID));
    if (it == fIndex.cend() || fFirms[it.value()].Online == online)
        return false;
    TFirm& firm = fFirms[it.value()];
    firm.Online = online;
    // Example: with fSeqNum 4, a firm going online gets ChangedAt 5 and SeqNum becomes 5.
    firm.ChangedAt = ++fSeqNum;
    return true;
}

TCMFirmStatusTable TFirmStatusBoard::Record(const QString& firmID) const
{
    const auto it = fIndex.constFind(IdKey(firmID));
    if (it == fIndex.cend())
        return {firmID, 'N'};
    const TFirm& firm = fFirms[it.value()];
    return {firm.ID, firm.Online ? 'A' : 'N'};
}

std::vector<TCMFirmStatusTable> TFirmStatusBoard::ChangedAfter(int seqNum) const
{
    // Example: with SeqNum 5, asking for 3 gives the firms stamped 4 or 5, while asking for 7
    // gives every firm.
    const bool everything = seqNum <= 0 || seqNum > fSeqNum;
    std::vector<TCMFirmStatusTable> records;
    for (const TFirm& firm : fFirms) {
        if (everything || firm.ChangedAt > seqNum)
            records.push_back({firm.ID, firm.Online ? 'A' : 'N'});
    }
    return records;
}
