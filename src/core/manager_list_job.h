#pragma once
// A talk or trade list being applied by the manager, and how far it has got.

#include "core/manager.h"
#include "protocol/data_bodies_shared.h"
#include "protocol/data_bodies_talks.h"
#include "protocol/data_bodies_trades.h"

struct TKoviChatManager::TListJob {
    TListJob(const TKoviChatFrame& aFrame, QString aMe)
        : Content(aFrame.Content), Type(aFrame.MsgType()), Address(aFrame.Header.Address), Me(std::move(aMe)),
          Reader(Content.constData(), int(Content.size()), loNative)
    {
        const int size = Type == cmTalks ? TCMTalkTable::kSize : TCMTradeTable::kSize;
        Count = Reader.RecSize() < size ? 0 : Reader.Available(); // records too short: none is read
    }

    const QByteArray Content; // shared with the frame; the reader points into it
    const TChatMsgType Type;
    const int32_t Address;    // the sequence number the list brings the dealer to
    const QString Me;         // the dealer, as he was when the list arrived
    const TCMListReader Reader;
    int Count = 0;
    int Next = 0;
};
