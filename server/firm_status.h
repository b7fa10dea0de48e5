#pragma once
// Which firms are online, with a sequence number that grows by one with every change, so a dealer
// asks for what changed since the number it holds instead of for the whole table.

#include "server/server_config.h"

#include "protocol/data_bodies.h"

#include <QHash>

#include <vector>

class TFirmStatusBoard {
public:
    // Every firm starts offline, unchanged, at sequence number 0.
    explicit TFirmStatusBoard(const std::vector<TFirmConfig>& firms);

    int SeqNum() const { return fSeqNum; }
    bool IsOnline(const QString& firmID) const;

    // Records the firm's state; true when it changed, which moved SeqNum on by one.
    bool Set(const QString& firmID, bool online);

    // The firm's list record ('A' online, 'N' offline).
    TCMFirmStatusTable Record(const QString& firmID) const;

    // The firms whose state changed after `seqNum`, in configuration order. 0, and a number this
    // board never gave (a dealer still holding the number of an earlier run), give every firm.
    std::vector<TCMFirmStatusTable> ChangedAfter(int seqNum) const;

private:
    struct TFirm {
        QString ID;
        bool Online = false;
        int ChangedAt = 0;
    };
    std::vector<TFirm> fFirms;
    QHash<QString, size_t> fIndex; // by IdKey
    int fSeqNum = 0;
};
