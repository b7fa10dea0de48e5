// Arbitrary bytes as a stored talk body replayed into a talk: the first byte picks the talk's
// direction, its deal type and whether the counterparty is the currency broker; the rest is the
// body. Every item must read back in range, and no record may yield more than two items.
#include "core/manager.h"
#include "ticket/ticket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    static TKoviChatManager manager;
    TKoviChatTalk talk(&manager, false);
    talk.SetCallDirection(data[0] & 1 ? dIncoming : dOutgoing);
    talk.Ticket()->SetDealType(TDealType((data[0] >> 1) % kDealTypeCount));
    talk.SetCpFirm(manager.FindOrAddFirm(data[0] & 0x10 ? QStringLiteral("B") : QStringLiteral("C"),
                                         data[0] & 0x10 ? QStringLiteral("KOVI CURR") : QStringLiteral("BANK"),
                                         QString()));
    talk.SetState(data[0] & 0x20 ? tsTalk : tsIsFinished);

    // Exactly the body's bytes on the heap, so a read past the end is caught.
    const std::vector<char> body(data + 1, data + size);
    try {
        talk.LoadTalkBody(body.data(), int(body.size()));
    } catch (const EKoviChatManagerError&) {
        // A ticket-change record with too many fields: the replay stops there.
    }

    const int records = int(body.size()) / 12;
    if (talk.GetTalkItemsCount() > 2 * records)
        abort();
    for (int i = -1; i <= talk.GetTalkItemsCount(); ++i) {
        TTalkItemType type;
        QDateTime time;
        const QString text = talk.GetTalkItem(i, type, time);
        if (type > titOutConnLost)
            abort();
        if ((i < 0 || i == talk.GetTalkItemsCount()) && (type != titNone || !text.isEmpty()))
            abort();
    }
    (void)talk.GetConfirmationStatus();
    (void)talk.Ticket()->AsJson();
    return 0;
}
