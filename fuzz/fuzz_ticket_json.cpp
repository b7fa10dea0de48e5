// Arbitrary bytes as ticket JSON off the wire (the code page, and UTF-8 for characters it
// lacks): reading never crashes, every display text and the CSV row can be built, and a ticket
// written and read back is unchanged.
#include "protocol/ansi.h"
#include "ticket/ticket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(const QString& text)
{
    TKoviChatTicket ticket(false);
    try {
        ticket.SetAsJson(text);
    } catch (const EInvalidCast&) {
        return; // valid JSON that is not an object: the caller's error
    }
    for (int i = 0; i < kTicketItemCount; ++i)
        (void)ticket.GetItemStr(TTicketItem(i));
    QString csv;
    ticket.SaveToCSV(csv, false);

    const QString json = ticket.AsJson();
    TKoviChatTicket back(false);
    back.SetAsJson(json);
    bool same = back.DealType() == ticket.DealType() && back.SellBuy() == ticket.SellBuy() && back.AsJson() == json;
    for (int i = 0; i < kTicketItemCount; ++i)
        same = same && back.ItemValue(TTicketItem(i)) == ticket.ItemValue(TTicketItem(i));
    if (!same)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    Check(ansi::ToUnicode(bytes, qsizetype(size)));
    Check(QString::fromUtf8(bytes, qsizetype(size)));
    return 0;
}
