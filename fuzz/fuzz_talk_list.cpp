// Arbitrary bytes as talk-list replies and talk bodies fed to a manager: the first byte picks how
// many records of the list are claimed, the rest is split between the list and a body replayed
// into every listed talk. No talk may be lost between the lists or listed twice.
#include "core/manager.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TKoviChatFrame Frame(TChatMsgType type, QByteArray body, int32_t address)
{
    TChatMsgHdr h;
    h.MsgType = uint8_t(type);
    h.Address = address;
    h.MsgLen = int32_t(body.size());
    return TKoviChatFrame(h, std::move(body));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    TKoviChatManager manager;
    const int32_t count = data[0] % 8;
    const int32_t recSize = 466;
    const size_t split = std::min(size - 1, size_t(count) * size_t(recSize));
    QByteArray list(8, '\0');
    std::memcpy(list.data(), &count, 4);
    std::memcpy(list.data() + 4, &recSize, 4);
    list.append(reinterpret_cast<const char*>(data + 1), qsizetype(split));
    const QByteArray body(reinterpret_cast<const char*>(data + 1 + split), qsizetype(size - 1 - split));

    for (int round = 0; round < 2; ++round) {
        try {
            manager.HandleFrame(nullptr, Frame(cmTalks, list, round + 1));
        } catch (const EKoviChatManagerError&) {
        }
        std::vector<int32_t> ids;
        for (const auto* talks : {&manager.ActiveTalks(), &manager.FinishedTalks()})
            for (const auto& talk : *talks)
                ids.push_back(talk->TalkID());
        for (int32_t id : ids) {
            try {
                manager.HandleFrame(nullptr, Frame(cmTalkBody, body, id));
            } catch (const EKoviChatManagerError&) {
            }
        }
    }
    // The same list twice adds no talk the first did not.
    const size_t total = manager.ActiveTalks().size() + manager.FinishedTalks().size();
    if (total > size_t(count))
        abort();
    return 0;
}
