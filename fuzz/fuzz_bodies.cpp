// Arbitrary bytes as a message body: every body decoder, and the trace text of the body as a
// command of either direction would show it (a received list before validation).
#include "protocol/data_bodies.h"
#include "protocol/data_dump.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class... T>
void DecodeAll(const char* body, int length)
{
    ((void)T::Decode(body, length), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    // The first two bytes choose the command and the flags; the rest, copied so that any read
    // beyond it is caught, is the body.
    TChatMsgHdr header;
    header.MsgType = data[0];
    header.Flags = data[1] & 1;
    const QByteArray body(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    const int length = int(body.size());

    DecodeAll<TCMLogonPlain, TCMLogonHashed, TCMLogonReply, TCMMarketTable, TFirmTable, TCMAsyncAccMode,
              TCMAsyncAdminMsg, TCMChangePassword, TCMFirmStatusTable, TCMFileListRequest, TCMFileTable, TCMCall,
              TCMRingStart, TCMAnswerReply, TCMPickup, TCMRefuseCall, TCMCallRefused, TCMMessage, TCMAsyncMessage,
              TCMTalksRequest, TCMTalkTable, TCMCaptureTrade, TCMTradesRequest, TCMTradeTable, TCMCancelTrade>(
        body.constData(), length);
    for (TListOrder order : {loNative, loBigEndian}) {
        const TCMListReader list(body.constData(), length, order);
        (void)list.Records<TCMTalkTable>();
        (void)list.Records<TCMTradeTable>();
        (void)list.Records<TCMFirmStatusTable>();
    }
    DumpBody(true, header, body.constData(), length);
    DumpBody(false, header, body.constData(), length);
    return 0;
}
