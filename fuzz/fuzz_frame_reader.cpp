// Arbitrary bytes as a received stream: frame lengths, inflation, validation and the trace text.
#include "protocol/data_dump.h"
#include "protocol/frame_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const size_t half = size / 2; // two pieces, so reassembly is exercised too
    TFrameReader reader;
    auto drain = [&reader] {
        while (std::unique_ptr<TKoviChatFrame> frame = reader.Next()) {
            DumpBody(true, frame->Header, frame->Content.constData(), frame->Length());
            ValidateFrame(*frame);
            (void)frame->ToString();
        }
    };
    try {
        reader.Append(bytes, qsizetype(half));
        drain();
        reader.Append(bytes + half, qsizetype(size - half));
        drain();
    } catch (const EKoviChatTransportError&) {
        // The transport ends the connection with this error; nothing else may escape.
    }
    return 0;
}
